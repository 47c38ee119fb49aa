// Datasets held in memory: for tests of the engine, and for data that a program builds
// itself rather than loading it from a package.
//
// A MemoryDataSet can follow a master: its rows are then those whose detail key fields
// equal the master's key fields in the master's current row, in the order they were added.
// The rows are chosen again by first() (and by rowCount()) whenever the master's key
// changed, as the DataSet interface asks. Keys are equal when they are of one kind and
// value (2 == 2.0 == Currency 2, texts by their bytes, dates by day and time); a caller that
// wants other matches across kinds (a text that spells a number, as the report's
// expressions compare them) gives its own comparison.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report/data/dataset.h"

namespace ventor::report {

class MemoryDataSet : public DataSet {
 public:
  MemoryDataSet(std::string userName, std::vector<FieldDef> fields);

  // A row with one value per field, in field order (missing values are null, extra ones
  // dropped).
  void addRow(std::vector<Value> row);
  // Decides whether two non-null key values match.
  using KeyEquality = std::function<bool(const Value&, const Value&)>;

  // Links this dataset to `master` (which must outlive it) by pairs of key fields; `sameKey`
  // decides for keys of different kinds (within a kind it must agree with the equality above).
  void setMaster(const DataSet* master, std::vector<std::string> masterFields, std::vector<std::string> detailFields,
                 KeyEquality sameKey = {});

  std::string userName() const override { return name_; }
  const std::vector<FieldDef>& fields() const override { return fields_; }
  void first() override;
  void next() override;
  bool eof() const override { return pos_ >= static_cast<int64_t>(visible_.size()); }
  int64_t rowCount() override;
  int64_t rowNo() const override { return pos_; }
  void seek(int64_t rowNo) override;
  Value value(int field) const override;

 private:
  bool sameKey(const Value& a, const Value& b) const;
  // Chooses the rows of the master's current row; true when the choice changed.
  bool refresh();
  // Rows by their detail key, built on first use. Exact for key columns whose values are all
  // of one kind (numbers, texts, dates) looked up with a key of that kind; other keys are
  // matched by scanning the rows.
  void buildIndex();

  std::string name_;
  std::vector<FieldDef> fields_;
  std::vector<std::vector<Value>> rows_;
  std::vector<size_t> visible_;  // indices into rows_
  int64_t pos_ = 0;

  const DataSet* master_ = nullptr;
  KeyEquality sameKey_;
  std::vector<int> masterColumns_, detailColumns_;
  std::vector<Value> key_;  // the master's key the rows were chosen for
  bool chosen_ = false;
  bool indexBuilt_ = false, indexed_ = false;
  std::unordered_map<std::string, std::vector<size_t>> index_;
  std::vector<int> indexKinds_;  // per key column: the kind of its values
};

// A DataSetProvider owning MemoryDataSets.
class MemoryDataProvider : public DataSetProvider {
 public:
  MemoryDataSet& add(std::string userName, std::vector<FieldDef> fields);
  DataSet* find(std::string_view userName) override;
  std::vector<std::string> names() const override;

 private:
  std::vector<std::unique_ptr<MemoryDataSet>> sets_;
};

}  // namespace ventor::report
