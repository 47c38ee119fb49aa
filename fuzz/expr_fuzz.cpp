// Expressions and memo texts come from templates: any text must compile and evaluate.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "report/expr.h"
#include "report/memory_dataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ventor::report;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static MemoryDataProvider provider = [] {
    MemoryDataProvider p;
    MemoryDataSet& ds = p.add("DS", {{"A", FieldKind::Integer}, {"B", FieldKind::String}, {"C", FieldKind::Currency}});
    ds.addRow({int64_t{7}, std::string("x"), Currency{15000}});
    return p;
  }();
  ExprProgram program;
  DataEvalContext ctx(provider, Locale::FromSettings(ventor::util::CzechFormats()));
  program.evaluate(program.compile(text), ctx);
  MemoProps memo;
  program.render(program.compileText(text), &memo, ctx);
  return 0;
}
