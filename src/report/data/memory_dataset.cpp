#include "report/data/memory_dataset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "util/U_String.h"

namespace ventor::report {

namespace {

// A key value's kind and a text that is equal for values sameKey() finds equal within that
// kind: numbers by their value, texts by their bytes, dates by their day and time.
enum class KeyKind { None, Number, Text, Date };
KeyKind kindOf(const Value& v) {
  if (std::holds_alternative<int64_t>(v) || std::holds_alternative<double>(v) || std::holds_alternative<Currency>(v))
    return KeyKind::Number;
  if (std::holds_alternative<std::string>(v)) return KeyKind::Text;
  if (std::holds_alternative<Date>(v) || std::holds_alternative<DateTime>(v) || std::holds_alternative<Time>(v))
    return KeyKind::Date;
  return KeyKind::None;
}

std::string canonicalKey(const Value& v) {
  char buf[40];
  if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (const auto* c = std::get_if<Currency>(&v)) {
    if (c->scaled % 10000 == 0) return std::to_string(c->scaled / 10000);
    std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(c->scaled) / 10000.0);
    return buf;
  }
  if (const auto* d = std::get_if<double>(&v)) {
    if (*d == std::nearbyint(*d) && std::abs(*d) < 9e18) return std::to_string(static_cast<int64_t>(*d));
    std::snprintf(buf, sizeof buf, "%.17g", *d);
    return buf;
  }
  if (const auto* t = std::get_if<std::string>(&v)) return *t;
  if (const auto* d = std::get_if<Date>(&v)) return std::to_string(int64_t{d->days} * 86400000);
  if (const auto* dt = std::get_if<DateTime>(&v)) return std::to_string(dt->ms);
  if (const auto* tm = std::get_if<Time>(&v)) return std::to_string(tm->ms);
  return {};
}

}  // namespace

bool MemoryDataSet::sameKey(const Value& a, const Value& b) const {
  if (IsNull(a) || IsNull(b)) return false;
  if (sameKey_) return sameKey_(a, b);
  return kindOf(a) == kindOf(b) && canonicalKey(a) == canonicalKey(b);
}

MemoryDataSet::MemoryDataSet(std::string userName, std::vector<FieldDef> fields)
    : name_(std::move(userName)), fields_(std::move(fields)) {}

void MemoryDataSet::addRow(std::vector<Value> row) {
  row.resize(fields_.size());
  rows_.push_back(std::move(row));
  indexBuilt_ = false;
  if (!master_) visible_.push_back(rows_.size() - 1);
  else chosen_ = false;
}

void MemoryDataSet::setMaster(const DataSet* master, std::vector<std::string> masterFields,
                              std::vector<std::string> detailFields, KeyEquality sameKey) {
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
  sameKey_ = std::move(sameKey);
  chosen_ = false;
  indexBuilt_ = false;
  refresh();
}

void MemoryDataSet::buildIndex() {
  indexBuilt_ = true;
  indexed_ = false;
  index_.clear();
  std::vector<KeyKind> kinds(detailColumns_.size(), KeyKind::None);
  for (const auto& row : rows_) {
    for (size_t k = 0; k < detailColumns_.size(); ++k) {
      const KeyKind kind = kindOf(row[static_cast<size_t>(detailColumns_[k])]);
      if (kind == KeyKind::None) continue;  // null keys match nothing
      if (kinds[k] != KeyKind::None && kinds[k] != kind) return;  // mixed kinds: sameKey() decides
      kinds[k] = kind;
    }
  }
  std::string key;
  for (size_t r = 0; r < rows_.size(); ++r) {
    key.clear();
    bool null = false;
    for (int c : detailColumns_) {
      const Value& v = rows_[r][static_cast<size_t>(c)];
      null = null || kindOf(v) == KeyKind::None;
      key += canonicalKey(v);
      key += '\0';
    }
    if (!null) index_[key].push_back(r);
  }
  indexKinds_.clear();
  for (KeyKind k : kinds) indexKinds_.push_back(static_cast<int>(k));
  indexed_ = true;
}

bool MemoryDataSet::refresh() {
  if (!master_) return false;
  std::vector<Value> key;
  for (int c : masterColumns_) key.push_back(master_->value(c));
  if (chosen_ && key == key_) return false;
  key_ = std::move(key);
  chosen_ = true;
  visible_.clear();
  if (!indexBuilt_) buildIndex();
  bool direct = indexed_ && !master_->eof();
  for (size_t k = 0; direct && k < key_.size(); ++k) {
    const KeyKind kind = kindOf(key_[k]);
    const auto indexed = static_cast<KeyKind>(indexKinds_[k]);
    direct = kind != KeyKind::None && (indexed == KeyKind::None || indexed == kind);
  }
  if (direct) {
    std::string text;
    for (const Value& v : key_) {
      text += canonicalKey(v);
      text += '\0';
    }
    if (auto it = index_.find(text); it != index_.end()) visible_ = it->second;
  } else if (!master_->eof()) {
    for (size_t r = 0; r < rows_.size(); ++r) {
      bool match = true;
      for (size_t k = 0; k < detailColumns_.size() && match; ++k)
        match = sameKey(rows_[r][static_cast<size_t>(detailColumns_[k])], key_[k]);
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

std::vector<std::string> MemoryDataProvider::names() const {
  std::vector<std::string> out;
  for (const auto& s : sets_) out.push_back(s->userName());
  return out;
}

}  // namespace ventor::report
