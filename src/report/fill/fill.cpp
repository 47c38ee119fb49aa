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

bool autoWidthShowsPageCount(const Template& tmpl, const TemplateExpressions& ex) {
  const ExprProgram& program = ex.program;
  auto check = [&](const std::vector<View>& views, const std::vector<ViewExpressions>& exprs) {
    for (size_t i = 0; i < views.size() && i < exprs.size(); ++i) {
      const MemoProps* memo = views[i].memo();
      if (!memo || !memo->autoWidth) continue;
      for (const TextPart& part : exprs[i].text.parts)
        if (part.expression >= 0 && namesTotalPages(program.source(part.expression), true)) return true;
    }
    return false;
  };
  for (size_t p = 0; p < tmpl.pages.size() && p < ex.pages.size(); ++p) {
    const ReportPage& page = tmpl.pages[p];
    const PageExpressions& pe = ex.pages[p];
    if (check(page.objects, pe.objects)) return true;
    for (size_t b = 0; b < page.bands.size() && b < pe.bands.size(); ++b)
      if (check(page.bands[b].objects, pe.bands[b].objects)) return true;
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
  void abort() override {}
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
  // [TotalPages] is known in a second pass: the first one only counts the pages. So is the
  // width of a text that fits its width to a page count it shows.
  if (tmpl.engineOptions.doublePass || options.doublePass || fill::anyNamesTotalPages(ex, false) ||
      fill::autoWidthShowsPageCount(tmpl, ex) || scriptNamesTotalPages) {
    fill::CountingSink counter;
    if (run) {
      run->doublePass = true;
      run->finalPass = false;
    }
    fill::Engine pass1(tmpl, ex, hostVars, data, opts, counter, pictures, nullptr, run);
    FillResult r1;
    try {
      r1 = pass1.run();
    } catch (...) {
      sink.abort();
      throw;
    }
    if (r1.cancelled) {
      sink.abort();
      return r1;
    }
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
