// The data dictionary of a table: its fields and indexes, as a table file stores them.
//
// Field types carry the numbers of the package format, so a dictionary can be built straight
// from a package's structure lines and written into the table file unchanged. Names and
// descriptions are UTF-8. The dictionary checks what an engine must refuse (duplicate names,
// index fields outside the known ones) with a text for the user, in Czech.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ventor::db {

enum class FieldType : int {
  Boolean = 0,
  Char = 1,
  WideChar = 2,
  Byte = 3,
  Word16 = 4,
  Word32 = 5,
  Int8 = 6,
  Int16 = 7,
  Int32 = 8,
  AutoInc = 9,
  Single = 10,
  Double = 11,
  Extended = 12,
  Comp = 13,
  Currency = 14,
  StDate = 15,
  StTime = 16,
  DateTime = 17,
  Blob = 18,
  BlobMemo = 19,
  BlobFmtMemo = 20,
  BlobOleObj = 21,
  BlobGraphic = 22,
  BlobDbsOleObj = 23,
  BlobTypedBin = 24,
  BlobFile = 25,
  ByteArray = 45,
  ShortString = 46,
  ShortAnsiStr = 47,
  NullString = 48,
  NullAnsiStr = 49,
  WideString = 50,
};

bool IsFieldType(int number);

// How a field's values are held, which is also how util::Value carries them.
enum class ValueKind { Boolean, Integer, Float, Currency, Date, Time, DateTime, Text, Memo, Bytes };
ValueKind KindOf(FieldType t);
bool IsIntegerType(FieldType t);
bool IsStringType(FieldType t);  // the string and character types: cut to a length in characters
// The range an integer field holds.
int64_t MinValue(FieldType t);
int64_t MaxValue(FieldType t);

struct FieldDesc {
  std::string name;
  std::string description;
  FieldType type = FieldType::ShortString;
  int units = 0;     // display width, or the length of strings and byte arrays
  int decimals = 0;  // decimal places of floating and currency fields
  bool required = false;
};

struct IndexDesc {
  std::string name;
  std::string description;
  std::vector<int> fields;  // field numbers, from 0
  bool unique = false;
  bool ascending = true;
  bool caseInsensitive = false;
};

inline constexpr int kMaxIndexFields = 16;
inline constexpr int kMaxIndexes = 256;
// SQLite holds at most 2000 columns in a table; one of them is the row number.
inline constexpr int kMaxFields = 1999;
inline constexpr int kBlockSize = 4096;

class Dictionary {
 public:
  // Adds a field; its units are brought into the type's range (an integer's display width
  // is capped, fixed-size types get their size). Throws DbError for a duplicate name (letter
  // case aside), a string or byte-array length below 1, or more than kMaxFields fields.
  void addField(FieldDesc field);
  // Throws DbError for a duplicate name, no fields, more than 16 fields, a field number that
  // is not one of the fields added so far, or more than kMaxIndexes indexes.
  void addIndex(IndexDesc index);

  const std::vector<FieldDesc>& fields() const { return fields_; }
  const std::vector<IndexDesc>& indexes() const { return indexes_; }
  // The field's number by name, letter case aside (code page 1250 letters too); -1 if none.
  int fieldIndex(std::string_view name) const;

 private:
  std::vector<FieldDesc> fields_;
  std::vector<IndexDesc> indexes_;
};

}  // namespace ventor::db
