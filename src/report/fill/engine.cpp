#include "report/fill/engine.h"

#include <algorithm>

#include "report/fill/picture_files.h"
#include "util/U_String.h"
#include "util/datetime.h"

namespace ventor::report::fill {

namespace {

// Page numbers that restart show their own page counts when some text shows the count.
bool segmentedNumbering(const Template& tmpl, const TemplateExpressions& ex) {
  bool restarts = false;
  for (const ReportPage& p : tmpl.pages) {
    if (p.resetPageNumbers) restarts = true;
    for (const Band& b : p.bands)
      if (b.type == BandType::GroupHeader && b.resetPageNumbers) restarts = true;
  }
  return restarts && anyNamesTotalPages(ex, true);
}

}  // namespace

Engine::Engine(const Template& tmpl, TemplateExpressions& ex, const HostVariables& hostVars, DataSetProvider& data,
               const FillOptions& options, PageSink& sink, std::shared_ptr<PictureStore> pictures,
               const std::vector<int>* passTotals, ScriptRun* script)
    : DataEvalContext(data, options.locale),
      t_(tmpl),
      ex_(ex),
      hostVars_(hostVars),
      data_(data),
      opt_(options),
      pictures_(std::move(pictures)),
      passTotals_(passTotals),
      paginator_(sink, options.progress, segmentedNumbering(tmpl, ex), options.maxPages),
      script_(script) {}

// ---------------------------------------------------------------------------------------------
// Expressions

void Engine::render(const CompiledText& text, const MemoProps* memo, std::string& out, Value* self) {
  out = ex_.program.render(text, memo, *this, self);
}

bool Engine::test(ExprId expression, const Value* self) {
  const Value* saved = self_;
  self_ = self;
  const bool r = ex_.program.test(expression, *this);
  self_ = saved;
  return r;
}

Value Engine::evaluate(ExprId expression) {
  if (expression < 0) return {};
  return ex_.program.evaluate(expression, *this);
}

Value Engine::systemVariable(SystemVariable v) {
  switch (v) {
    case SystemVariable::Page:
    case SystemVariable::PageMacro: return Value(int64_t{paginator_.pageNo()});
    case SystemVariable::TotalPages:
      if (const auto total = knownTotalPages()) return Value(int64_t{*total});
      [[fallthrough]];
    case SystemVariable::TotalPagesMacro: return Value(std::string(kTotalPagesMarkUtf8));
    case SystemVariable::Line:
    case SystemVariable::LineMacro: {
      if (currentNodes_.empty() || !out_.cp) return Value(int64_t{0});
      const DataNode& n = out_.cp->nodes[static_cast<size_t>(currentNodes_.back())];
      return Value(v == SystemVariable::Line ? n.line : n.lineAll);
    }
    case SystemVariable::Date: return Value(Date{static_cast<int32_t>(runDateTime_ / util::kMsPerDay)});
    case SystemVariable::Time: return Value(Time{static_cast<int32_t>(runDateTime_ % util::kMsPerDay)});
    case SystemVariable::Now: return Value(DateTime{runDateTime_});
    case SystemVariable::CopyName: return Value(std::string());
    case SystemVariable::SelfValue: return self_ ? *self_ : Value();
  }
  return {};
}

std::optional<int> Engine::knownTotalPages() const {
  if (!passTotals_ || passTotals_->empty()) return std::nullopt;
  const size_t segment = std::min(paginator_.segmentTotals().size(), passTotals_->size() - 1);
  return (*passTotals_)[segment];
}

std::string Engine::pageCountForMeasuring() const {
  const auto total = knownTotalPages();
  return total ? std::to_string(*total) : std::string("888");
}

Value Engine::aggregate(int id, const AggregateSymbol&) {
  if (id < 0 || static_cast<size_t>(id) >= totals_.size()) return {};
  return totals_.value(id);
}

std::optional<Value> Engine::variable(int id, const VariableSymbol& symbol) {
  if (id < 0) return std::nullopt;
  if (script_) {
    // What the script set, its variables and functions.
    ++scriptCalls_;
    struct Leave {
      int& calls;
      ~Leave() { --calls; }
    } leave{scriptCalls_};
    if (auto v = script_->script.variable(symbol.name, symbol.declared)) return v;
  }
  if (static_cast<size_t>(id) >= hostOf_.size()) hostOf_.resize(static_cast<size_t>(id) + 1, -2);
  int& host = hostOf_[static_cast<size_t>(id)];
  if (host == -2) {
    host = -1;
    for (size_t i = 0; i < hostVars_.values.size(); ++i)
      if (util::SameTextAscii(hostVars_.values[i].first, symbol.name)) host = static_cast<int>(i);
  }
  if (host < 0) return std::nullopt;
  // The host's values are evaluated as expressions of their own, so the program cannot see
  // a chain that passes through them: it is followed here.
  if (std::find(hostChain_.begin(), hostChain_.end(), id) != hostChain_.end())
    throw EvalError(variableCycleText(symbol.name));
  if (hostChain_.size() >= static_cast<size_t>(ExprProgram::kMaxVariableDepth)) throw EvalError(variablesTooDeepText(symbol.name));
  hostChain_.push_back(id);
  struct Leave {
    std::vector<int>& chain;
    ~Leave() { chain.pop_back(); }
  } leave{hostChain_};
  return ex_.program.evaluate(hostVars_.values[static_cast<size_t>(host)].second, *this);
}

void Engine::reportError(int expressionId, const std::string& message) {
  if (expressionId >= 0 && !failedExpressions_.insert(expressionId).second) return;
  warn(message);
}

void Engine::warn(const std::string& text) {
  if (warned_.insert(text).second) warnings_.push_back(text);
}

std::string Engine::pictureFile(const std::string& link) {
  return readPictureFile(opt_.pictureFolder, link, [this](const std::string& text) { warn(text); });
}

// ---------------------------------------------------------------------------------------------
// Compiling

int64_t Engine::clampCount(int64_t value, int64_t max, const std::string& what) {
  if (value <= max) return value;
  warn(what + " " + std::to_string(value) + " je víc, než sestava může použít; platí " + std::to_string(max) + ".");
  return max;
}

void Engine::compile() {
  for (size_t i = 0; i < t_.pages.size(); ++i) {
    auto cp = std::make_unique<CPage>();
    cp->page = &t_.pages[i];
    cp->expr = &ex_.pages[i];
    pages_.push_back(std::move(cp));
  }
  for (auto& cp : pages_) compilePage(*cp);
  compileAggregates();
  if (script_) compileScript();
}

void Engine::compilePage(CPage& cp) {
  const ReportPage& p = *cp.page;
  cp.structure = deriveBandStructure(p);
  CompileInput in;
  in.tmpl = &t_;
  in.host = this;
  in.pageIndex = [this](const std::string& name) {
    for (size_t i = 0; i < t_.pages.size(); ++i)
      if (util::SameTextAscii(t_.pages[i].name, name)) return static_cast<int>(i);
    return -1;
  };
  cp.bands.resize(p.bands.size());
  cp.resets.resize(p.bands.size());
  for (size_t i = 0; i < p.bands.size(); ++i) {
    compileBand(p.bands[i], cp.expr->bands[i], in, cp.bands[i]);
    cp.bands[i].columns = static_cast<int>(clampCount(p.bands[i].columns, kMaxColumns, "Počet sloupců pásu " + p.bands[i].name));
    if (p.bands[i].vertical) warn("Svislé pásy se netisknou (pás " + p.bands[i].name + ").");
  }
  compileObjects(p.objects, cp.expr->objects, in, cp.objects);

  auto dataSetOf = [&](const std::string& component, const std::string& name, bool& missing) -> DataSet* {
    const std::string alias = t_.dataSetAlias(component, name);
    if (alias.empty()) return nullptr;
    DataSet* ds = data_.find(alias);
    if (!ds) {
      missing = true;
      warn("Datová sada „" + alias + "“ není k dispozici, její pásy se netisknou.");
    }
    return ds;
  };
  cp.ds = dataSetOf(p.dataSet, p.dataSetName, cp.missing);
  cp.nodeOfBand.assign(p.bands.size(), -1);
  for (const DataBandNode& dn : cp.structure.dataBands) {
    DataNode n;
    const Band& b = p.bands[static_cast<size_t>(dn.band)];
    cp.nodeOfBand[static_cast<size_t>(dn.band)] = static_cast<int>(cp.nodes.size());
    n.band = dn.band;
    n.ds = dataSetOf(b.dataSet, b.dataSetName, n.missing);
    n.filter = cp.expr->bands[static_cast<size_t>(dn.band)].filter;
    n.rowCount = clampCount(b.rowCount, kMaxRowCount, "Počet řádků (RowCount) pásu " + b.name);
    n.header = dn.header;
    n.footer = dn.footer;
    for (const GroupBands& g : dn.groups) {
      GroupNode gn;
      gn.header = g.header;
      gn.footer = g.footer;
      gn.condition = cp.expr->bands[static_cast<size_t>(g.header)].condition;
      n.groups.push_back(gn);
    }
    n.details = dn.details;
    cp.nodes.push_back(std::move(n));
  }

  cp.originX = p.leftMargin * kPxPerMm;
  cp.originY = p.topMargin * kPxPerMm;
  cp.width = p.printableWidthMm() * kPxPerMm;
  cp.height = p.printableHeightMm() * kPxPerMm;
  const int columns = static_cast<int>(clampCount(std::max(1, p.columns), kMaxColumns, "Počet sloupců stránky " + p.name));
  const double columnWidth = p.columnWidth > 0 ? p.columnWidth : p.printableWidthMm() / columns;
  for (int c = 0; c < columns; ++c) {
    const double mm = static_cast<size_t>(c) < p.columnPositions.size() ? p.columnPositions[static_cast<size_t>(c)]
                                                                         : c * columnWidth;
    cp.columnX.push_back(columns > 1 ? mm * kPxPerMm : 0);
  }
}

// Ties every aggregate call site to the data band whose records it counts and to the band
// whose printing resets it.
void Engine::compileAggregates() {
  const auto& symbols = ex_.program.aggregates();
  auto findBand = [&](const std::string& name, CPage*& page) -> int {
    for (auto& cp : pages_) {
      for (size_t i = 0; i < cp->page->bands.size(); ++i) {
        if (util::SameTextAscii(cp->page->bands[i].name, name)) {
          page = cp.get();
          return static_cast<int>(i);
        }
      }
    }
    return -1;
  };
  for (size_t id = 0; id < symbols.size(); ++id) {
    const AggregateSymbol& sym = symbols[id];
    CPage* dataPage = nullptr;
    const int dataBand = sym.band.empty() ? -1 : findBand(sym.band, dataPage);
    const int node = dataBand >= 0 ? dataPage->nodeOfBand[static_cast<size_t>(dataBand)] : -1;
    if (node < 0) {
      warn("Agregace " + sym.text + ": " + (sym.band.empty() ? std::string("není uveden datový pás") : "datový pás " + sym.band + " neexistuje") + ".");
    } else {
      dataPage->nodes[static_cast<size_t>(node)].watchers.push_back(static_cast<int>(id));
    }
    CPage* sitePage = nullptr;
    const int siteBand = sym.siteBand.empty() ? -1 : findBand(sym.siteBand, sitePage);
    TotalsLedger::Scope scope = TotalsLedger::Scope::Never;
    if (siteBand >= 0) {
      const BandType type = sitePage->page->bands[static_cast<size_t>(siteBand)].type;
      scope = type == BandType::PageFooter     ? TotalsLedger::Scope::Page
              : type == BandType::ColumnFooter ? TotalsLedger::Scope::Column
                                               : TotalsLedger::Scope::Band;
    }
    totals_.addSite(sym.function, sym.argument, sym.flags, scope);
    if (scope == TotalsLedger::Scope::Band && !totals_.running(static_cast<int>(id)))
      sitePage->resets[static_cast<size_t>(siteBand)].push_back(static_cast<int>(id));
  }
}

// ---------------------------------------------------------------------------------------------
// The run

FillResult Engine::run() {
  runDateTime_ = opt_.runDateTime ? *opt_.runDateTime : util::Now();
  if (script_)
    for (const std::string& p : script_->script.problems()) warn(p);
  if (t_.dotMatrix) warn("Šablona je určena pro jehličkové tiskárny; tiskne se jako běžná sestava.");
  for (const Diagnostic& d : ex_.program.diagnostics()) warn(d.message);
  setConvertNulls(t_.engineOptions.convertNulls);
  compile();
  if (script_) {
    script_->script.setHost(this);
    script_->script.start();
  }

  ReportInfo info;
  info.title = t_.reportOptions.name.empty() ? opt_.documentName : t_.reportOptions.name;
  info.pictures = pictures_;
  paginator_.begin(info);
  FillResult result;
  try {
    for (auto& cp : pages_) {
      const ReportPage& p = *cp->page;
      if (!p.visible || t_.isSubreportPage(p.name)) continue;
      runPage(*cp);
    }
    paginator_.handOnRest();
  } catch (const Cancelled&) {
    result.cancelled = true;
  } catch (...) {
    // A fault of the sink or of the data source: what was made so far is no report.
    paginator_.abort();
    throw;
  }
  if (script_) {
    if (script_->finalPass && !result.cancelled) script_->script.stop();
    script_->script.setHost(nullptr);
    for (std::string& w : script_->script.takeWarnings()) script_->warnings.push_back(std::move(w));
    if (script_->finalPass)
      for (const std::string& w : script_->warnings) warn(w);
  }
  result.totalPages = paginator_.pagesOut();
  result.warnings = warnings_;
  if (result.cancelled) {
    paginator_.abort();
    return result;
  }
  if (result.totalPages == 0) {
    warn("Sestava nemá žádnou stránku k tisku.");
    result.warnings = warnings_;
  }
  paginator_.finish();
  return result;
}

void Engine::runPage(CPage& cp) {
  if (cp.missing) return;
  if (!cp.ds) {
    runOnce(cp);
    return;
  }
  cp.ds->first();
  if (cp.ds->eof()) {
    // No records: the page prints once with empty fields, unless it prints only with data.
    if (cp.page->printIfEmpty && t_.engineOptions.printIfEmpty) runOnce(cp);
    return;
  }
  while (!cp.ds->eof()) {
    runOnce(cp);
    cp.ds->next();
  }
}

bool Engine::pageHasData(const CPage& cp) {
  for (int root : cp.structure.roots) {
    const DataNode& n = cp.nodes[static_cast<size_t>(root)];
    if (n.ds) {
      if (n.ds->rowCount() > 0) return true;
    } else if (!n.missing && n.rowCount > 0) {
      return true;
    }
  }
  return cp.structure.roots.empty();
}

// One run of a page template: its title, data and summary, on as many sheets as they need.
void Engine::runOnce(CPage& cp) {
  const ReportPage& p = *cp.page;
  if ((!p.printIfEmpty || !t_.engineOptions.printIfEmpty) && !pageHasData(cp)) return;
  firePage(cp, script::Event::BeforePrint);
  if (p.resetPageNumbers) paginator_.restartOnNextSheet();
  titlePrinted_ = false;
  const bool continuing = p.printOnPreviousPage && paginator_.holding() && !paginator_.restartPending();
  if (continuing) {
    // The previous template's last page takes this one's bands where its own ended.
    out_.cp = &cp;
    out_.owned = paginator_.takeHeld();
    out_.page = out_.owned.get();
    out_.firstPage = true;
    out_.bodyTop = out_.y;
    out_.reprints.clear();
    out_.keeps = KeepStack{};
  } else {
    paginator_.flushHeld();
    out_ = Flow{};
    out_.cp = &cp;
    startPage(true);
  }
  const BandStructure& s = cp.structure;
  outlineLevel_ = 0;
  addOutline(cp.expr->outline, out_.y);
  if (cp.expr->outline >= 0) outlineLevel_ = 1;
  if (s.reportTitle >= 0 && !titlePrinted_) {
    titlePrinted_ = true;
    emit(s.reportTitle);
  }
  for (int root : s.roots) runData(root);
  if (s.reportSummary >= 0) printSummary(cp);
  finishPage(true);
  firePage(cp, script::Event::AfterPrint);
  paginator_.hold(std::move(out_.owned));
  out_.page = nullptr;
}

// The summary spans the page: below the lowest column, at the bottom when it asks for it.
void Engine::printSummary(CPage& cp) {
  const int summary = cp.structure.reportSummary;
  flushBandColumns();
  CompiledBand& cb = cp.bands[static_cast<size_t>(summary)];
  if (cp.columnX.size() > 1) {
    for (double b : out_.columnBottoms) out_.y = std::max(out_.y, b);
    out_.column = 0;
  }
  if (cb.band->printAtBottom) scriptBefore(cb);
  if (!cb.band->printAtBottom || !cb.visible) {
    emit(summary);
    return;
  }
  const double h = layout(cb);
  if (out_.y + h > out_.limit + kEps) newPage(nullptr, totals_.seq());
  const double h2 = layout(cb);
  out_.y = std::max(out_.y, out_.limit - h2);
  place(cb, -1);
  scriptAfter(cb, true);
  resetAfter(summary);
  emitChildren(summary);
}

}  // namespace ventor::report::fill
