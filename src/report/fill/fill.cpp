// The fill's entry: one pass, or two when [TotalPages] must be known while filling.
#include "report/fill/fill.h"

#include "report/fill/engine.h"
#include "util/U_String.h"
#include "util/datetime.h"

namespace ventor::report {

namespace fill {

bool namesTotalPages(const std::string& source, bool macro) {
  static const std::string kName = "totalpages";
  auto identifierChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (size_t i = 0; i + kName.size() <= source.size(); ++i) {
    if (!util::SameTextAscii(std::string_view(source).substr(i, kName.size()), kName)) continue;
    const size_t end = i + kName.size();
    if (i > 0 && identifierChar(source[i - 1])) continue;
    const bool hash = end < source.size() && source[end] == '#';
    if (hash == macro && (hash || end == source.size() || !identifierChar(source[end]))) return true;
  }
  return false;
}

bool anyNamesTotalPages(const TemplateExpressions& ex, bool macro) {
  const ExprProgram& program = ex.program;
  auto check = [&](ExprId id) { return id >= 0 && namesTotalPages(program.source(id), macro); };
  auto checkView = [&](const ViewExpressions& v) {
    for (const TextPart& part : v.text.parts)
      if (check(part.expression)) return true;
    if (check(v.value)) return true;
    for (ExprId h : v.highlights)
      if (check(h)) return true;
    return false;
  };
  for (const VariableSymbol& v : program.variables())
    if (check(v.expression)) return true;
  for (const AggregateSymbol& a : program.aggregates())
    if (check(a.argument)) return true;
  for (const PageExpressions& p : ex.pages) {
    if (check(p.outline)) return true;
    for (const ViewExpressions& v : p.objects)
      if (checkView(v)) return true;
    for (const BandExpressions& b : p.bands) {
      if (check(b.condition) || check(b.filter) || check(b.outline)) return true;
      for (const ViewExpressions& v : b.objects)
        if (checkView(v)) return true;
    }
  }
  return false;
}

namespace {

// Takes pages and forgets them; the first of two passes only counts.
class CountingSink : public PageSink {
 public:
  void begin(const ReportInfo&) override {}
  void addPage(std::shared_ptr<const PreparedPage>) override {}
  void finish(int) override {}
};

}  // namespace
}  // namespace fill

FillResult fillReport(const Template& tmpl, DataSetProvider& data, const FillOptions& options, PageSink& sink) {
  // The script first: the template's expressions may call its functions.
  script::Script script(tmpl);
  TemplateExpressions ex = compileTemplate(tmpl, script.functionNames());
  fill::HostVariables hostVars;
  for (const auto& [name, expression] : options.variables)
    hostVars.values.emplace_back(name, ex.program.compile(expression, {"", name, ""}));
  std::optional<fill::ScriptRun> scriptRun;
  bool scriptNamesTotalPages = false;
  if (!script.empty()) {
    script.link(ex.program, [&](std::string_view name) {
      for (const auto& [n, e] : options.variables)
        if (util::SameTextAscii(n, name)) return true;
      return false;
    });
    if (options.scriptSteps > 0) script.setStepBudget(options.scriptSteps);
    scriptRun.emplace(script);
    scriptNamesTotalPages = script.asksTotalPages();
    for (ExprId e : script.expressions()) scriptNamesTotalPages |= fill::namesTotalPages(ex.program.source(e), false);
  }
  fill::ScriptRun* run = scriptRun ? &*scriptRun : nullptr;
  auto pictures = std::make_shared<PictureStore>();
  FillOptions opts = options;
  if (!opts.runDateTime) opts.runDateTime = util::Now();
  // [TotalPages] is known in a second pass: the first one only counts the pages.
  if (tmpl.engineOptions.doublePass || options.doublePass || fill::anyNamesTotalPages(ex, false) || scriptNamesTotalPages) {
    fill::CountingSink counter;
    FillOptions first = opts;
    first.progress = nullptr;
    if (run) {
      run->doublePass = true;
      run->finalPass = false;
    }
    fill::Engine pass1(tmpl, ex, hostVars, data, first, counter, pictures, nullptr, run);
    const FillResult r1 = pass1.run();
    std::vector<int> totals = pass1.segmentTotals();
    if (totals.empty()) totals.push_back(r1.totalPages);
    if (run) run->finalPass = true;
    fill::Engine pass2(tmpl, ex, hostVars, data, opts, sink, pictures, &totals, run);
    return pass2.run();
  }
  fill::Engine engine(tmpl, ex, hostVars, data, opts, sink, pictures, nullptr, run);
  return engine.run();
}

}  // namespace ventor::report
