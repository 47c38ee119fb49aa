// The data area load of a generated invoice package, and reading its detail rows back through
// the report datasets.
//
//   build/bench/ventor_bench_data_area --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "package/dm_FF.h"
#include "package/dm_FF_database.h"
#include "package/globals.h"
#include "package/loader.h"
#include "package_gen.h"
#include "resources/presenter.h"
#include "util/text_file.h"

namespace {

using namespace ventor;

// Resident memory of the process in bytes.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0;
}

// A package in memory as the loader holds it, with its structure blocks.
struct Package {
  std::optional<util::TextLines> text;
  package::PackageScan scan;
  int64_t rows = 0;
  const std::vector<std::string_view>& lines() const { return text->lines(); }
};

const Package& GetPackage(int invoices, int items) {
  static std::map<std::pair<int, int>, Package> cache;
  auto [it, fresh] = cache.try_emplace({invoices, items});
  Package& p = it->second;
  if (!fresh) return p;
  p.text.emplace(bench::GeneratePackage({invoices, items, 1, {}}));
  p.scan = package::ScanPackage(p.lines());
  p.rows = static_cast<int64_t>(invoices) * (1 + items);
  return p;
}

struct Workspace {
  Workspace() {
    char tmpl[] = "/tmp/ventor-bench-XXXXXX";
    dir = std::string(mkdtemp(tmpl)) + "/";
    package::Globals().tempPackageDir = dir;
    resources::SetProgressPresenter(&progress);
    database.RestartDatabase();
  }
  ~Workspace() {
    package::Globals().selTables.clear();
    pool.ResetDatasets();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    resources::SetProgressPresenter(nullptr);
  }
  void createTables(const Package& p) {
    package::Globals().selTables.clear();
    pool.ResetDatasets();
    for (const package::StructureBlock& b : p.scan.blocks) pool.AddPackageTable(b.lines, b.name);
    pool.LinkMasterDetail("HLAVICKA", "POLOZKY", "IDH", "ID");
  }
  std::string dir;
  resources::NoProgress progress;
  package::TdmFFdatabase database;
  package::TdmFF pool{database};
};

void BM_LoadDataArea(benchmark::State& state) {
  const Package& p = GetPackage(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Workspace w;
  double growth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.createTables(p);
    const double before = ResidentBytes();
    state.ResumeTiming();
    w.pool.LoadDataArea(p.lines(), w.dir);
    state.PauseTiming();
    growth = std::max(growth, ResidentBytes() - before);
    if (!package::Globals().LoadErrors.empty()) state.SkipWithError("the generated package produced load errors");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * p.rows);
  state.counters["rows"] = static_cast<double>(p.rows);
  state.counters["lines"] = static_cast<double>(p.lines().size());
  state.counters["rss_growth_MiB"] = growth / 1048576.0;
}

void BM_ReadDetails(benchmark::State& state) {
  const Package& p = GetPackage(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Workspace w;
  w.createTables(p);
  w.pool.LoadDataArea(p.lines(), w.dir);
  w.pool.OpenDatasets(true);
  report::DataSet* master = w.pool.find("HLAVICKA");
  report::DataSet* detail = w.pool.find("POLOZKY");
  if (!master || !detail) {
    state.SkipWithError("datasets missing");
    return;
  }
  int64_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    for (master->first(); !master->eof(); master->next()) {
      for (int f = 0; f < static_cast<int>(master->fields().size()); ++f) benchmark::DoNotOptimize(master->value(f));
      for (detail->first(); !detail->eof(); detail->next()) {
        for (int f = 0; f < static_cast<int>(detail->fields().size()); ++f) benchmark::DoNotOptimize(detail->value(f));
        ++rows;
      }
    }
  }
  if (rows != static_cast<int64_t>(state.range(0)) * state.range(1)) state.SkipWithError("detail rows missing");
  state.SetItemsProcessed(state.iterations() * rows);
  state.counters["detail_rows"] = static_cast<double>(rows);
}

}  // namespace

BENCHMARK(BM_LoadDataArea)->Args({5000, 20})->Args({1000, 20})->Args({20000, 20})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadDetails)->Args({5000, 20})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
