// A report dataset over a table object: how the report engine reads a package table.
//
// The dataset shows the table's fields (UTF-8 names, kinds, display widths and decimals)
// and its rows in the table's order; over a detail table, the rows of the master's current
// row. It is addressed by its name, which is also its user name.
#pragma once

#include <string>
#include <vector>

#include "db/table.h"
#include "report/data/dataset.h"

namespace ventor::package {

class TableDataSet : public report::DataSet {
 public:
  explicit TableDataSet(db::Table* table = nullptr) : table_(table) {}

  void setTable(db::Table* table) { table_ = table; }
  db::Table* table() const { return table_; }
  // The dataset's name (UTF-8); templates address it by this name.
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  std::string userName() const override { return name_; }
  const std::vector<report::FieldDef>& fields() const override;
  void first() override;
  void next() override;
  bool eof() const override;
  int64_t rowCount() override;
  int64_t rowNo() const override;
  void seek(int64_t rowNo) override;
  report::Value value(int field) const override;

 private:
  db::Table* table_;
  std::string name_;
  bool enabled_ = false;
  mutable std::vector<report::FieldDef> fields_;
  mutable uint64_t fieldsOpenCount_ = 0;
};

// How a field of a table file looks to the report engine.
report::FieldDef ReportField(const db::FieldDesc& field);

}  // namespace ventor::package
