// Table structures of a package: FIELD and INDEX lines, and the creation of a table from them.
//
//   FIELD=Name,Type,Units,Decimals,Required,Description
//   INDEX=Name,Unique,Ascending,CaseSensitive,Description,Field1;Field2;...
//
// Lines are code page 1250. A line with an unknown type name is left out; a Units or
// Decimals text that is not an integer, a table name that is not an identifier and every
// refusal of the database stop the creation with a StructureError.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/table.h"

namespace ventor::package {

// A structure that cannot be created; the text (UTF-8) tells the user what and where.
class StructureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FieldTypeName {
  const char* name;
  int number;
};
// The 32 type names in the order in which they are recognised, with the engine's numbers.
extern const std::array<FieldTypeName, 32> kFieldTypeNames;

inline constexpr size_t kMaxNameLength = 31;
inline constexpr size_t kMaxDescriptionLength = 63;

struct FieldLine {
  std::string name;
  int type = 0;
  int units = 0;
  int decimals = 0;
  bool required = false;
  std::string description;
};

struct IndexLine {
  std::string name;
  bool unique = false;
  bool ascending = true;
  bool caseSensitive = false;
  std::string description;
  // Positions in the known columns; a name that is not among them stands for one past the last.
  // A list longer than the 16 columns an index can hold ends after its 17th name.
  std::vector<int> columns;
};

// Nothing when the line is no FIELD line (or names an unknown type). Throws StructureError
// when Units or Decimals is not an integer.
std::optional<FieldLine> ParseFieldLine(const std::string& line);
// Nothing when the line is no INDEX line. knownColumns: the column names of the block so far.
std::optional<IndexLine> ParseIndexLine(const std::string& line, const std::vector<std::string>& knownColumns);

// Creates the table TableName (cut to 31 characters, extension removed) in the database
// DatabaseName of session SessionName from the structure lines of its block, replacing a
// table of that name, and returns a closed table object for it. Returns nullptr for no lines.
// Throws StructureError.
std::unique_ptr<db::Table> CreateTable(const std::vector<std::string>& lines, const std::string& databaseName,
                                       const std::string& sessionName, const std::string& tableName);

}  // namespace ventor::package
