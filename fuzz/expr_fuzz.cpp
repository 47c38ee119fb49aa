// Template expressions of any bytes, compiled and evaluated over a small dataset: compiling
// never fails (a fault becomes a marker), evaluating never throws, and the texts that hold
// expressions in brackets render.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "report/data/memory_dataset.h"
#include "report/expr/eval_context.h"
#include "report/expr/expr.h"

using namespace ventor;
using namespace ventor::report;

namespace {

MemoryDataProvider& Data() {
  static MemoryDataProvider* provider = [] {
    auto* p = new MemoryDataProvider;
    MemoryDataSet& d = p->add("D", {{"S", FieldKind::String, 40, 0},
                                    {"I", FieldKind::Integer, 0, 0},
                                    {"F", FieldKind::Float, 0, 2},
                                    {"C", FieldKind::Currency, 0, 2},
                                    {"Dt", FieldKind::Date, 0, 0},
                                    {"B", FieldKind::Boolean, 0, 0},
                                    {"M", FieldKind::Memo, 0, 0}});
    d.addRow({std::string("Faktura č. 1"), int64_t{42}, 1.5, Currency{12345}, Date{45366}, true,
              std::string("řádek\r\nřádek")});
    d.addRow({std::string(""), int64_t{-2147483648LL}, -0.0, Currency{INT64_MIN}, Date{-693593}, false, Value{}});
    d.addRow({Value{}, Value{}, 1e308, Currency{INT64_MAX}, Date{2958465}, Value{}, std::string(300, 'x')});
    return p;
  }();
  return *provider;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string expression = in.ConsumeRandomLengthString(1024);
  const std::string hostValue = in.ConsumeRandomLengthString(64);
  const int64_t page = in.ConsumeIntegral<int64_t>();
  const std::string text = in.ConsumeRemainingBytesAsString();

  ExprProgram program;
  const ExprId id = program.compile(expression, {"MasterData1", "Memo1", "MasterData1"});
  const CompiledText compiled = program.compileText(text);
  MemoProps memo;
  MemoryDataProvider& provider = Data();
  DataEvalContext ctx(provider);
  ctx.setSystemVariable(SystemVariable::Page, page);
  ctx.setSystemVariable(SystemVariable::Line, int64_t{1});
  ctx.setSystemVariable(SystemVariable::Date, Date{45366});
  ctx.setVariable("Var", hostValue);
  for (size_t a = 0; a < program.aggregates().size(); ++a) ctx.setAggregate(static_cast<int>(a), page);
  DataSet* d = provider.find("D");
  for (d->first(); !d->eof(); d->next()) {
    (void)program.evaluate(id, ctx);
    (void)program.test(id, ctx);
    (void)program.render(compiled, nullptr, ctx);
    (void)program.render(compiled, &memo, ctx);
  }
  return 0;
}
