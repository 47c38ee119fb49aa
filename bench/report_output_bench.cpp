// Speed of the output side of the report engine on the reference invoice report (5,000
// invoices, 100,000 items, about 2,500 A4 pages): text layout into prepared pages, and the
// PDF from them, by our own writer and by QPdfWriter through the painter renderer.
//
// The pages are built here directly, band by band, the way the fill engine lays out the
// reference template (page header, invoice line, column header repeated on new pages, item
// rows that stretch with their text, invoice total, "Strana N z M" in the page footer).
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVENTOR_BENCH=ON
//   cmake --build build-bench --target report_output_bench
//   build-bench/bench/report_output_bench --benchmark_filter=BM_LayoutAndStreamPdf
//
// Run one benchmark per process when its peak_MB matters: the counter is the process's peak.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "report/output/pdf.h"
#include "report/output/render.h"
#include "report/pages/prepared.h"

using namespace ventor::report;

namespace {

struct Item {
  std::string text, quantity, price;
};
struct Invoice {
  std::string number, date, customer, total;
  std::vector<Item> items;
};

std::string czechNumber(int64_t cents) {
  std::string digits = std::to_string(cents / 100);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) grouped += "\u00A0";
    grouped += digits[i];
  }
  char frac[8];
  std::snprintf(frac, sizeof frac, ",%02d", static_cast<int>(cents % 100));
  return grouped + frac;
}

// Deterministic data of the reference report's shape.
std::vector<Invoice> makeData(int invoices, int itemsPerInvoice) {
  static const char* kItems[] = {
      "Šroub M6x20 pozinkovaný", "Řezivo smrkové 50x100 mm", "Hřebík stavební 80 mm", "Dlažba keramická béžová",
      "Lepidlo na obklady", "Barva fasádní bílá", "Okapový žlab 125 mm", "Izolace minerální 100 mm",
      "Sádrokarton 12,5 mm", "Kabel CYKY 3x2,5", "Jistič 16 A", "Zásuvka dvojitá bílá", "Měděná trubka 15 mm",
      "Silikon sanitární čirý", "Dřevotříska 18 mm", "Cement 25 kg", "Písek kopaný", "Štěrk 8-16 mm",
      "Ocelový úhelník 40x40", "Pant nábytkový", "Těsnění okenní", "Žárovka LED 9 W", "Šňůra prodlužovací 5 m",
      "Práce technika", "Doprava materiálu", "Montáž topení", "Revize elektroinstalace", "Úklid staveniště",
      "Čerpadlo oběhové"};
  static const char* kNotes[] = {"práce 2 h", "dle objednávky č. 118", "včetně dopravy", "záruka 24 měsíců",
                                 "dodáno 14. 3.", "skladem Říčany", "sleva 5 %", "balení po 10 ks"};
  static const char* kFirms[] = {"Pekařství", "Truhlářství", "Železářství", "Zámečnictví", "Účetní kancelář",
                                 "Stavební firma", "Čistírna", "Květinářství", "Řeznictví", "Autoservis"};
  static const char* kNames[] = {"Dvořák", "Novák", "Černý", "Procházková", "Kučera", "Veselý", "Šťastný", "Žák"};
  static const char* kTowns[] = {"Čáslav", "Třebíč", "Žďár nad Sázavou", "Ústí nad Labem", "Plzeň", "Říčany"};
  std::mt19937 rng(20240612);
  auto pick = [&](const auto& arr) { return arr[rng() % std::size(arr)]; };
  std::vector<Invoice> data(static_cast<size_t>(invoices));
  for (int i = 0; i < invoices; ++i) {
    Invoice& inv = data[static_cast<size_t>(i)];
    char buf[64];
    std::snprintf(buf, sizeof buf, "2024/%04d", i % 10000 + 1);
    inv.number = buf;
    std::snprintf(buf, sizeof buf, "%02d.%02d.2024", i % 28 + 1, i % 12 + 1);
    inv.date = buf;
    inv.customer = std::string(pick(kFirms)) + " " + pick(kNames) + ", " + pick(kTowns);
    int64_t sum = 0;
    for (int k = 0; k < itemsPerInvoice; ++k) {
      Item it;
      it.text = pick(kItems);
      const unsigned r = rng() % 100;
      if (r < 10) it.text = it.text.substr(0, 20) + "\n" + pick(kNotes);
      else if (r < 30) it.text += std::string(", ") + pick(kNotes);
      const int64_t cents = static_cast<int64_t>(std::exp(std::uniform_real_distribution<double>(0, 12.4)(rng)) * 100);
      sum += cents;
      it.quantity = czechNumber((rng() % 50 + 1) * 100);
      it.price = czechNumber(cents);
      inv.items.push_back(std::move(it));
    }
    inv.total = czechNumber(sum);
  }
  return data;
}

// Lays the reference report out into a page sink, as the fill engine does.
class ReferenceReport {
 public:
  explicit ReferenceReport(const std::vector<Invoice>& data) : data_(data) {
    FontRegistry& reg = FontRegistry::instance();
    const FaceId arial = reg.resolve("Arial", false, false);
    const FaceId arialBold = reg.resolve("Arial", true, false);
    title_.font = {arialBold, 19};
    boldF_.font = {arialBold, 13};
    small_.font = {arial, 12};
    smallBold_.font = {arialBold, 12};
    smallBoldRight_ = smallBold_;
    smallBoldRight_.hAlign = HAlign::Right;
    right_ = small_;
    right_.hAlign = HAlign::Right;
    footer_.font = {arial, 11};
    footer_.hAlign = HAlign::Center;
  }

  void run(PageSink& sink) {
    sink.begin(ReportInfo{});
    pageNo_ = 0;
    newPage(sink);
    for (const Invoice& inv : data_) {
      ensure(sink, 20 + 17 + 17);
      place(170, 17, 0, 2, boldF_, "Faktura " + inv.number);
      place(151, 17, 170, 2, small_, "Datum: " + inv.date);
      place(397, 17, 321, 2, small_, "Odběratel: " + inv.customer);
      y_ += 20;
      columnHeader();
      for (const Item& it : inv.items) {
        layoutText(it.text, small_, 453.5f, 17, itemLayout_);
        const float h = std::max(17.0f, itemLayout_.contentHeight);
        if (ensure(sink, h)) columnHeader();
        page_->addText({left_, y_, 453.5f, h}, small_, itemLayout_, band_);
        place(113.4f, h, 453.5f, 0, right_, it.quantity);
        place(151.2f, h, 566.9f, 0, right_, it.price);
        y_ += h;
        ++band_;
      }
      ensure(sink, 19);
      place(453.5f, 17, 0, 1, smallBold_, "Celkem za fakturu " + inv.number);
      place(151.2f, 17, 566.9f, 1, smallBoldRight_, inv.total);
      y_ += 19 + 15.1f;  // the 4 mm gap
      ++band_;
    }
    finishPage(sink);
    sink.finish(pageNo_);
  }

 private:
  void place(float w, float h, float x, float dy, const TextFormat& f, const std::string& text) {
    layoutText(text, f, w, h, layout_);
    page_->addText({left_ + x, y_ + dy, w, h}, f, layout_, band_);
  }
  void columnHeader() {
    page_->addRect({left_, y_, 718.11f, 17}, rgbColor(0xE0, 0xE0, 0xE0));
    place(453.5f, 17, 0, 0, smallBold_, "Text");
    place(113.4f, 17, 453.5f, 0, smallBoldRight_, "Množství");
    place(151.2f, 17, 566.9f, 0, smallBoldRight_, "Cena");
    y_ += 17;
    ++band_;
  }
  // Starts a new page when h does not fit; true when it did.
  bool ensure(PageSink& sink, float h) {
    if (y_ + h <= bottom_) return false;
    finishPage(sink);
    newPage(sink);
    return true;
  }
  void newPage(PageSink&) {
    page_ = std::make_shared<PreparedPage>();
    ++pageNo_;
    band_ = 0;
    y_ = top_;
    place(500, 22, 0, 0, title_, "Přehled vydaných faktur");
    page_->addLine(left_, y_ + 34, left_ + 718.11f, y_ + 34, Pen{kArgbBlack, 0.5f, PenStyle::Solid});
    y_ += 37.8f;
  }
  void finishPage(PageSink& sink) {
    page_->addDeferred({{left_, bottom_ + 4, 718.11f, 17}, footer_,
                        "Strana " + std::to_string(pageNo_) + " z " + std::string(kTotalPagesMarkUtf8), -1});
    sink.addPage(std::move(page_));
  }

  const std::vector<Invoice>& data_;
  TextFormat title_, boldF_, small_, smallBold_, smallBoldRight_, right_, footer_;
  TextLayout layout_, itemLayout_;
  std::shared_ptr<PreparedPage> page_;
  int pageNo_ = 0;
  int32_t band_ = 0;
  const float left_ = 37.8f, top_ = 37.8f, bottom_ = 1122.5f - 37.8f - 22;
  float y_ = 0;
};

const std::vector<Invoice>& referenceData() {
  static const std::vector<Invoice> data = makeData(5000, 20);
  return data;
}

std::string outPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// CPU time of the whole process (all threads), seconds.
double processCpu() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Process CPU per iteration: on a busy machine a steadier figure than the wall time.
struct CpuCounter {
  explicit CpuCounter(benchmark::State& s) : state(s), start(processCpu()) {}
  ~CpuCounter() {
    state.counters["cpu_s"] = (processCpu() - start) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  }
  benchmark::State& state;
  double start;
};

void reportMemory(benchmark::State& state) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// Text layout and prepared pages only (kept by a PreparedReport with its default budget).
void BM_LayoutPages(benchmark::State& state) {
  const auto& data = referenceData();
  int pages = 0;
  CpuCounter cpu(state);
  for (auto _ : state) {
    PreparedReport report;
    ReferenceReport(data).run(report);
    pages = report.pageCount();
  }
  state.counters["pages"] = pages;
  reportMemory(state);
}

const PreparedReport& preparedReference() {
  static PreparedReport report(0);
  static bool built = false;
  if (!built) {
    ReferenceReport(referenceData()).run(report);
    built = true;
  }
  return report;
}

// Our writer from pages prepared beforehand.
void BM_PdfWriterFromPrepared(benchmark::State& state) {
  const auto& report = preparedReference();
  PdfOptions o;
  o.threads = static_cast<int>(state.range(0));
  o.compressionLevel = static_cast<int>(state.range(1));
  const std::string path = outPath("ventor-bench-own.pdf");
  CpuCounter cpu(state);
  for (auto _ : state) exportPdf(report, path, o);
  state.counters["pages"] = report.pageCount();
  state.counters["KB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
  reportMemory(state);
}

// QPdfWriter through the painter renderer, from the same pages.
void BM_QPdfWriterFromPrepared(benchmark::State& state) {
  const auto& report = preparedReference();
  const std::string path = outPath("ventor-bench-qt.pdf");
  CpuCounter cpu(state);
  for (auto _ : state) {
    QPdfWriter writer(QString::fromStdString(path));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    writer.setResolution(1200);
    QPainter painter(&writer);
    PageRenderer renderer(report.info().pictures);
    const double scale = writer.resolution() / 96.0;
    const int pages = state.range(0) > 0 ? static_cast<int>(state.range(0)) : report.pageCount();
    for (int i = 0; i < pages; ++i) {
      if (i) writer.newPage();
      painter.save();
      painter.scale(scale, scale);
      renderer.render(painter, *report.page(i));
      painter.restore();
    }
    painter.end();
  }
  state.counters["KB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
  reportMemory(state);
}

// Layout, pages and PDF in one pass: the writer takes pages as they are made.
void BM_LayoutAndStreamPdf(benchmark::State& state) {
  const auto& data = referenceData();
  const std::string path = outPath("ventor-bench-stream.pdf");
  CpuCounter cpu(state);
  for (auto _ : state) {
    PdfOptions o;
    o.threads = static_cast<int>(state.range(0));
    PdfWriter writer(path, o);
    ReferenceReport(data).run(writer);
  }
  state.counters["KB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
  reportMemory(state);
}

// The same with the prepared report kept beside (for a preview after the export).
void BM_LayoutStreamPdfAndKeepPages(benchmark::State& state) {
  const auto& data = referenceData();
  const std::string path = outPath("ventor-bench-stream2.pdf");
  CpuCounter cpu(state);
  for (auto _ : state) {
    PdfWriter writer(path, PdfOptions{});
    PreparedReport report;
    TeeSink tee({&report, &writer});
    ReferenceReport(data).run(tee);
  }
  reportMemory(state);
}

}  // namespace

BENCHMARK(BM_LayoutPages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PdfWriterFromPrepared)->Args({1, 6})->Args({2, 6})->Args({1, 1})->Args({2, 1})->Args({1, 3})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QPdfWriterFromPrepared)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LayoutAndStreamPdf)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LayoutStreamPdfAndKeepPages)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
