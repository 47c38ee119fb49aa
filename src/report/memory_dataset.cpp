#include "report/memory_dataset.h"

#include <algorithm>
#include <stdexcept>

#include "report/expr_value.h"
#include "util/U_String.h"

namespace ventor::report {

namespace {

// Key values compare as the expression language compares them (1 equals 1.0 and Currency 1).
bool SameKey(const Value& a, const Value& b) {
  static const Locale kLocale;
  return !IsNull(a) && !IsNull(b) && Equal(a, b, kLocale);
}

}  // namespace

MemoryDataSet::MemoryDataSet(std::string userName, std::vector<FieldDef> fields)
    : name_(std::move(userName)), fields_(std::move(fields)) {}

void MemoryDataSet::addRow(std::vector<Value> row) {
  row.resize(fields_.size());
  rows_.push_back(std::move(row));
  if (!master_) visible_.push_back(rows_.size() - 1);
  else chosen_ = false;
}

void MemoryDataSet::setMaster(const DataSet* master, std::vector<std::string> masterFields,
                              std::vector<std::string> detailFields) {
  if (masterFields.size() != detailFields.size())
    throw std::invalid_argument("master and detail key fields differ in number");
  masterColumns_.clear();
  detailColumns_.clear();
  for (size_t i = 0; i < masterFields.size(); ++i) {
    const int m = master->fieldIndex(masterFields[i]), d = fieldIndex(detailFields[i]);
    if (m < 0 || d < 0) throw std::invalid_argument("no key field " + (m < 0 ? masterFields[i] : detailFields[i]));
    masterColumns_.push_back(m);
    detailColumns_.push_back(d);
  }
  master_ = master;
  chosen_ = false;
  refresh();
}

bool MemoryDataSet::refresh() {
  if (!master_) return false;
  std::vector<Value> key;
  for (int c : masterColumns_) key.push_back(master_->value(c));
  if (chosen_ && key == key_) return false;
  key_ = std::move(key);
  chosen_ = true;
  visible_.clear();
  if (!master_->eof()) {
    for (size_t r = 0; r < rows_.size(); ++r) {
      bool match = true;
      for (size_t k = 0; k < detailColumns_.size() && match; ++k)
        match = SameKey(rows_[r][static_cast<size_t>(detailColumns_[k])], key_[k]);
      if (match) visible_.push_back(r);
    }
  }
  pos_ = 0;
  return true;
}

void MemoryDataSet::first() {
  refresh();
  pos_ = 0;
}

void MemoryDataSet::next() {
  if (!eof()) ++pos_;
}

int64_t MemoryDataSet::rowCount() {
  refresh();
  return static_cast<int64_t>(visible_.size());
}

void MemoryDataSet::seek(int64_t rowNo) {
  refresh();
  pos_ = std::clamp<int64_t>(rowNo, 0, static_cast<int64_t>(visible_.size()));
}

Value MemoryDataSet::value(int field) const {
  if (eof() || field < 0 || static_cast<size_t>(field) >= fields_.size()) return {};
  return rows_[visible_[static_cast<size_t>(pos_)]][static_cast<size_t>(field)];
}

MemoryDataSet& MemoryDataProvider::add(std::string userName, std::vector<FieldDef> fields) {
  sets_.push_back(std::make_unique<MemoryDataSet>(std::move(userName), std::move(fields)));
  return *sets_.back();
}

DataSet* MemoryDataProvider::find(std::string_view userName) {
  for (auto& s : sets_)
    if (util::SameTextAscii(s->userName(), userName)) return s.get();
  return nullptr;
}

}  // namespace ventor::report
