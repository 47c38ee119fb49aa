// The engine's view of the data: named datasets of typed rows.
//
// The report engine reads data only through this interface, so the package's database
// tables, in-memory tables of tests and anything else can feed a report. A detail dataset
// follows its master: after the master moves, first() positions on the first of the rows
// that belong to the master's current row, in the order of the detail's index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/value.h"

namespace ventor::report {

// The engine computes with the program's values.
using util::Bytes;
using util::Currency;
using util::Date;
using util::DateTime;
using util::IsNull;
using util::Time;
using util::Value;

enum class FieldKind { String, Integer, Float, Currency, Boolean, Date, Time, DateTime, Memo, Blob };

struct FieldDef {
  std::string name;   // UTF-8
  FieldKind kind = FieldKind::String;
  int size = 0;       // display width, or the maximum length of a string
  int decimals = 0;   // decimal places of floating and currency fields
};

class DataSet {
 public:
  virtual ~DataSet() = default;

  // The name by which templates address the dataset ("Customers" in [Customers."Name"]).
  virtual std::string userName() const = 0;
  virtual const std::vector<FieldDef>& fields() const = 0;

  // Moves to the first row (of the master's current row, for a detail).
  virtual void first() = 0;
  virtual void next() = 0;
  // True when there is no current row: past the last one, or no rows at all.
  virtual bool eof() const = 0;
  // The number of rows that first() ... eof() visits.
  virtual int64_t rowCount() = 0;
  // The position of the current row among them (0-based), and a move back to one: the
  // engine returns to a row when it lays out a group footer or repeats a kept block.
  virtual int64_t rowNo() const = 0;
  virtual void seek(int64_t rowNo) = 0;

  // The current row's value of a field; null when there is no current row.
  virtual Value value(int field) const = 0;

  // The field's position by name, without regard to the case of ASCII letters; -1 if none.
  int fieldIndex(std::string_view name) const;
};

// Finds datasets by their user name (compared without regard to ASCII case).
class DataSetProvider {
 public:
  virtual ~DataSetProvider() = default;
  virtual DataSet* find(std::string_view userName) = 0;
  // The names of the datasets it holds, for tools that offer them (the designer's data tree);
  // a provider that cannot list them gives none.
  virtual std::vector<std::string> names() const { return {}; }
};

}  // namespace ventor::report
