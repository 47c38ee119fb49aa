// The dataset pool and the data area of a package.
//
// TdmFF holds ten triples of a table object and a report dataset (the data sources of the
// original design have no counterpart: a detail names its master table directly). The
// tables of a package are assigned to the first free triples by name, linked as master and
// detail, filled from the package's data area and opened for the report engine, which finds
// them by name through the DataSetProvider interface.
//
// Data area lines (code page 1250):
//   [TABLE]<T>     stores the row being filled and starts a row of table T
//   <C>value       assigns value, converted by the column's type, to column C
//   {C}path        loads column C from a file
// Values that do not convert are collected in LoadErrors; the load goes on.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/table.h"
#include "package/file_reference.h"
#include "package/table_dataset.h"
#include "report/data/dataset.h"
#include "util/formats.h"
#include "util/text_file.h"

namespace ventor::package {

class TdmFFdatabase;

class TdmFF : public report::DataSetProvider {
 public:
  static constexpr int kPoolSize = 10;

  // The pool's tables open under the session and database of the database module.
  explicit TdmFF(const TdmFFdatabase& database);
  TdmFF(const TdmFF&) = delete;
  TdmFF& operator=(const TdmFF&) = delete;

  // Frees every triple: no table name, no link, closed; the report datasets get unique names
  // beginning with "none" and are disabled.
  void ResetDatasets();
  // Gives TableName to the first free triple; its report dataset takes the name and is
  // enabled (unless another dataset already has exactly that name). Nothing when no triple is
  // free. The table object opens the table storageName (default: TableName) of the database.
  void AssignDataset(const std::string& tableName, const std::string& storageName = {});
  // Makes the pool table Detail the detail of the pool table Master (names compared exactly
  // with the names they were assigned under) through the detail's index field names and the
  // master's fields. A link that would make a table its own master, directly or through a
  // ring of links, is refused: the result is why (UTF-8). Other errors are swallowed, and a
  // link whose detail is not in the pool is left out; both give "".
  std::string LinkMasterDetail(const std::string& master, const std::string& detail,
                               const std::string& indexFieldNames, const std::string& masterFields);
  // Opens (under the database module's session and database) or closes every pool table
  // that has a table name; an opened table stands on its first row. Errors are swallowed: a
  // table that cannot open shows no rows.
  void OpenDatasets(bool open);
  // While the report is filled: the open tables keep their read locks from one read to the
  // next (db::Table::holdReads) until they close; a detail table is read once for every row
  // of its master.
  void HoldReads();

  // Creates a table of the package from its structure lines (CreateTable), keeps it in the
  // TSelTable list under the name in upper case, and assigns it to the pool. False for no
  // lines; throws StructureError.
  //
  // The database keeps one file per table name in upper case, cut to 31 characters. A table
  // whose file would be that of a table created before in this load (a name that differs
  // only in letter case, or only beyond its 31st character) is stored under a name of its
  // own ("NAME_2", ...), so that both keep their columns and rows; the package, its data
  // area and the report still address it by the name it was written with.
  bool AddPackageTable(const std::vector<std::string>& structureLines, const std::string& tableName);
  // Fills the TSelTable tables from the data area of the package's lines, with the progress
  // window open. packageDir is where the files of "{C}path" lines are looked for first.
  // The lines are read once, in order, and none is kept: a package of any size is stored in
  // the memory of its longest line.
  void LoadDataArea(util::LineSource& lines, const std::string& packageDir);
  void LoadDataArea(const std::vector<std::string_view>& lines, const std::string& packageDir);

  // Assigns a column of the started row from text, read in the package formats
  // (util::PackageFormats()); on failure adds the load error line.
  static bool SetFieldText(db::Table& table, std::string_view columnName, std::string_view value,
                           std::string_view tableName);
  // Loads a column of the started row from a file (see the data area format), when the file
  // lies where the roots allow (file_reference.h); a refused file is a load error that names
  // the column and the path.
  static void LoadFieldFromFile(db::Table& table, std::string_view columnName, std::string_view text,
                                std::string_view tableName, const FileReferenceRoots& roots);
  // Opens the table and starts a row; false on any error.
  static bool StartRow(db::Table& table);
  // Stores the started row; false (with the reason, UTF-8, in *why) when it was refused.
  static bool PostRow(db::Table& table, std::string* why = nullptr);

  // The enabled dataset with that user name: the one of exactly that name, else the first
  // whose name differs only in the case of ASCII letters.
  report::DataSet* find(std::string_view userName) override;

  // The triples, numbered 1 to 10 as their tags.
  db::Table& ffTable(int tag) { return tables_.at(static_cast<size_t>(tag - 1)); }
  TableDataSet& frxDBDataset(int tag) { return datasets_.at(static_cast<size_t>(tag - 1)); }
  // The names of the enabled report datasets, in pool order.
  std::vector<std::string> names() const override;
  // The number of the triple assigned to that table name (exactly as assigned); 0 when none.
  int slotOf(const std::string& tableName) const;

 private:
  const TdmFFdatabase& database_;
  std::array<db::Table, kPoolSize> tables_;
  std::array<TableDataSet, kPoolSize> datasets_;
  // The table names the triples were assigned under (code page 1250); empty when free.
  std::array<std::string, kPoolSize> assigned_;
};

// The value a data area text gives a field of that type under the formats; nothing when the
// text does not convert. Text is code page 1250; texts of the value are UTF-8.
std::optional<report::Value> FieldTextValue(db::FieldType type, std::string_view text, const util::FormatSettings& fs);

// The load error line for a column: Table: "T"  proměnná: "C"  ...neexistuje (code page 1250).
std::string LoadErrorLine(std::string_view tableName, std::string_view columnName);

}  // namespace ventor::package
