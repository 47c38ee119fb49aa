// Template scripts of any bytes, read, linked and run as a fill runs them: a small report
// whose page, band, memos, barcode and picture name handlers (P1, B1, B2, M1, M2, M3, K1,
// O1, G1) that the script may or may not declare, filled over a few rows. Reading and
// linking never fail, running ends within its step budget, and the fill never throws for
// the script's faults; a runaway of bands shown by the script is cut after some hundred
// pages. The script's functions are also called from an expression of a memo.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "report/data/memory_dataset.h"
#include "report/fill/fill.h"
#include "report/script/script.h"

using namespace ventor;
using namespace ventor::report;

namespace {

class CountingSink : public PageSink {
 public:
  void begin(const ReportInfo&) override {}
  void addPage(std::shared_ptr<const PreparedPage>) override { ++pages; }
  void finish(int totalPages) override { FUZZ_CHECK(totalPages == pages); }
  void abort() override { pages = 0; }
  int pages = 0;
};

View object(ObjectKind kind, const char* name, double top, const char* handler, const char* event = "OnBeforePrint") {
  View v;
  v.kind = kind;
  v.name = name;
  v.top = top;
  v.width = 200;
  v.height = 20;
  v.events.push_back({event, handler});
  return v;
}

Template Report(std::string script) {
  Template t;
  t.scriptText = std::move(script);
  t.events.push_back({"OnStartReport", "S1"});
  t.events.push_back({"OnGetValue", "G1"});
  ReportPage p;
  p.name = "Page1";
  p.events.push_back({"OnBeforePrint", "P1"});
  Band data;
  data.type = BandType::MasterData;
  data.name = "MasterData1";
  data.dataSetName = "Pol";
  data.height = 60;
  data.width = 700;
  data.events.push_back({"OnBeforePrint", "B1"});
  data.events.push_back({"OnAfterPrint", "B2"});
  View m1 = object(ObjectKind::Memo, "Memo1", 0, "M1");
  MemoProps text;
  text.text = "[Pol.\"A\"] [F1(<Pol.\"N\">)] [V1]";
  m1.props = text;
  View m2 = object(ObjectKind::Memo, "Memo2", 20, "M2", "OnAfterData");
  MemoProps plain;
  plain.text = "[Pol.\"N\"]";
  m2.props = plain;
  View code = object(ObjectKind::Barcode, "BarCode1", 40, "K1");
  BarcodeProps b;
  b.barType = "bcCode128";
  b.text = "123";
  code.props = b;
  View picture = object(ObjectKind::Picture, "Picture1", 40, "O1");
  picture.props = PictureProps{};
  data.objects = {m1, m2, code, picture};
  Band summary;
  summary.type = BandType::ReportSummary;
  summary.name = "Summary1";
  summary.top = 100;
  summary.height = 20;
  summary.width = 700;
  View m3 = object(ObjectKind::Memo, "Memo3", 0, "M3", "OnAfterPrint");
  MemoProps total;
  total.text = "[Get('T')] [Page#]";
  m3.props = total;
  summary.objects = {m3};
  Band child;
  child.type = BandType::Child;
  child.name = "Child1";
  child.top = 200;
  child.height = 20;
  child.width = 700;
  p.bands = {data, summary, child};
  t.pages.push_back(p);
  DataSetRef d;
  d.dataSetName = "Pol";
  t.datasets.push_back(d);
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Template tmpl = Report(std::string(fuzz::AsText(data, size)));
  MemoryDataProvider provider;
  MemoryDataSet& ds = provider.add("Pol", {{"A", FieldKind::String, 20, 0}, {"N", FieldKind::Integer, 0, 0}});
  ds.addRow({std::string("Šroub"), int64_t{4}});
  ds.addRow({Value{}, int64_t{-1}});
  ds.addRow({std::string(200, 'x'), Value{}});
  FillOptions options;
  options.runDateTime = 45366LL * 86400000LL;
  options.scriptSteps = 100000;
  options.progress = [](int pages) { return pages < 300; };
  options.doublePass = size % 2 == 1;
  CountingSink sink;
  const FillResult r = fillReport(tmpl, provider, options, sink);
  // A report stopped at its page bound is aborted: its sink keeps nothing.
  FUZZ_CHECK(r.cancelled ? sink.pages == 0 : r.totalPages == sink.pages);
  for (const std::string& w : r.warnings) FUZZ_CHECK(!w.empty());
  return 0;
}
