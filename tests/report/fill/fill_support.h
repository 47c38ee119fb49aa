// Helpers of the fill tests: templates built in code, a sink that keeps the pages, and
// questions about what a page shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "report/data/dataset.h"
#include "report/data/memory_dataset.h"
#include "report/fill/fill.h"
#include "report/model/template.h"
#include "report/pages/prepared.h"
#include "util/U_String.h"

namespace ventor::report::test {

constexpr double kMm = 96.0 / 25.4;

using Provider = MemoryDataProvider;

// A dataset with the given rows.
inline MemoryDataSet& addRows(MemoryDataProvider& data, std::string name, std::vector<FieldDef> fields,
                              const std::vector<std::vector<Value>>& rows) {
  MemoryDataSet& ds = data.add(std::move(name), std::move(fields));
  for (const auto& r : rows) ds.addRow(r);
  return ds;
}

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
  void abort() override { aborted = true; }
  std::vector<std::shared_ptr<const PreparedPage>> pages;
  std::vector<std::shared_ptr<const PreparedPage>> resolved;
  bool finished = false;
  bool aborted = false;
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
  return fillReport(t, data, options, sink);
}

// Printable area top on the sheet (10 mm margins).
inline float top0() { return static_cast<float>(10 * kMm); }

}  // namespace ventor::report::test
