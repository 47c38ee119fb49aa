// The fill of the reference invoice report (peers/csv_to_brex.py) from in-memory data of
// the peers' shapes: S = 100 invoices x 10 items, M = 1,000 x 10, L = 5,000 x 20.
//
//   build/bench/report_fill_bench --benchmark_filter=Fill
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
  int64_t pages = 0, texts = 0;
};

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

// Fill and PDF together, as a conversion runs them (the data already in memory).
void BM_FillInvoicesToPdf(benchmark::State& state) {
  auto inv = ventor::bench::MakeInvoiceReport(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::string path = (std::filesystem::temp_directory_path() / "ventor_fill_bench.pdf").string();
  FillOptions options;
  options.runDateTime = 45500LL * 86400000LL;
  int pages = 0;
  for (auto _ : state) {
    PdfWriter writer(path, PdfOptions{});
    pages = fillReport(inv->tmpl, inv->data, options, writer).totalPages;
  }
  state.counters["pages"] = pages;
  state.counters["pdf_KB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
  state.counters["peak_MB"] = peakMegabytes();
  std::remove(path.c_str());
}
BENCHMARK(BM_FillInvoicesToPdf)->Args({1000, 10})->Args({5000, 20})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
