// Templates of any bytes filled with a small generated dataset: every dataset the template
// names gets the fields its expressions use, of varied kinds, and a few rows. The fill must
// end (a runaway is cut after some hundred pages and caught by the run's timeout before
// that), and never throw for the template's or the data's faults.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "report/data/memory_dataset.h"
#include "report/expr/template_expressions.h"
#include "report/fill/fill.h"
#include "report/fr3/fr3.h"
#include "util/U_String.h"

using namespace ventor;
using namespace ventor::report;

namespace {

class CountingSink : public PageSink {
 public:
  void begin(const ReportInfo&) override {}
  void addPage(std::shared_ptr<const PreparedPage> page) override {
    auto resolved = std::make_shared<PreparedPage>(*page);
    resolved->resolveDeferred(9999);
    ++pages;
  }
  void finish(int totalPages) override { FUZZ_CHECK(totalPages == pages); }
  void abort() override { pages = 0; }
  int pages = 0;
};

Value Sample(FieldKind kind, int row) {
  switch (kind) {
    case FieldKind::Integer: return int64_t{row * 1000 - 1};
    case FieldKind::Float: return row * 1.25 - 0.5;
    case FieldKind::Currency: return Currency{row * 150000};
    case FieldKind::Date: return Date{45366 + row};
    case FieldKind::Boolean: return row % 2 == 0;
    case FieldKind::Memo: return std::string("řádek ") + std::to_string(row) + "\r\n" + std::string(static_cast<size_t>(row) * 40, 'x');
    default: return row == 1 ? Value{} : Value{"Hodnota " + std::to_string(row)};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Template tmpl;
  try {
    tmpl = readTemplate(fuzz::AsText(data, size));
  } catch (const TemplateError&) {
    return 0;
  }
  // The fields each dataset is asked for, and every dataset the template names.
  std::map<std::string, std::set<std::string>, bool (*)(const std::string&, const std::string&)> fields(
      [](const std::string& a, const std::string& b) { return util::UpperCaseAscii(a) < util::UpperCaseAscii(b); });
  const TemplateExpressions compiled = compileTemplate(tmpl);
  for (const FieldSymbol& f : compiled.program.fields()) fields[f.dataSet].insert(f.field);
  for (const DataSetRef& d : tmpl.datasets) fields[d.dataSetName.empty() ? d.dataSet : d.dataSetName];
  for (const ReportPage& p : tmpl.pages) {
    fields[tmpl.dataSetAlias(p.dataSet, p.dataSetName)];
    for (const Band& b : p.bands) fields[tmpl.dataSetAlias(b.dataSet, b.dataSetName)];
  }
  static constexpr FieldKind kKinds[] = {FieldKind::String, FieldKind::Integer, FieldKind::Float, FieldKind::Currency,
                                         FieldKind::Date,   FieldKind::Boolean, FieldKind::Memo};
  const int rows = static_cast<int>(size % 4);
  MemoryDataProvider provider;
  for (const auto& [name, names] : fields) {
    if (name.empty()) continue;
    std::vector<FieldDef> defs;
    size_t k = 0;
    for (const std::string& f : names) defs.push_back({f, kKinds[k++ % std::size(kKinds)], 20, 2});
    if (defs.empty()) defs.push_back({"ID", FieldKind::Integer});
    MemoryDataSet& ds = provider.add(name, defs);
    for (int r = 0; r < rows; ++r) {
      std::vector<Value> row;
      for (const FieldDef& d : defs) row.push_back(Sample(d.kind, r));
      ds.addRow(std::move(row));
    }
  }

  FillOptions options;
  options.runDateTime = int64_t{45366} * 86400000;
  options.progress = [](int pages) { return pages < 300; };
  options.scriptSteps = 100000;  // a script's loop ends in milliseconds, not at the default budget
  CountingSink sink;
  const FillResult result = fillReport(tmpl, provider, options, sink);
  FUZZ_CHECK(result.cancelled || result.totalPages == sink.pages);
  return 0;
}
