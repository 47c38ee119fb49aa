// Helpers of the fill tests: templates built in code, a sink that keeps the pages, and
// questions about what a page shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "report/dataset.h"
#include "report/fill.h"
#include "report/prepared.h"
#include "report/template.h"
#include "util/U_String.h"

namespace ventor::report::test {

constexpr double kMm = 96.0 / 25.4;

// Rows in memory; a detail set shows the rows whose key field equals its master's current key.
class RowsDataSet : public DataSet {
 public:
  RowsDataSet(std::string name, std::vector<FieldDef> fields, std::vector<std::vector<Value>> rows)
      : name_(std::move(name)), fields_(std::move(fields)), rows_(std::move(rows)) {}

  void followMaster(RowsDataSet* master, std::string masterKey, std::string detailKey) {
    master_ = master;
    masterKey_ = master->fieldIndex(masterKey);
    detailKey_ = fieldIndex(detailKey);
    byKey_.clear();
    for (size_t i = 0; i < rows_.size(); ++i) byKey_[keyText(rows_[i][static_cast<size_t>(detailKey_)])].push_back(i);
  }

  std::string userName() const override { return name_; }
  const std::vector<FieldDef>& fields() const override { return fields_; }
  void first() override {
    visible_.clear();
    if (!master_) {
      for (size_t i = 0; i < rows_.size(); ++i) visible_.push_back(i);
    } else if (!master_->eof()) {
      auto it = byKey_.find(keyText(master_->value(masterKey_)));
      if (it != byKey_.end()) visible_ = it->second;
    }
    pos_ = 0;
  }
  void next() override {
    if (pos_ < static_cast<int64_t>(visible_.size())) ++pos_;
  }
  bool eof() const override { return pos_ >= static_cast<int64_t>(visible_.size()); }
  int64_t rowCount() override {
    if (!master_) return static_cast<int64_t>(rows_.size());
    if (master_->eof()) return 0;
    auto it = byKey_.find(keyText(master_->value(masterKey_)));
    return it == byKey_.end() ? 0 : static_cast<int64_t>(it->second.size());
  }
  int64_t rowNo() const override { return pos_; }
  void seek(int64_t rowNo) override { pos_ = std::clamp<int64_t>(rowNo, 0, static_cast<int64_t>(visible_.size())); }
  Value value(int field) const override {
    if (eof() || field < 0 || static_cast<size_t>(field) >= fields_.size()) return {};
    return rows_[visible_[static_cast<size_t>(pos_)]][static_cast<size_t>(field)];
  }

 private:
  static std::string keyText(const Value& v) {
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (const auto* t = std::get_if<std::string>(&v)) return *t;
    return {};
  }

  std::string name_;
  std::vector<FieldDef> fields_;
  std::vector<std::vector<Value>> rows_;
  std::vector<size_t> visible_;
  int64_t pos_ = 0;
  RowsDataSet* master_ = nullptr;
  int masterKey_ = -1, detailKey_ = -1;
  std::map<std::string, std::vector<size_t>> byKey_;
};

class Provider : public DataSetProvider {
 public:
  RowsDataSet& add(std::unique_ptr<RowsDataSet> ds) {
    sets_.push_back(std::move(ds));
    return *sets_.back();
  }
  DataSet* find(std::string_view name) override {
    for (auto& s : sets_)
      if (util::SameTextAscii(s->userName(), name)) return s.get();
    return nullptr;
  }

 private:
  std::vector<std::unique_ptr<RowsDataSet>> sets_;
};

class CollectSink : public PageSink {
 public:
  void begin(const ReportInfo& info) override { info_ = info; }
  void addPage(std::shared_ptr<const PreparedPage> page) override { pages.push_back(std::move(page)); }
  void finish(int totalPages) override {
    finished = true;
    total = totalPages;
    for (auto& p : pages) {
      auto r = std::make_shared<PreparedPage>(*p);
      r->resolveDeferred(totalPages);
      resolved.push_back(r);
    }
  }
  std::vector<std::shared_ptr<const PreparedPage>> pages;
  std::vector<std::shared_ptr<const PreparedPage>> resolved;
  bool finished = false;
  int total = 0;
  ReportInfo info_;
};

// A text as placed on a page.
struct PlacedText {
  std::string text;
  RectF box;
  int32_t band;
};

inline std::vector<PlacedText> textsOf(const PreparedPage& page) {
  std::vector<PlacedText> out;
  for (const auto& o : page.objects)
    if (const auto* t = std::get_if<TextItem>(&o)) out.push_back({std::string(page.textOf(*t)), t->box, t->band});
  return out;
}

// The texts equal to `text`, in page order.
inline std::vector<PlacedText> find(const PreparedPage& page, const std::string& text) {
  std::vector<PlacedText> out;
  for (auto& t : textsOf(page))
    if (t.text == text) out.push_back(t);
  return out;
}

inline std::vector<std::string> allTexts(const PreparedPage& page) {
  std::vector<std::string> out;
  for (auto& t : textsOf(page)) out.push_back(t.text);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Templates in code

inline View memo(std::string name, double left, double top, double width, double height, std::string text) {
  View v;
  v.kind = ObjectKind::Memo;
  v.name = std::move(name);
  v.left = left;
  v.top = top;
  v.width = width;
  v.height = height;
  MemoProps m;
  m.text = std::move(text);
  v.props = m;
  return v;
}

inline View line(std::string name, double left, double top, double width, double height) {
  View v;
  v.kind = ObjectKind::Line;
  v.elementName = "TfrxLineView";
  v.name = std::move(name);
  v.left = left;
  v.top = top;
  v.width = width;
  v.height = height;
  v.props = LineProps{};
  return v;
}

inline Band band(BandType type, std::string name, double top, double height, std::vector<View> objects = {}) {
  Band b;
  b.type = type;
  b.name = std::move(name);
  b.top = top;
  b.height = height;
  b.width = 718.11;
  b.objects = std::move(objects);
  return b;
}

inline Band dataBand(BandType type, std::string name, double top, double height, std::string dataSet,
                     std::vector<View> objects = {}) {
  Band b = band(type, std::move(name), top, height, std::move(objects));
  b.dataSetName = std::move(dataSet);
  return b;
}

inline Template report(std::vector<Band> bands) {
  Template t;
  ReportPage p;
  p.name = "Page1";
  p.bands = std::move(bands);
  t.pages.push_back(std::move(p));
  return t;
}

inline FillResult fill(const Template& t, DataSetProvider& data, CollectSink& sink, FillOptions options = {}) {
  if (!options.runDateTime) options.runDateTime = 45000LL * 86400000LL;
  return FillReport(t, data, options, sink);
}

// Rows of one string field "T".
inline std::unique_ptr<RowsDataSet> textRows(std::string name, std::vector<std::string> values) {
  std::vector<std::vector<Value>> rows;
  for (auto& v : values) rows.push_back({Value(v)});
  return std::make_unique<RowsDataSet>(std::move(name), std::vector<FieldDef>{{"T", FieldKind::String}}, std::move(rows));
}

// Printable area top on the sheet (10 mm margins).
inline float top0() { return static_cast<float>(10 * kMm); }

}  // namespace ventor::report::test
