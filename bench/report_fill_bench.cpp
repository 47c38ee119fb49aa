// The fill of the reference invoice report (peers/csv_to_brex.py) from in-memory data of
// the peers' shapes: S = 100 invoices x 10 items, M = 1,000 x 10, L = 5,000 x 20.
//
//   build/bench/report_fill_bench --benchmark_filter=Fill
//
// BM_FillInvoicesScripted fills the same report with a template script whose handler runs
// on every item: it adds the item's amount to a total, counts the rows and sets the item
// text's font style from the quantity. Compared with BM_FillInvoices it is the price of
// running scripts.
//
// Counters: pages, texts per second, and the process's peak memory (the fill hands every
// page to a sink that only counts it, so the peak shows what the fill itself keeps). The
// PDF variant writes the file as the program does, with the writer on other threads.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>

#include "invoice_report.h"
#include "report/fill/fill.h"
#include "report/output/pdf.h"

namespace {

using namespace ventor::report;

class CountingSink : public PageSink {
 public:
  void begin(const ReportInfo&) override { pages = texts = 0; }
  void addPage(std::shared_ptr<const PreparedPage> page) override {
    ++pages;
    for (const auto& o : page->objects) texts += std::holds_alternative<TextItem>(o);
    texts += static_cast<int64_t>(page->deferred.size());
  }
  void finish(int) override {}
  void abort() override {}
  int64_t pages = 0, texts = 0;
};

// CPU seconds of the whole process (the PDF writer's threads too).
double processSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

double peakMegabytes() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void BM_FillInvoices(benchmark::State& state) {
  auto inv = ventor::bench::MakeInvoiceReport(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  CountingSink sink;
  FillOptions options;
  options.runDateTime = 45500LL * 86400000LL;
  for (auto _ : state) {
    const FillResult r = fillReport(inv->tmpl, inv->data, options, sink);
    benchmark::DoNotOptimize(r.totalPages);
  }
  state.counters["pages"] = static_cast<double>(sink.pages);
  state.counters["texts"] = static_cast<double>(sink.texts);
  state.counters["texts/s"] = benchmark::Counter(static_cast<double>(sink.texts), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_FillInvoices)->Args({100, 10})->Args({1000, 10})->Args({5000, 20})->Unit(benchmark::kMillisecond);

// The handler of every item row.
constexpr const char* kItemScript =
    "var\r\n"
    "  Celkem: Currency;\r\n"
    "  Radku: Integer;\r\n"
    "\r\n"
    "procedure DetailData1OnBeforePrint(Sender: TfrxComponent);\r\n"
    "begin\r\n"
    "  Celkem := Celkem + <POLOZKY.\"Cena\"> * <POLOZKY.\"Mnozstvi\">;\r\n"
    "  Inc(Radku);\r\n"
    "  if <POLOZKY.\"Mnozstvi\"> > 10 then\r\n"
    "    Text.Font.Style := [fsBold]\r\n"
    "  else\r\n"
    "    Text.Font.Style := [];\r\n"
    "end;\r\n"
    "\r\n"
    "begin\r\n"
    "  Radku := 0;\r\n"
    "end.";

void addItemScript(ventor::bench::InvoiceReport& inv) {
  inv.tmpl.scriptText = kItemScript;
  for (Band& b : inv.tmpl.pages[0].bands)
    if (b.name == "DetailData1") b.events.push_back({"OnBeforePrint", "DetailData1OnBeforePrint"});
}

void BM_FillInvoicesScripted(benchmark::State& state) {
  auto inv = ventor::bench::MakeInvoiceReport(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  addItemScript(*inv);
  CountingSink sink;
  FillOptions options;
  options.runDateTime = 45500LL * 86400000LL;
  for (auto _ : state) {
    const FillResult r = fillReport(inv->tmpl, inv->data, options, sink);
    if (!r.warnings.empty()) state.SkipWithError(r.warnings.front().c_str());
    benchmark::DoNotOptimize(r.totalPages);
  }
  state.counters["pages"] = static_cast<double>(sink.pages);
  state.counters["texts"] = static_cast<double>(sink.texts);
  state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_FillInvoicesScripted)->Args({100, 10})->Args({1000, 10})->Args({5000, 20})->Unit(benchmark::kMillisecond);

// Fill and PDF together, as a conversion runs them (the data already in memory); the third
// argument 1 adds the item handler of BM_FillInvoicesScripted.
void BM_FillInvoicesToPdf(benchmark::State& state) {
  auto inv = ventor::bench::MakeInvoiceReport(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (state.range(2)) addItemScript(*inv);
  const std::string path = (std::filesystem::temp_directory_path() / "ventor_fill_bench.pdf").string();
  FillOptions options;
  options.runDateTime = 45500LL * 86400000LL;
  int pages = 0;
  const double cpu0 = processSeconds();
  for (auto _ : state) {
    PdfWriter writer(path, PdfOptions{});
    pages = fillReport(inv->tmpl, inv->data, options, writer).totalPages;
  }
  state.counters["process_cpu_ms"] = (processSeconds() - cpu0) * 1000.0 / static_cast<double>(state.iterations());
  state.counters["pages"] = pages;
  state.counters["pdf_KB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
  state.counters["peak_MB"] = peakMegabytes();
  std::remove(path.c_str());
}
BENCHMARK(BM_FillInvoicesToPdf)
    ->Args({1000, 10, 0})
    ->Args({5000, 20, 0})
    ->Args({5000, 20, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
