// The text functions on package-sized values: a megabyte text with an occurrence every few
// bytes, where a replacement that searched the whole text again after each step would take
// hours.
//
//   build/bench/ventor_bench_text
#include <benchmark/benchmark.h>

#include <string>

#include "util/U_String.h"

namespace {

using namespace ventor;

std::string Text(size_t bytes, const std::string& unit) {
  std::string t;
  t.reserve(bytes + unit.size());
  while (t.size() < bytes) t += unit;
  return t;
}

void BM_ReplaceAll(benchmark::State& state) {
  const std::string text = Text(static_cast<size_t>(state.range(0)), "abc%1 ");
  for (auto _ : state) {
    std::string t = text;
    util::ReplaceAll(t, "%1", "value");
    benchmark::DoNotOptimize(t);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReplaceAll)->Arg(1 << 16)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void BM_ReplaceAllText(benchmark::State& state) {
  const std::string text = Text(static_cast<size_t>(state.range(0)), "x.exe ");
  for (auto _ : state) {
    std::string t = text;
    util::ReplaceAllText(t, ".EXE", "");
    benchmark::DoNotOptimize(t);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReplaceAllText)->Arg(1 << 16)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
