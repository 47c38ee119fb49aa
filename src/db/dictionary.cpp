#include "db/dictionary.h"

#include "db/casefold.h"
#include "db/sqlite.h"

namespace ventor::db {

bool IsFieldType(int n) { return (n >= 0 && n <= 25) || (n >= 45 && n <= 50); }

ValueKind KindOf(FieldType t) {
  switch (t) {
    case FieldType::Boolean: return ValueKind::Boolean;
    case FieldType::Byte: case FieldType::Word16: case FieldType::Word32: case FieldType::Int8:
    case FieldType::Int16: case FieldType::Int32: case FieldType::AutoInc:
      return ValueKind::Integer;
    case FieldType::Single: case FieldType::Double: case FieldType::Extended: case FieldType::Comp:
      return ValueKind::Float;
    case FieldType::Currency: return ValueKind::Currency;
    case FieldType::StDate: return ValueKind::Date;
    case FieldType::StTime: return ValueKind::Time;
    case FieldType::DateTime: return ValueKind::DateTime;
    case FieldType::BlobMemo: case FieldType::BlobFmtMemo: return ValueKind::Memo;
    case FieldType::Blob: case FieldType::BlobOleObj: case FieldType::BlobGraphic: case FieldType::BlobDbsOleObj:
    case FieldType::BlobTypedBin: case FieldType::BlobFile: case FieldType::ByteArray:
      return ValueKind::Bytes;
    case FieldType::Char: case FieldType::WideChar: case FieldType::ShortString: case FieldType::ShortAnsiStr:
    case FieldType::NullString: case FieldType::NullAnsiStr: case FieldType::WideString:
      return ValueKind::Text;
  }
  return ValueKind::Text;
}

bool IsIntegerType(FieldType t) { return KindOf(t) == ValueKind::Integer; }
bool IsStringType(FieldType t) { return KindOf(t) == ValueKind::Text; }

int64_t MinValue(FieldType t) {
  switch (t) {
    case FieldType::Int8: return -128;
    case FieldType::Int16: return -32768;
    case FieldType::Int32: case FieldType::AutoInc: return INT32_MIN;
    default: return 0;
  }
}

int64_t MaxValue(FieldType t) {
  switch (t) {
    case FieldType::Byte: return 255;
    case FieldType::Word16: return 65535;
    case FieldType::Word32: return UINT32_MAX;
    case FieldType::Int8: return 127;
    case FieldType::Int16: return 32767;
    case FieldType::Int32: case FieldType::AutoInc: return INT32_MAX;
    default: return 0;
  }
}

namespace {

// The display width an integer type allows at most; 0 for types without a cap.
int WidthCap(FieldType t) {
  switch (t) {
    case FieldType::Byte: case FieldType::Int8: return 3;
    case FieldType::Word16: case FieldType::Int16: return 5;
    case FieldType::Word32: case FieldType::Int32: return 10;
    default: return 0;
  }
}

}  // namespace

void Dictionary::addField(FieldDesc f) {
  if (!IsFieldType(static_cast<int>(f.type)))
    throw DbError("Pole „" + f.name + "“ má neznámý typ " + std::to_string(static_cast<int>(f.type)) + ".");
  if (fieldIndex(f.name) >= 0) throw DbError("Pole „" + f.name + "“ je v tabulce definováno dvakrát.");
  if (fields_.size() >= static_cast<size_t>(kMaxFields))
    throw DbError("Tabulka může mít nejvýše " + std::to_string(kMaxFields) + " polí.");
  if (const int cap = WidthCap(f.type); cap > 0) {
    if (f.units > cap || f.units < 0) f.units = cap;
  } else if (f.type == FieldType::Char || f.type == FieldType::WideChar) {
    f.units = 1;
  } else if (f.type == FieldType::AutoInc) {
    f.units = 10;
  } else if (IsStringType(f.type) || f.type == FieldType::ByteArray) {
    if (f.units < 1)
      throw DbError("Pole „" + f.name + "“ má neplatnou délku " + std::to_string(f.units) + ".");
  } else if (KindOf(f.type) != ValueKind::Float && f.type != FieldType::Currency) {
    f.units = 0;  // dates, booleans and blobs have no width
  }
  fields_.push_back(std::move(f));
}

void Dictionary::addIndex(IndexDesc ix) {
  for (const auto& other : indexes_)
    if (SameNoCase(other.name, ix.name)) throw DbError("Index „" + ix.name + "“ je v tabulce definován dvakrát.");
  if (indexes_.size() >= static_cast<size_t>(kMaxIndexes))
    throw DbError("Tabulka může mít nejvýše " + std::to_string(kMaxIndexes) + " indexů.");
  if (ix.fields.empty()) throw DbError("Index „" + ix.name + "“ nemá žádné pole.");
  if (ix.fields.size() > static_cast<size_t>(kMaxIndexFields))
    throw DbError("Index „" + ix.name + "“ má více než " + std::to_string(kMaxIndexFields) + " polí.");
  for (int f : ix.fields)
    if (f < 0 || f >= static_cast<int>(fields_.size()))
      throw DbError("Index „" + ix.name + "“ odkazuje na pole, které tabulka nemá (pole č. " + std::to_string(f + 1) +
                    ").");
  indexes_.push_back(std::move(ix));
}

int Dictionary::fieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (SameNoCase(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

}  // namespace ventor::db
