// How fast the engine turns data into memo texts: the expressions of an invoice line,
// compiled once and evaluated per record, as the fill engine does.
#include <benchmark/benchmark.h>

#include "report/data/memory_dataset.h"
#include "report/expr/expr.h"
#include "util/formats.h"

namespace ventor::report {
namespace {

constexpr int kRows = 10000;

struct Invoice {
  MemoryDataProvider data;
  MemoryDataSet* items;
  Invoice() {
    items = &data.add("POLOZKY", {{"Text", FieldKind::String},
                                  {"Mnozstvi", FieldKind::Float},
                                  {"Cena", FieldKind::Currency},
                                  {"Datum", FieldKind::Date}});
    for (int i = 0; i < kRows; ++i)
      items->addRow({std::string("Položka číslo ") + std::to_string(i), 1.5 + i % 7, Currency{12345000 + i * 100},
                     Date{45000 + i % 365}});
  }
};

struct Memo {
  MemoProps props;
  CompiledText text;
};

// The memos of one invoice line: text, quantity, price, line total, a date and a condition.
std::vector<Memo> Compile(ExprProgram& program) {
  auto memo = [&](const char* text, const char* format) {
    Memo m;
    m.props.text = text;
    if (*format) m.props.displayFormat = {FormatKind::Numeric, format, "", ""};
    m.text = program.compileMemo(m.props);
    return m;
  };
  return {memo("[POLOZKY.\"Text\"]", ""),
          memo("[POLOZKY.\"Mnozstvi\"]", "%2.2n"),
          memo("[POLOZKY.\"Cena\"]", "%2.2m"),
          memo("[<POLOZKY.\"Mnozstvi\"> * <POLOZKY.\"Cena\">]", "#,##0.00"),
          memo("Dodáno [FormatDateTime('dd.mm.yyyy', <POLOZKY.\"Datum\">)]", ""),
          memo("[IIF(<POLOZKY.\"Cena\"> > 1300, 'drahé', 'levné') + ' ' + Copy(<POLOZKY.\"Text\">, 1, 8)]", "")};
}

void BM_RenderInvoiceLines(benchmark::State& state) {
  Invoice inv;
  ExprProgram program;
  const std::vector<Memo> memos = Compile(program);
  DataEvalContext ctx(inv.data, Locale::fromSettings(util::CzechFormats()));
  size_t bytes = 0;
  for (auto _ : state) {
    for (inv.items->first(); !inv.items->eof(); inv.items->next())
      for (const Memo& m : memos) bytes += program.render(m.text, &m.props, ctx).size();
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kRows * static_cast<int64_t>(memos.size()));
  state.SetLabel("memos");
}
BENCHMARK(BM_RenderInvoiceLines)->Unit(benchmark::kMillisecond);

void BM_EvaluateCondition(benchmark::State& state) {
  Invoice inv;
  ExprProgram program;
  const ExprId cond = program.compile("(<POLOZKY.\"Cena\"> > 1300) and (<POLOZKY.\"Mnozstvi\"> * 2 < 10) or (<Line> mod 2 = 0)");
  DataEvalContext ctx(inv.data, Locale::fromSettings(util::CzechFormats()));
  ctx.setSystemVariable(SystemVariable::Line, int64_t{3});
  int64_t hits = 0;
  for (auto _ : state) {
    for (inv.items->first(); !inv.items->eof(); inv.items->next()) hits += program.test(cond, ctx);
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_EvaluateCondition)->Unit(benchmark::kMillisecond);

// Numbers through a memo's display format, as the item columns of an invoice show them:
// quantities (Float) and prices (Currency) with "%2.2n".
void BM_FormatDisplayNumbers(benchmark::State& state) {
  const DisplayFormat format{FormatKind::Numeric, "%2.2n", "", ""};
  const Locale loc;
  std::vector<Value> values;
  for (int i = 0; i < 1000; ++i) {
    values.emplace_back(0.25 * i + 1.0 / (1 + i % 7));
    values.emplace_back(Currency{12345000 + int64_t{i} * 987654});
  }
  size_t bytes = 0;
  for (auto _ : state)
    for (const Value& v : values) bytes += formatDisplay(v, format, false, loc).size();
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_FormatDisplayNumbers);

void BM_CompileMemoText(benchmark::State& state) {
  for (auto _ : state) {
    ExprProgram program;
    for (int i = 0; i < 100; ++i)
      benchmark::DoNotOptimize(program.compileText(
          "Celkem [SUM(<POLOZKY.\"Mnozstvi\"> * <POLOZKY.\"Cena\">, DetailData1)] Kč, [FormatFloat('#,##0.00', <X>)]"));
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_CompileMemoText);

}  // namespace
}  // namespace ventor::report

BENCHMARK_MAIN();
