// The designer on a huge template: 5,000 memos in 25 data bands. Opening it (reading and
// building the document), one move with its undo (of one object and of all of them), the
// report check, painting the canvas (its fragments made, then kept), and the whole way from
// the file to the shown window's first paint. The aim for opening and for a move with undo is
// below 100 ms each.
//
//   build/bench/designer_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "designer/canvas.h"
#include "designer/designer_window.h"
#include "designer/edits.h"
#include "designer/report_check.h"
#include "report/fr3/fr3.h"
#include "util/text_file.h"

namespace ventor::designer {
namespace {

constexpr int kBands = 25, kPerBand = 200;

std::string hugeTemplate() {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport Version=\"4.7.71\">\r\n"
                    "<Datasets><item DataSet=\"frxDBDataset1\" DataSetName=\"POLOZKY\"/></Datasets>\r\n"
                    "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\">\r\n";
  for (int b = 0; b < kBands; ++b) {
    xml += "<TfrxMasterData Name=\"MasterData" + std::to_string(b + 1) + "\" Height=\"400\" Left=\"0\" Top=\"" +
           std::to_string(20 + b * 420) + "\" Width=\"718.1\" DataSet=\"frxDBDataset1\" DataSetName=\"POLOZKY\">\r\n";
    for (int i = 0; i < kPerBand; ++i) {
      const int n = b * kPerBand + i;
      xml += "<TfrxMemoView Name=\"Memo" + std::to_string(n + 1) + "\" Left=\"" + std::to_string((i % 8) * 89) + "\" Top=\"" +
             std::to_string((i / 8) * 16) + "\" Width=\"88\" Height=\"15\" Font.Height=\"-11\" Font.Name=\"Arial\" "
             "ParentFont=\"False\" Frame.Typ=\"15\" Frame.Width=\"0.5\" HAlign=\"haRight\" DisplayFormat.FormatStr=\"%2.2n\" "
             "DisplayFormat.Kind=\"fkNumeric\" Text=\"[POLOZKY.&#34;Cena" + std::to_string(i % 8) + "&#34;] Kč\"/>\r\n";
    }
    xml += "</TfrxMasterData>\r\n";
  }
  return xml + "</TfrxReportPage>\r\n</TfrxReport>\r\n";
}

struct Huge {
  QTemporaryDir dir;
  std::string path;
  Huge() : path(dir.filePath(QStringLiteral("huge.fr3")).toStdString()) { util::WriteFileAtomic(path, hugeTemplate()); }
};

Huge& huge() {
  static Huge h;
  return h;
}

std::vector<ObjectRef> everything(const report::Template& t) {
  std::vector<ObjectRef> all;
  for (int b = 0; b < kBands; ++b)
    for (int i = 0; i < kPerBand; ++i) all.push_back({0, b, i});
  (void)t;
  return all;
}

void Open(benchmark::State& state) {
  for (auto _ : state) {
    auto doc = Document::open(huge().path);
    benchmark::DoNotOptimize(doc->tmpl().pages[0].bands.size());
  }
}
BENCHMARK(Open)->Unit(benchmark::kMillisecond);

void MoveOneWithUndo(benchmark::State& state) {
  auto doc = Document::open(huge().path);
  const ObjectRef one{0, 12, 100};
  for (auto _ : state) {
    doc->execute(moveObjects(doc->tmpl(), {one}, 3.7795, 0));
    doc->undo();
  }
}
BENCHMARK(MoveOneWithUndo)->Unit(benchmark::kMillisecond);

void MoveAllWithUndo(benchmark::State& state) {
  auto doc = Document::open(huge().path);
  const auto all = everything(doc->tmpl());
  for (auto _ : state) {
    doc->execute(moveObjects(doc->tmpl(), all, 3.7795, 0));
    doc->undo();
  }
}
BENCHMARK(MoveAllWithUndo)->Unit(benchmark::kMillisecond);

void Check(benchmark::State& state) {
  auto doc = Document::open(huge().path);
  const DataCatalog none = DataCatalog::build(doc->tmpl(), nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(checkReport(doc->tmpl(), none).size());
}
BENCHMARK(Check)->Unit(benchmark::kMillisecond);

// The whole page in view: every object drawn. The first pass makes the fragments, the next
// ones reuse them; a move makes one again.
void PaintWholePage(benchmark::State& state) {
  auto doc = Document::open(huge().path);
  DesignCanvas canvas(*doc);
  canvas.resize(1200, 1000);
  canvas.setZoom(0.1);
  const bool warm = state.range(0) != 0;
  if (warm) (void)canvas.viewport()->grab();
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      DesignCanvas fresh(*doc);
      fresh.resize(1200, 1000);
      fresh.setZoom(0.1);
      state.ResumeTiming();
      (void)fresh.viewport()->grab();
    } else {
      doc->execute(moveObjects(doc->tmpl(), {ObjectRef{0, 3, 7}}, 1, 0));
      canvas.documentChanged();
      (void)canvas.viewport()->grab();
      doc->undo();
    }
  }
  state.SetLabel(warm ? "after a move" : "first paint");
}
BENCHMARK(PaintWholePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// From the file to the window on screen: the document read, the window with its inspector,
// data tree and canvas built, shown, and painted once.
void OpenWindow(benchmark::State& state) {
  for (auto _ : state) {
    auto window = std::make_unique<DesignerWindow>(Document::open(huge().path), DesignerOptions{});
    window->resize(1280, 900);
    window->show();
    benchmark::DoNotOptimize(window->grab().width());
    state.PauseTiming();
    window.reset();  // closing is not part of opening
    state.ResumeTiming();
  }
}
BENCHMARK(OpenWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace ventor::designer

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
