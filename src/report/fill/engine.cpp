// The fill engine: walks the report pages and their bands over the data and produces
// prepared pages.
//
// Output goes through `Out`, the flow being filled: a sheet with page breaks, or (for a
// subreport) a fragment without them. A band is laid out, checked against the free space,
// and drawn; when it does not fit, the page (or page column) is finished and a new one
// started, and the band is laid out again there, since page-dependent values may change.
//
// Kept blocks (KeepChild, KeepTogether, KeepHeader, KeepFooter) are not laid out twice: a
// Keep remembers where on the page its output began; when a band inside it does not fit,
// the block's output is cut off the page, the page is finished without it, and the block
// is placed again at the top of the next one.
#include "report/fill/fill.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>

#include "report/expr/eval_context.h"
#include "report/expr/operations.h"
#include "report/fill/fragment.h"
#include "report/fill/objects.h"
#include "report/model/template_bands.h"
#include "report/expr/template_expressions.h"
#include "util/U_String.h"
#include "util/datetime.h"
#include "util/text_file.h"

namespace ventor::report {

namespace fill {
namespace {

constexpr double kPxPerMm = 96.0 / 25.4;
constexpr double kEps = 0.01;
constexpr double kEndless = 1e7;  // px: the free space of a page that grows with its content
constexpr int kMaxSubreportDepth = 8;
constexpr size_t kMaxPictureFile = 64u << 20;

struct Cancelled {};

struct GroupNode {
  int header = -1, footer = -1;  // band indices
  ExprId condition = -1;
  Value last;
  int64_t records = 0;  // records printed in the open group
  int keep = 0;         // id of the KeepTogether block while the group is open
};

struct DataNode {
  int band = -1;
  DataSet* ds = nullptr;
  bool missing = false;  // names a dataset the data source does not have
  ExprId filter = -1;
  int header = -1, footer = -1;
  std::vector<GroupNode> groups;
  std::vector<int> details;
  std::vector<int> watchers;      // aggregate call sites that count this band's records
  int64_t line = 0, lineAll = 0;  // [Line], [Line#]
};

// One aggregate call site (SUM(...) in some memo) and its accumulator.
struct AggregateSite {
  enum class Scope : uint8_t { Band, Page, Column, Never };
  AggregateFunction function = AggregateFunction::Sum;
  ExprId argument = -1;
  int flags = 0;
  Scope scope = Scope::Band;
  Accumulator acc;
  Accumulator base;  // page and column totals: the state where the page (column) began
  bool running() const { return flags & 2; }
};

// A contribution to a page or column total, kept until its page is finished: when the
// output since some point moves to the next page, its contributions move with it.
struct FlowEntry {
  int site = -1;
  Value value;
};

struct CPage {
  const ReportPage* page = nullptr;
  const PageExpressions* expr = nullptr;
  BandStructure structure;
  std::vector<CompiledBand> bands;  // same indices as page->bands
  std::vector<std::vector<int>> resets;  // per band: the aggregate sites it holds (reset after it prints)
  std::vector<int> nodeOfBand;           // per band: its DataNode, -1 when it is no data band
  std::vector<CompiledView> objects;
  std::vector<DataNode> nodes;
  DataSet* ds = nullptr;
  bool missing = false;
  double originX = 0, originY = 0;  // printable area on the sheet, px
  double width = 0, height = 0;     // printable area, px
  std::vector<double> columnX;      // px from the printable area's left edge
  bool inProgress = false;          // filling, as a subreport
};

// A kept block: where its output began (set at its first band) and whether a break inside
// it may move it.
struct Keep {
  int id = 0;
  bool active = true;
  bool placed = false;
  PageMark mark;
  double y = 0;
  int column = 0;
  int64_t pageSerial = 0;
  size_t reprints = 0;  // entries of the reprint list that were open before it
  int32_t band = 0;     // the page's band counter at the mark
  int64_t flowSeq = 0;  // contributions to page totals from here on belong to the block
};

struct Reprint {
  int band = -1;
};

// The flow being filled.
struct Out {
  CPage* cp = nullptr;
  std::shared_ptr<PreparedPage> owned;
  PreparedPage* page = nullptr;
  bool paged = true;
  double y = 0;
  double limit = kEndless;     // bottom of the free space
  double colTop = 0, bodyTop = 0;
  int column = 0;
  bool firstPage = true;       // the first page of the page template's run
  bool footerPlaced = false;
  int32_t nextBand = 0;
  std::vector<double> columnBottoms;
  std::vector<Reprint> reprints;
  std::vector<Keep> keeps;
  // Band columns: the data band whose records are placed side by side, the row's top and height.
  const CompiledBand* bandColumnsOf = nullptr;
  int bandColumn = 0;
  double bandRowTop = 0, bandRowHeight = 0;
};

// True when the expression text names the system variable TotalPages: as the value known
// after a first pass (`macro` false) or as the page-count macro TotalPages# (`macro` true).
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

// True when some expression of the template satisfies the predicate.
template <class Pred>
bool anyExpression(const TemplateExpressions& ex, Pred pred) {
  const ExprProgram& program = ex.program;
  auto check = [&](ExprId id) { return id >= 0 && pred(program.source(id)); };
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

// Values the host sets for report variables: names and their compiled expressions.
struct HostVariables {
  std::vector<std::pair<std::string, ExprId>> values;
};

class Engine : public ObjectHost, private DataEvalContext {
 public:
  Engine(const Template& tmpl, TemplateExpressions& ex, const HostVariables& hostVars, DataSetProvider& data,
         const FillOptions& options, PageSink& sink, std::shared_ptr<PictureStore> pictures,
         const std::vector<int>* passTotals)
      : DataEvalContext(data, options.locale),
        t_(tmpl),
        ex_(ex),
        hostVars_(hostVars),
        data_(data),
        opt_(options),
        sink_(sink),
        pictures_(std::move(pictures)),
        passTotals_(passTotals) {}

  FillResult run();
  const std::vector<int>& segmentTotals() const { return segmentTotals_; }

  // ObjectHost
  const Locale& locale() const override { return DataEvalContext::locale(); }
  void render(const CompiledText& text, const MemoProps* memo, std::string& out, Value* self) override;
  bool test(ExprId expression, const Value* self) override;
  Value evaluate(ExprId expression) override;
  double subreport(int page, double width, PreparedPage& fragment) override;
  PictureStore& pictures() override { return *pictures_; }
  std::string pictureFile(const std::string& link) override;
  void warn(const std::string& text) override;

 private:
  // EvalContext
  Value systemVariable(SystemVariable v) override;
  Value aggregate(int id, const AggregateSymbol& symbol) override;
  std::optional<Value> variable(int id, const VariableSymbol& symbol) override;
  std::string_view currentBand() const override { return band_ ? std::string_view(*band_) : std::string_view(); }
  void reportError(int expressionId, const std::string& message) override;

  // Compiling.
  void compile();
  void compilePage(CPage& cp);
  void compileAggregates();

  // Page templates.
  void runPage(CPage& cp);
  void runOnce(CPage& cp);
  bool pageHasData(const CPage& cp);

  // Pages.
  void startPage(bool first);
  void finishPage(bool last);
  void sendPage();
  void handOn(std::shared_ptr<PreparedPage> page);
  void flushHeld();
  void endSegment();
  void newPage(Keep* moving, int64_t moveSeq);
  void nextColumnOrPage(Keep* moving, int64_t moveSeq);
  void startColumn(size_t reprintCount);
  void finishColumnAt(int64_t moveSeq);
  void finishPageAt(bool last, int64_t moveSeq);
  bool footerOnThisPage(bool last) const;
  double columnX() const;

  // Bands.
  double layout(CompiledBand& cb) {
    band_ = &cb.band->name;
    return layoutBand(cb, *this, epoch_);
  }
  bool emit(int band, int64_t feedSeq = -1);
  void place(CompiledBand& cb, int64_t feedSeq);
  void placeAt(CompiledBand& cb, double x, double y);
  void placeFixed(int band);
  double originX() const { return out_.paged ? out_.cp->originX : 0; }
  double originY() const { return out_.paged ? out_.cp->originY : 0; }
  void emitChildren(int band);
  void flushBandColumns();
  void markKeeps(const PageMark* at = nullptr, int32_t band = 0);
  bool splitHere(CompiledBand& cb, double x);
  int openKeep(bool active = true);
  void closeKeep(int id);
  Keep* findKeep(int id);
  Keep* keepToMove();
  void addOutline(ExprId expression, double y);

  // Data.
  void runData(int node);
  bool rowVisible(DataNode& n);
  bool detailsEmpty(const DataNode& n);
  void openGroups(DataNode& n, size_t from);
  void closeGroups(DataNode& n, size_t from);
  bool sameValue(const Value& a, const Value& b);

  // Aggregates.
  void feed(const DataNode& n, bool visible);
  void resetAfter(int band);
  int64_t flowSeq() const { return flowBase_ + static_cast<int64_t>(flowLog_.size()); }
  void rewindFlow(int64_t moveSeq);
  void restartFlow(AggregateSite::Scope scope, int64_t moveSeq);
  void replayFlow(int64_t moveSeq);

  const Template& t_;
  TemplateExpressions& ex_;
  const HostVariables& hostVars_;
  DataSetProvider& data_;
  const FillOptions& opt_;
  PageSink& sink_;
  std::shared_ptr<PictureStore> pictures_;
  const std::vector<int>* passTotals_;  // page totals per numbering segment, from a first pass

  std::vector<std::unique_ptr<CPage>> pages_;
  std::vector<std::string> warnings_;
  std::set<std::string> warned_;
  std::set<int> failedExpressions_;

  Out out_;
  int subreportDepth_ = 0;
  int pageNo_ = 0;        // [Page]
  int pagesOut_ = 0;      // pages handed on
  int64_t pageSerial_ = 0;
  uint64_t epoch_ = 0;    // changes when repeated values must show again
  bool starting_ = false; // laying out the bands that open a page: no breaks
  bool titlePrinted_ = false;
  bool resetPending_ = false;
  bool segmented_ = false;  // page numbers restart somewhere: pages wait for their segment's total
  std::vector<std::shared_ptr<PreparedPage>> segment_;
  std::vector<int> segmentTotals_;
  std::shared_ptr<PreparedPage> held_;  // finished, kept for a following PrintOnPreviousPage
  PreparedPage scratchTail_;
  PageMark lastSize_;  // how much the last page held
  int nextKeepId_ = 1;
  int64_t runDateTime_ = 0;
  std::vector<int> currentNodes_;
  int outlineLevel_ = 0;         // nesting of outline entries: page, groups, records with details
  const Value* self_ = nullptr;  // [Value] in a highlight condition
  const std::string* band_ = nullptr;  // the band being laid out, for messages
  int variableDepth_ = 0;
  std::vector<int> hostOf_;      // per variable symbol: index into hostVars_, -1 none, -2 not looked up

  std::vector<AggregateSite> sites_;  // parallel to the program's aggregates
  std::vector<int> flowSites_;        // sites of page and column footers
  std::vector<FlowEntry> flowLog_;
  int64_t flowBase_ = 0;              // sequence number of flowLog_[0]: where the page began
  int64_t columnStart_ = 0;           // sequence number where the page column began
};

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
    case SystemVariable::PageMacro: return Value(int64_t{pageNo_});
    case SystemVariable::TotalPages:
      if (passTotals_) {
        const size_t segment = std::min(segmentTotals_.size(), passTotals_->size() - 1);
        return Value(int64_t{(*passTotals_)[segment]});
      }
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

Value Engine::aggregate(int id, const AggregateSymbol& symbol) {
  if (id < 0 || static_cast<size_t>(id) >= sites_.size()) return {};
  return sites_[static_cast<size_t>(id)].acc.result(symbol.function);
}

std::optional<Value> Engine::variable(int id, const VariableSymbol& symbol) {
  if (id < 0) return std::nullopt;
  if (static_cast<size_t>(id) >= hostOf_.size()) hostOf_.resize(static_cast<size_t>(id) + 1, -2);
  int& host = hostOf_[static_cast<size_t>(id)];
  if (host == -2) {
    host = -1;
    for (size_t i = 0; i < hostVars_.values.size(); ++i)
      if (util::SameTextAscii(hostVars_.values[i].first, symbol.name)) host = static_cast<int>(i);
  }
  if (host < 0) return std::nullopt;
  if (variableDepth_ >= 16) throw EvalError("proměnná " + symbol.name + " odkazuje sama na sebe");
  ++variableDepth_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{variableDepth_};
  return ex_.program.evaluate(hostVars_.values[static_cast<size_t>(host)].second, *this);
}

void Engine::reportError(int expressionId, const std::string& message) {
  if (expressionId >= 0 && !failedExpressions_.insert(expressionId).second) return;
  warn(message);
}

void Engine::warn(const std::string& text) {
  if (warned_.insert(text).second) warnings_.push_back(text);
}

// ---------------------------------------------------------------------------------------------
// Compiling

void Engine::compile() {
  for (size_t i = 0; i < t_.pages.size(); ++i) {
    auto cp = std::make_unique<CPage>();
    cp->page = &t_.pages[i];
    cp->expr = &ex_.pages[i];
    pages_.push_back(std::move(cp));
  }
  for (auto& cp : pages_) compilePage(*cp);
  compileAggregates();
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
  const int columns = std::max(1, p.columns);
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
  sites_.resize(symbols.size());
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
    AggregateSite& site = sites_[id];
    site.function = sym.function;
    site.argument = sym.argument;
    site.flags = sym.flags;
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
    if (siteBand < 0) {
      site.scope = AggregateSite::Scope::Never;
      continue;
    }
    const BandType type = sitePage->page->bands[static_cast<size_t>(siteBand)].type;
    if (type == BandType::PageFooter) site.scope = AggregateSite::Scope::Page;
    else if (type == BandType::ColumnFooter) site.scope = AggregateSite::Scope::Column;
    else site.scope = AggregateSite::Scope::Band;
    if (site.scope == AggregateSite::Scope::Band) {
      if (!site.running()) sitePage->resets[static_cast<size_t>(siteBand)].push_back(static_cast<int>(id));
    } else {
      flowSites_.push_back(static_cast<int>(id));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The run

FillResult Engine::run() {
  runDateTime_ = opt_.runDateTime ? *opt_.runDateTime : util::Now();
  if (t_.usesScript())
    warn("Skript šablony se nespouští; co by skript změnil, tiskne se podle uložených vlastností šablony.");
  if (t_.dotMatrix) warn("Šablona je určena pro jehličkové tiskárny; tiskne se jako běžná sestava.");
  for (const Diagnostic& d : ex_.program.diagnostics()) warn(d.message);
  setConvertNulls(t_.engineOptions.convertNulls);
  compile();
  // Page numbers that restart show their own page counts: such pages wait for the end of
  // their numbering segment before they are handed on.
  bool restarts = false;
  for (const auto& cp : pages_) {
    if (cp->page->resetPageNumbers) restarts = true;
    for (const Band& b : cp->page->bands)
      if (b.type == BandType::GroupHeader && b.resetPageNumbers) restarts = true;
  }
  segmented_ = restarts && anyExpression(ex_, [](const std::string& src) { return namesTotalPages(src, true); });

  ReportInfo info;
  info.title = t_.reportOptions.name;
  info.pictures = pictures_;
  sink_.begin(info);
  FillResult result;
  try {
    for (auto& cp : pages_) {
      const ReportPage& p = *cp->page;
      if (!p.visible || t_.isSubreportPage(p.name)) continue;
      runPage(*cp);
    }
    flushHeld();
    endSegment();
  } catch (const Cancelled&) {
    result.cancelled = true;
  }
  result.totalPages = pagesOut_;
  if (pagesOut_ == 0 && !result.cancelled) warn("Sestava nemá žádnou stránku k tisku.");
  sink_.finish(pagesOut_);
  result.warnings = warnings_;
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
    } else if (!n.missing && cp.page->bands[static_cast<size_t>(n.band)].rowCount > 0) {
      return true;
    }
  }
  return cp.structure.roots.empty();
}

void Engine::runOnce(CPage& cp) {
  const ReportPage& p = *cp.page;
  if ((!p.printIfEmpty || !t_.engineOptions.printIfEmpty) && !pageHasData(cp)) return;
  if (p.resetPageNumbers) resetPending_ = true;
  titlePrinted_ = false;
  const bool continuing = p.printOnPreviousPage && held_ && !resetPending_;
  if (continuing) {
    // The previous template's last page takes this one's bands where its own ended.
    out_.cp = &cp;
    out_.page = held_.get();
    out_.owned = std::move(held_);
    out_.firstPage = true;
    out_.bodyTop = out_.y;
    out_.reprints.clear();
    out_.keeps.clear();
  } else {
    flushHeld();
    out_ = Out{};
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
  if (s.reportSummary >= 0) {
    flushBandColumns();
    const CompiledBand& sum = cp.bands[static_cast<size_t>(s.reportSummary)];
    // The summary spans the page: below the lowest column.
    if (cp.columnX.size() > 1) {
      for (double b : out_.columnBottoms) out_.y = std::max(out_.y, b);
      out_.column = 0;
    }
    if (sum.band->printAtBottom && sum.band->visible) {
      CompiledBand& cb = cp.bands[static_cast<size_t>(s.reportSummary)];
      const double h = layout(cb);
      if (out_.y + h > out_.limit + kEps) newPage(nullptr, flowSeq());
      const double h2 = layout(cb);
      out_.y = std::max(out_.y, out_.limit - h2);
      place(cb, -1);
      resetAfter(s.reportSummary);
      emitChildren(s.reportSummary);
    } else {
      emit(s.reportSummary);
    }
  }
  finishPage(true);
  held_ = std::move(out_.owned);
  out_.page = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Pages

bool Engine::footerOnThisPage(bool last) const {
  const int f = out_.cp->structure.pageFooter;
  if (f < 0) return false;
  const Band& b = *out_.cp->bands[static_cast<size_t>(f)].band;
  if (!b.visible) return false;
  const bool first = out_.firstPage;
  if (first && last && b.printOnSinglePage) return true;
  return (!first || b.printOnFirstPage) && (!last || b.printOnLastPage);
}

double Engine::columnX() const {
  const auto& xs = out_.cp->columnX;
  return xs[std::min(static_cast<size_t>(out_.column), xs.size() - 1)];
}

void Engine::startPage(bool first) {
  CPage& cp = *out_.cp;
  const ReportPage& p = *cp.page;
  if (resetPending_) {
    resetPending_ = false;
    pageNo_ = 0;
    endSegment();
  }
  ++pageNo_;
  ++pageSerial_;
  ++epoch_;
  auto page = std::make_shared<PreparedPage>();
  page->widthMm = static_cast<float>(p.paperWidth);
  page->heightMm = static_cast<float>(p.paperHeight);
  page->orientation = p.orientation;
  page->paperCode = p.paperSize;
  // Pages of a report are alike: reserve what the last one needed.
  page->objects.reserve(lastSize_.objects);
  page->runs.reserve(lastSize_.runs);
  page->glyphs.reserve(lastSize_.glyphs);
  page->glyphX.reserve(lastSize_.glyphs);
  page->strings.reserve(lastSize_.strings);
  out_.owned = page;
  out_.page = page.get();
  out_.firstPage = first;
  out_.footerPlaced = false;
  out_.nextBand = 0;
  out_.y = 0;
  out_.column = 0;
  out_.columnBottoms.assign(cp.columnX.size(), 0);
  out_.bandColumnsOf = nullptr;

  if (p.mirrorMargins && pageNo_ % 2 == 0) {
    // Even pages swap the left and right margins.
    cp.originX = p.rightMargin * kPxPerMm;
  } else {
    cp.originX = p.leftMargin * kPxPerMm;
  }

  // Background: the page's fill, the overlay and the objects placed on the page.
  const RectF area{static_cast<float>(cp.originX), static_cast<float>(cp.originY), static_cast<float>(cp.width),
                   static_cast<float>(p.endlessHeight ? 0 : cp.height)};
  if (!p.endlessHeight) drawPaint(*page, area, paintOf(p.fill));
  starting_ = true;
  const BandStructure& s = cp.structure;
  if (s.overlay >= 0 && !cp.bands[static_cast<size_t>(s.overlay)].band->printOnTop) placeFixed(s.overlay);
  if (!cp.objects.empty()) {
    band_ = nullptr;
    layoutObjects(cp.objects, cp.width, cp.height, *this, epoch_);
    drawObjects(cp.objects, *page, static_cast<float>(cp.originX), static_cast<float>(cp.originY), out_.nextBand, *this);
  }

  out_.limit = p.endlessHeight ? kEndless : cp.height;
  if (s.pageFooter >= 0 && footerOnThisPage(false))
    out_.limit -= cp.bands[static_cast<size_t>(s.pageFooter)].height;
  if (s.columnFooter >= 0 && cp.bands[static_cast<size_t>(s.columnFooter)].band->visible)
    out_.limit -= cp.bands[static_cast<size_t>(s.columnFooter)].height;

  if (first && p.titleBeforeHeader && s.reportTitle >= 0 && !titlePrinted_) {
    titlePrinted_ = true;
    emit(s.reportTitle);
  }
  if (s.pageHeader >= 0 && (!first || cp.bands[static_cast<size_t>(s.pageHeader)].band->printOnFirstPage))
    emit(s.pageHeader);
  if (first && !p.titleBeforeHeader && s.reportTitle >= 0 && !titlePrinted_) {
    titlePrinted_ = true;
    emit(s.reportTitle);
  }
  out_.colTop = out_.y;
  startColumn(out_.reprints.size());
  starting_ = false;
}

void Engine::startColumn(size_t reprintCount) {
  CPage& cp = *out_.cp;
  const bool wasStarting = starting_;
  starting_ = true;
  out_.y = out_.colTop;
  if (cp.structure.columnHeader >= 0) emit(cp.structure.columnHeader);
  // Headers of the runs and groups that go on here, outer first.
  for (size_t i = 0; i < reprintCount && i < out_.reprints.size(); ++i) emit(out_.reprints[i].band);
  out_.bodyTop = out_.y;
  starting_ = wasStarting;
}

void Engine::finishColumnAt(int64_t moveSeq) {
  flushBandColumns();
  CPage& cp = *out_.cp;
  if (static_cast<size_t>(out_.column) < out_.columnBottoms.size())
    out_.columnBottoms[static_cast<size_t>(out_.column)] = out_.y;
  const int cf = cp.structure.columnFooter;
  if (cf >= 0 && out_.paged) {
    const bool wasStarting = starting_;
    starting_ = true;
    // At the bottom of the column; on a page that grows with its content, right below it.
    if (!cp.page->endlessHeight) out_.y = std::max(out_.y, out_.limit);
    emit(cf);
    starting_ = wasStarting;
  }
  if (out_.paged) restartFlow(AggregateSite::Scope::Column, moveSeq);
}

void Engine::finishPage(bool last) { finishPageAt(last, flowSeq()); }

void Engine::finishPageAt(bool last, int64_t moveSeq) {
  CPage& cp = *out_.cp;
  const ReportPage& p = *cp.page;
  const BandStructure& s = cp.structure;
  finishColumnAt(moveSeq);
  double contentBottom = 0;
  for (double b : out_.columnBottoms) contentBottom = std::max(contentBottom, b);
  contentBottom = std::max(contentBottom, out_.y);
  starting_ = true;
  if (s.pageFooter >= 0 && !out_.footerPlaced && footerOnThisPage(last)) {
    CompiledBand& cb = cp.bands[static_cast<size_t>(s.pageFooter)];
    const double h = layout(cb);
    const double y = p.endlessHeight ? contentBottom : cp.height - h;
    const double x = 0;
    placeAt(cb, x, y);
    contentBottom = y + h;
    out_.footerPlaced = true;
    emitChildren(s.pageFooter);
  }
  restartFlow(AggregateSite::Scope::Page, moveSeq);
  if (s.overlay >= 0 && cp.bands[static_cast<size_t>(s.overlay)].band->printOnTop) placeFixed(s.overlay);
  starting_ = false;
  PreparedPage& page = *out_.page;
  if (p.endlessHeight) {
    page.heightMm = static_cast<float>(p.topMargin + p.bottomMargin + contentBottom / kPxPerMm);
    const Paint paint = paintOf(p.fill);
    if (!paint.none()) {
      // The background goes under everything drawn so far.
      PreparedPage under;
      drawPaint(under, {static_cast<float>(cp.originX), static_cast<float>(cp.originY), static_cast<float>(cp.width),
                        static_cast<float>(contentBottom)},
                paint);
      PreparedPage rest;
      cutTail(page, PageMark{}, rest);
      appendFragment(page, under, 0, 0, 0);
      appendFragment(page, rest, 0, 0, 0);
    }
  }
  const FrameStyle frame = frameStyle(p.frame);
  if (frame.sides) {
    const double h = p.endlessHeight ? contentBottom : cp.height;
    drawFrame(page, {static_cast<float>(cp.originX), static_cast<float>(cp.originY), static_cast<float>(cp.width),
                     static_cast<float>(h)},
              frame);
  }
}

void Engine::sendPage() {
  if (!out_.owned) return;
  lastSize_ = markOf(*out_.owned);
  out_.page = nullptr;
  handOn(std::move(out_.owned));
}

// A finished page goes to the sink, unless page numbers restart somewhere: then it waits
// for the end of its numbering segment, whose page count its texts show.
void Engine::handOn(std::shared_ptr<PreparedPage> page) {
  if (segmented_) {
    segment_.push_back(std::move(page));
    return;
  }
  ++pagesOut_;
  sink_.addPage(std::move(page));
  if (opt_.progress && !opt_.progress(pagesOut_)) throw Cancelled{};
}

// Hands on the page kept for a following PrintOnPreviousPage template.
void Engine::flushHeld() {
  if (held_) handOn(std::move(held_));
  held_.reset();
}

void Engine::endSegment() {
  if (!segmented_ || segment_.empty()) return;
  const int total = static_cast<int>(segment_.size());
  segmentTotals_.push_back(total);
  for (auto& page : segment_) {
    page->resolveDeferred(total);
    ++pagesOut_;
    sink_.addPage(std::move(page));
    if (opt_.progress && !opt_.progress(pagesOut_)) throw Cancelled{};
  }
  segment_.clear();
}

// Page and column totals at a break: the footers show what was printed before moveSeq;
// what comes after it counts on the next page (column).
void Engine::nextColumnOrPage(Keep* moving, int64_t moveSeq) {
  const size_t reprints = moving ? moving->reprints : out_.reprints.size();
  rewindFlow(moveSeq);
  if (static_cast<size_t>(out_.column) + 1 < out_.cp->columnX.size()) {
    finishColumnAt(moveSeq);
    ++out_.column;
    startColumn(reprints);
    replayFlow(moveSeq);
    return;
  }
  finishPageAt(false, moveSeq);
  sendPage();
  // Only the reprints open before the moved block: the block brings its own headers along.
  std::vector<Reprint> all = out_.reprints;
  out_.reprints.resize(std::min(reprints, all.size()));
  startPage(false);
  out_.reprints = std::move(all);
  replayFlow(moveSeq);
}

// Breaks the page (or column) because a band does not fit. A kept block that began on this
// page below its top moves along to the new one.
void Engine::newPage(Keep* moving, int64_t moveSeq) {
  flushBandColumns();
  if (!out_.paged) return;
  if (!moving) moving = keepToMove();
  if (!moving) {
    nextColumnOrPage(nullptr, moveSeq);
    return;
  }
  cutTail(*out_.page, moving->mark, scratchTail_);
  const double tailHeight = out_.y - moving->y;
  const double oldX = columnX();
  const int32_t bandsInTail = out_.nextBand - moving->band;
  out_.y = moving->y;
  out_.nextBand = moving->band;
  nextColumnOrPage(moving, std::min(moveSeq, moving->flowSeq));
  const double dy = out_.y - moving->y;
  const double dx = columnX() - oldX;
  const PageMark at = markOf(*out_.page);
  const PageMark old = moving->mark;
  const int32_t bandShift = out_.nextBand - moving->band;
  appendFragment(*out_.page, scratchTail_, static_cast<float>(dx), static_cast<float>(dy), bandShift);
  // The moved block and the blocks inside it now begin on this page.
  bool inside = false;
  for (Keep& k : out_.keeps) {
    if (&k == moving) inside = true;
    if (!inside || !k.placed) continue;
    if (k.pageSerial != moving->pageSerial || k.column != moving->column) continue;
    k.mark = {at.objects + (k.mark.objects - old.objects), at.runs + (k.mark.runs - old.runs),
              at.glyphs + (k.mark.glyphs - old.glyphs), at.strings + (k.mark.strings - old.strings),
              at.deferred + (k.mark.deferred - old.deferred), at.outline + (k.mark.outline - old.outline)};
    k.y += dy;
    k.band += bandShift;
    k.column = out_.column;
    k.pageSerial = pageSerial_;
  }
  out_.y += tailHeight;
  out_.nextBand += bandsInTail;
}

Keep* Engine::keepToMove() {
  for (Keep& k : out_.keeps) {
    if (!k.active || !k.placed) continue;
    if (k.pageSerial != pageSerial_ || k.column != out_.column) continue;
    if (k.y <= out_.bodyTop + kEps) continue;  // already at the top: moving does not help
    return &k;
  }
  return nullptr;
}

int Engine::openKeep(bool active) {
  Keep k;
  k.id = nextKeepId_++;
  k.active = active;
  k.flowSeq = flowSeq();
  out_.keeps.push_back(k);
  return k.id;
}

Keep* Engine::findKeep(int id) {
  for (Keep& k : out_.keeps)
    if (k.id == id) return &k;
  return nullptr;
}

void Engine::closeKeep(int id) {
  auto it = std::find_if(out_.keeps.begin(), out_.keeps.end(), [&](const Keep& k) { return k.id == id; });
  if (it != out_.keeps.end()) out_.keeps.erase(it);
}

// Blocks opened since the last band begin here (or at `at`, where output already drawn began).
void Engine::markKeeps(const PageMark* at, int32_t band) {
  for (Keep& k : out_.keeps) {
    if (k.placed) continue;
    k.placed = true;
    k.mark = at ? *at : markOf(*out_.page);
    k.y = out_.y;
    k.column = out_.column;
    k.pageSerial = pageSerial_;
    k.reprints = out_.reprints.size();
    k.band = at ? band : out_.nextBand;
  }
}

// ---------------------------------------------------------------------------------------------
// Bands

void Engine::flushBandColumns() {
  if (!out_.bandColumnsOf) return;
  out_.y = out_.bandRowTop + out_.bandRowHeight;
  out_.bandColumnsOf = nullptr;
}

void Engine::placeAt(CompiledBand& cb, double x, double y) {
  drawBand(cb, *out_.page, static_cast<float>(originX() + x), static_cast<float>(originY() + y), out_.nextBand, *this);
  addOutline(cb.expr->outline, y);
}

void Engine::addOutline(ExprId expression, double y) {
  if (expression < 0 || !out_.page) return;
  const std::string text = defaultText(evaluate(expression), locale());
  if (!text.empty())
    out_.page->addOutline(text, outlineLevel_, static_cast<float>(originY() + y));
}

// The overlay: at the printable area's origin, under (or over) everything else.
void Engine::placeFixed(int band) {
  CompiledBand& cb = out_.cp->bands[static_cast<size_t>(band)];
  if (!cb.band->visible) return;
  layout(cb);
  placeAt(cb, 0, 0);
}

// Places the laid-out band at the current position, breaking the page first when it does
// not fit (and splitting it over pages when it may be split).
void Engine::place(CompiledBand& cb, int64_t feedSeq) {
  const Band& b = *cb.band;
  const bool inFlow = isDataBand(b.type) || b.type == BandType::Header || b.type == BandType::Footer ||
                      b.type == BandType::GroupHeader || b.type == BandType::GroupFooter || b.type == BandType::Child ||
                      b.type == BandType::ColumnHeader || b.type == BandType::ColumnFooter;
  auto x = [&] { return inFlow ? columnX() : 0.0; };

  // Band columns: records side by side.
  const bool columns = b.isDataBand() && b.columns > 1 && b.columnWidth > 0 && !starting_;
  if (columns) {
    if (out_.bandColumnsOf == &cb && out_.bandColumn + 1 < b.columns) {
      ++out_.bandColumn;
    } else {
      flushBandColumns();
      out_.bandColumnsOf = nullptr;
      if (out_.paged && out_.y + cb.instHeight > out_.limit + kEps && out_.y > out_.bodyTop + kEps) {
        newPage(nullptr, feedSeq >= 0 ? feedSeq : flowSeq());
        layout(cb);
      }
      out_.bandColumnsOf = &cb;
      out_.bandColumn = 0;
      out_.bandRowTop = out_.y;
      out_.bandRowHeight = 0;
    }
    markKeeps();
    placeAt(cb, x() + out_.bandColumn * (b.columnWidth + b.columnGap), out_.bandRowTop);
    out_.bandRowHeight = std::max(out_.bandRowHeight, cb.instHeight);
    return;
  }
  flushBandColumns();

  if (out_.paged && !starting_ && out_.y + cb.instHeight > out_.limit + kEps) {
    // A kept block that can move to the next page does so before a band in it is split.
    bool split = false;
    if (b.allowSplit && !keepToMove()) split = splitHere(cb, x());
    if (!split) {
      newPage(nullptr, feedSeq >= 0 ? feedSeq : flowSeq());
      layout(cb);  // page-dependent values may have changed
    }
    while (out_.y + cb.instHeight > out_.limit + kEps) {
      const double room = out_.limit - out_.y;
      if (split || b.allowSplit) {
        if (room > 0 && splitHere(cb, x())) {
          newPage(nullptr, flowSeq());
          split = true;
          continue;
        }
        if (out_.y > out_.bodyTop + kEps) {
          newPage(nullptr, flowSeq());
          continue;
        }
      }
      warn("Pás " + b.name + " je vyšší než stránka a je oříznut.");
      break;
    }
  }
  markKeeps();
  placeAt(cb, x(), out_.y);
  out_.y += cb.instHeight;
}

// Draws the part of the band that fits above the free space's end; the rest stays laid out
// in the band for the next page. False when nothing of it fits.
bool Engine::splitHere(CompiledBand& cb, double x) {
  const double room = out_.limit - out_.y;
  if (room <= 0) return false;
  const PageMark before = markOf(*out_.page);
  const int32_t band = out_.nextBand;
  if (!splitBand(cb, room, out_.page, static_cast<float>(originX() + x), static_cast<float>(originY() + out_.y),
                 out_.nextBand, *this))
    return false;
  markKeeps(&before, band);
  out_.y = out_.limit;
  return true;
}

void Engine::emitChildren(int band) {
  const int child = out_.cp->structure.childOf[static_cast<size_t>(band)];
  if (child >= 0) emit(child);
}

// Prints a band (and its child chain) for the current data.
bool Engine::emit(int band, int64_t feedSeq) {
  CPage& cp = *out_.cp;
  CompiledBand& cb = cp.bands[static_cast<size_t>(band)];
  const Band& b = *cb.band;
  if (!b.visible || b.vertical) {
    if (b.printChildIfInvisible) emitChildren(band);
    return false;
  }
  if (b.resetPageNumbers && b.type == BandType::GroupHeader) {
    if (out_.y <= out_.bodyTop + kEps && out_.paged) {
      // The group begins at the top of this page: it is the group's page 1.
      if (segmented_ && !segment_.empty()) endSegment();
      pageNo_ = 1;
    } else {
      resetPending_ = true;
    }
  }
  if (b.startNewPage && out_.paged && !starting_ && out_.y > out_.bodyTop + kEps)
    newPage(nullptr, feedSeq >= 0 ? feedSeq : flowSeq());
  const bool keepChild = b.keepChild && cp.structure.childOf[static_cast<size_t>(band)] >= 0 && !starting_;
  const int keep = keepChild ? openKeep() : 0;
  layout(cb);
  place(cb, feedSeq);
  resetAfter(band);
  emitChildren(band);
  if (keep) closeKeep(keep);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Data

bool Engine::rowVisible(DataNode& n) {
  if (n.filter < 0) return true;
  band_ = &out_.cp->page->bands[static_cast<size_t>(n.band)].name;
  return test(n.filter, nullptr);
}

bool Engine::sameValue(const Value& a, const Value& b) {
  try {
    return equal(a, b, locale());
  } catch (const EvalError&) {
    return a == b;
  }
}

bool Engine::detailsEmpty(const DataNode& n) {
  for (int d : n.details) {
    DataNode& dn = out_.cp->nodes[static_cast<size_t>(d)];
    if (dn.missing) continue;
    if (!dn.ds) {
      if (out_.cp->page->bands[static_cast<size_t>(dn.band)].rowCount > 0) return false;
      continue;
    }
    for (dn.ds->first(); !dn.ds->eof(); dn.ds->next()) {
      if (rowVisible(dn)) return false;
      if (dn.filter < 0) break;
    }
  }
  return true;
}

void Engine::openGroups(DataNode& n, size_t from) {
  n.line = 0;  // [Line] counts the records of a group
  for (size_t g = from; g < n.groups.size(); ++g) {
    GroupNode& gn = n.groups[g];
    gn.last = evaluate(gn.condition);
    gn.records = 0;
    ++epoch_;
    const Band& hb = *out_.cp->bands[static_cast<size_t>(gn.header)].band;
    if (hb.keepTogether) gn.keep = openKeep();
    emit(gn.header);
    ++outlineLevel_;
    if (hb.reprintOnNewPage) out_.reprints.push_back({gn.header});
  }
}

void Engine::closeGroups(DataNode& n, size_t from) {
  for (size_t g = n.groups.size(); g-- > from;) {
    GroupNode& gn = n.groups[g];
    const Band* footer = gn.footer >= 0 ? &out_.cp->page->bands[static_cast<size_t>(gn.footer)] : nullptr;
    if (footer && footer->hideIfSingleDataRecord && gn.records == 1) resetAfter(gn.footer);  // its totals end with the group
    else if (footer) emit(gn.footer);
    --outlineLevel_;
    const Band& hb = *out_.cp->bands[static_cast<size_t>(gn.header)].band;
    if (hb.reprintOnNewPage) {
      for (size_t i = out_.reprints.size(); i-- > 0;) {
        if (out_.reprints[i].band == gn.header) {
          out_.reprints.erase(out_.reprints.begin() + static_cast<std::ptrdiff_t>(i));
          break;
        }
      }
    }
    if (gn.keep) {
      closeKeep(gn.keep);
      gn.keep = 0;
    }
  }
}

void Engine::runData(int nodeIndex) {
  CPage& cp = *out_.cp;
  DataNode& n = cp.nodes[static_cast<size_t>(nodeIndex)];
  if (n.missing) return;
  const Band& b = cp.page->bands[static_cast<size_t>(n.band)];
  DataSet* ds = n.ds;
  const int64_t virtualRows = ds ? 0 : b.rowCount;
  if (!ds && virtualRows <= 0) return;
  const Band* header = n.header >= 0 ? &cp.page->bands[static_cast<size_t>(n.header)] : nullptr;
  const Band* footer = n.footer >= 0 ? &cp.page->bands[static_cast<size_t>(n.footer)] : nullptr;

  n.line = 0;
  ++epoch_;
  bool any = false;
  int headerKeep = 0, rowKeep = 0;
  bool headerReprinted = false;
  int64_t lastRow = -1, virtualRow = 0;
  currentNodes_.push_back(nodeIndex);
  if (ds) ds->first();
  for (;;) {
    if (ds ? ds->eof() : virtualRow >= virtualRows) break;
    const int64_t row = ds ? ds->rowNo() : virtualRow;
    auto advance = [&] {
      if (ds) ds->next();
      else ++virtualRow;
    };
    if (!rowVisible(n) || (!b.printIfDetailEmpty && !n.details.empty() && detailsEmpty(n))) {
      advance();
      continue;
    }
    if (rowKeep) {
      closeKeep(rowKeep);
      rowKeep = 0;
    }
    size_t changed = 0;
    if (!n.groups.empty()) {
      if (any) {
        changed = n.groups.size();
        for (size_t g = 0; g < n.groups.size(); ++g) {
          if (!sameValue(evaluate(n.groups[g].condition), n.groups[g].last)) {
            changed = g;
            break;
          }
        }
        if (changed < n.groups.size()) {
          // The footers show the group's last row.
          if (ds) ds->seek(lastRow);
          closeGroups(n, changed);
          if (ds) ds->seek(row);
        }
      }
    }
    if (!any && header) {
      if (b.keepHeader) headerKeep = openKeep();
      emit(n.header);
      if (header->reprintOnNewPage && header->visible) {
        out_.reprints.push_back({n.header});
        headerReprinted = true;
      }
    }
    if (!n.groups.empty() && changed < n.groups.size()) openGroups(n, changed);
    any = true;
    lastRow = row;
    for (GroupNode& gn : n.groups) ++gn.records;
    ++n.line;
    ++n.lineAll;
    if (footer && b.keepFooter) rowKeep = openKeep(false);
    const int togetherKeep = b.keepTogether ? openKeep() : 0;
    const int64_t feedSeq = flowSeq();
    feed(n, b.visible);
    emit(n.band, feedSeq);
    if (headerKeep) {
      closeKeep(headerKeep);
      headerKeep = 0;
    }
    ++outlineLevel_;
    for (int d : n.details) {
      runData(d);
      currentNodes_.back() = nodeIndex;
    }
    --outlineLevel_;
    if (footer && b.footerAfterEach) emit(n.footer);
    if (togetherKeep) closeKeep(togetherKeep);
    advance();
  }
  if (any) {
    if (ds && lastRow >= 0) ds->seek(lastRow);
    closeGroups(n, 0);
    if (rowKeep) {
      if (Keep* k = findKeep(rowKeep)) k->active = true;
    }
    if (footer && !b.footerAfterEach) emit(n.footer);
    if (rowKeep) closeKeep(rowKeep);
    if (headerReprinted) {
      for (size_t i = out_.reprints.size(); i-- > 0;) {
        if (out_.reprints[i].band == n.header) {
          out_.reprints.erase(out_.reprints.begin() + static_cast<std::ptrdiff_t>(i));
          break;
        }
      }
    }
  }
  if (headerKeep) closeKeep(headerKeep);
  currentNodes_.pop_back();
}

// ---------------------------------------------------------------------------------------------
// Aggregates

// A record of the data band: every call site counting it takes its value.
void Engine::feed(const DataNode& n, bool visible) {
  band_ = &out_.cp->page->bands[static_cast<size_t>(n.band)].name;
  for (int id : n.watchers) {
    AggregateSite& site = sites_[static_cast<size_t>(id)];
    if (!visible && !(site.flags & 1)) continue;
    Value v;
    if (site.function == AggregateFunction::Count) site.acc.addRecord();
    else site.acc.add(v = evaluate(site.argument), locale());
    if (site.scope == AggregateSite::Scope::Page || site.scope == AggregateSite::Scope::Column)
      flowLog_.push_back({id, std::move(v)});
  }
}

void Engine::resetAfter(int band) {
  for (int id : out_.cp->resets[static_cast<size_t>(band)]) sites_[static_cast<size_t>(id)].acc.reset();
}

namespace {

void takeEntry(AggregateSite& site, const FlowEntry& e, const Locale& loc) {
  if (site.function == AggregateFunction::Count) site.acc.addRecord();
  else site.acc.add(e.value, loc);
}

}  // namespace

// Page and column totals as they were at moveSeq.
void Engine::rewindFlow(int64_t moveSeq) {
  if (flowSites_.empty()) return;
  for (int id : flowSites_) sites_[static_cast<size_t>(id)].acc = sites_[static_cast<size_t>(id)].base;
  const int64_t end = std::min(moveSeq, flowSeq());
  for (int64_t seq = flowBase_; seq < end; ++seq) {
    const FlowEntry& e = flowLog_[static_cast<size_t>(seq - flowBase_)];
    AggregateSite& site = sites_[static_cast<size_t>(e.site)];
    if (site.scope == AggregateSite::Scope::Column && seq < columnStart_) continue;
    takeEntry(site, e, locale());
  }
}

// The scope's footer has printed: its totals start again (running totals go on) at moveSeq.
void Engine::restartFlow(AggregateSite::Scope scope, int64_t moveSeq) {
  if (flowSites_.empty()) return;
  for (int id : flowSites_) {
    AggregateSite& site = sites_[static_cast<size_t>(id)];
    if (site.scope != scope) continue;
    if (!site.running()) site.acc.reset();
    site.base = site.acc;
  }
  columnStart_ = moveSeq;
  if (scope == AggregateSite::Scope::Page) {
    const int64_t drop = std::clamp<int64_t>(moveSeq - flowBase_, 0, static_cast<int64_t>(flowLog_.size()));
    flowLog_.erase(flowLog_.begin(), flowLog_.begin() + static_cast<std::ptrdiff_t>(drop));
    flowBase_ += drop;
  }
}

// What came after moveSeq counts again, on the new page (column).
void Engine::replayFlow(int64_t moveSeq) {
  if (flowSites_.empty()) return;
  for (int64_t seq = std::max(moveSeq, flowBase_); seq < flowSeq(); ++seq) {
    const FlowEntry& e = flowLog_[static_cast<size_t>(seq - flowBase_)];
    takeEntry(sites_[static_cast<size_t>(e.site)], e, locale());
  }
}

// ---------------------------------------------------------------------------------------------
// Subreports and pictures

double Engine::subreport(int pageIndex, double width, PreparedPage& fragment) {
  (void)width;
  CPage& sp = *pages_[static_cast<size_t>(pageIndex)];
  if (sp.inProgress || subreportDepth_ >= kMaxSubreportDepth) {
    warn("Podsestava stránky " + sp.page->name + " se vnořuje sama do sebe a netiskne se.");
    return 0;
  }
  fragment = PreparedPage{};
  sp.inProgress = true;
  ++subreportDepth_;
  Out saved = std::move(out_);
  out_ = Out{};
  out_.cp = &sp;
  out_.page = &fragment;
  out_.paged = false;
  out_.firstPage = false;
  out_.columnBottoms.assign(1, 0);
  const BandStructure& s = sp.structure;
  if (s.reportTitle >= 0) emit(s.reportTitle);
  for (int root : s.roots) runData(root);
  flushBandColumns();
  if (s.reportSummary >= 0) emit(s.reportSummary);
  const double height = out_.y;
  out_ = std::move(saved);
  --subreportDepth_;
  sp.inProgress = false;
  return height;
}

// A picture file named by a template or by data. Links stay inside the picture folder (the
// package's): a Windows path names a file of the computer that wrote the package, so its
// file name is looked up there, and a link that leads out of the folder is not followed.
std::string Engine::pictureFile(const std::string& link) {
  namespace fs = std::filesystem;
  std::string name = link;
  std::replace(name.begin(), name.end(), '\\', '/');
  const bool windowsAbsolute = name.size() > 2 && name[1] == ':' && name[2] == '/';
  if (windowsAbsolute || (name.size() > 1 && name[0] == '/' && name[1] == '/')) name = util::ExtractFileName(name);
  if (name.empty()) return {};
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(fs::path(opt_.pictureFolder.empty() ? "." : opt_.pictureFolder), ec);
  const fs::path path = fs::weakly_canonical(folder / fs::path(name).relative_path(), ec);
  const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  if (ec || opt_.pictureFolder.empty() || end != folder.end()) {
    warn("Obrázek " + link + " leží mimo složku sestavy a nenačítá se.");
    return {};
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    warn("Obrázek " + link + " nebyl nalezen.");
    return {};
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxPictureFile) {
    warn("Obrázek " + link + " je příliš velký.");
    return {};
  }
  try {
    return util::ReadFileBytes(path.string());
  } catch (const util::FileError&) {
    warn("Obrázek " + link + " nelze přečíst.");
    return {};
  }
}

}  // namespace
}  // namespace fill

namespace fill {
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
  TemplateExpressions ex = compileTemplate(tmpl);
  fill::HostVariables hostVars;
  for (const auto& [name, expression] : options.variables)
    hostVars.values.emplace_back(name, ex.program.compile(expression, {"", name, ""}));
  auto pictures = std::make_shared<PictureStore>();
  FillOptions opts = options;
  if (!opts.runDateTime) opts.runDateTime = util::Now();
  // [TotalPages] is known in a second pass: the first one only counts the pages.
  auto asks = [](bool macro) { return [macro](const std::string& src) { return fill::namesTotalPages(src, macro); }; };
  if (tmpl.engineOptions.doublePass || options.doublePass || fill::anyExpression(ex, asks(false))) {
    fill::CountingSink counter;
    FillOptions first = opts;
    first.progress = nullptr;
    fill::Engine pass1(tmpl, ex, hostVars, data, first, counter, pictures, nullptr);
    const FillResult r1 = pass1.run();
    std::vector<int> totals = pass1.segmentTotals();
    if (totals.empty()) totals.push_back(r1.totalPages);
    fill::Engine pass2(tmpl, ex, hostVars, data, opts, sink, pictures, &totals);
    return pass2.run();
  }
  fill::Engine engine(tmpl, ex, hostVars, data, opts, sink, pictures, nullptr);
  return engine.run();
}

}  // namespace ventor::report
