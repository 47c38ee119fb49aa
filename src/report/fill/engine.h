// The fill engine: walks the report pages and their bands over the data and produces
// prepared pages (internal to the fill; fill.h is its face).
//
// Output goes through `Flow`, the flow being filled: a sheet with page breaks, or (for a
// subreport) a fragment without them. A band is laid out, checked against the free space,
// and drawn; when it does not fit, the page (or page column) is finished and a new one
// started, and the band is laid out again there, since page-dependent values may change.
// The engine keeps to the walk; three parts keep their own state: the paginator (page
// numbers, finished pages to the sink), the keep stack of each flow (kept blocks move to the
// next page without being filled again) and the totals ledger (aggregates, and page totals
// that follow moved output).
//
// Sources: engine.cpp (the run, page templates, expressions), engine_pages.cpp (starting and
// finishing pages and columns, breaks), engine_bands.cpp (printing bands, subreports),
// engine_data.cpp (data bands, groups and their records), engine_script.cpp (the template
// script: its handlers at their moments, the objects' properties it reads and sets).
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/data/dataset.h"
#include "report/expr/eval_context.h"
#include "report/expr/template_expressions.h"
#include "report/fill/fill.h"
#include "report/fill/keep_stack.h"
#include "report/fill/objects.h"
#include "report/fill/paginator.h"
#include "report/fill/script_run.h"
#include "report/fill/totals_ledger.h"
#include "report/fill/units.h"
#include "report/model/template_bands.h"

namespace ventor::report::fill {

struct GroupNode {
  int header = -1, footer = -1;  // band indices
  ExprId condition = -1;
  Value last;
  int64_t records = 0;  // records printed in the open group
  int keep = 0;         // the KeepTogether block while the group is open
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
  int64_t rowCount = 0;           // the band's RowCount (records without a dataset), clamped
};

// A report page compiled for the run.
struct CPage {
  const ReportPage* page = nullptr;
  const PageExpressions* expr = nullptr;
  BandStructure structure;
  std::vector<CompiledBand> bands;       // same indices as page->bands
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

// The flow being filled.
struct Flow {
  CPage* cp = nullptr;
  std::shared_ptr<PreparedPage> owned;
  PreparedPage* page = nullptr;
  bool paged = true;
  double y = 0;
  double limit = kEndless;  // bottom of the free space
  double colTop = 0, bodyTop = 0;
  int column = 0;
  bool firstPage = true;    // the first page of the page template's run
  bool footerPlaced = false;
  int32_t nextBand = 0;
  std::vector<double> columnBottoms;
  std::vector<int> reprints;  // header bands printed again at the top of a new page (column), outer first
  KeepStack keeps;
  // Band columns: the data band whose records are placed side by side, the row's top and height.
  const CompiledBand* bandColumnsOf = nullptr;
  int bandColumn = 0;
  double bandRowTop = 0, bandRowHeight = 0;
};

// Values the host sets for report variables: names and their compiled expressions.
struct HostVariables {
  std::vector<std::pair<std::string, ExprId>> values;
};

// True when the expression text names the system variable TotalPages: as the value known
// after a first pass (`macro` false) or as the page-count macro TotalPages# (`macro` true).
bool namesTotalPages(const std::string& source, bool macro);
// True when some expression of the template names TotalPages so.
bool anyNamesTotalPages(const TemplateExpressions& ex, bool macro);
// True when a text whose width follows its content (AutoWidth) shows the page count
// (TotalPages#): its width is known only when the count is.
bool autoWidthShowsPageCount(const Template& tmpl, const TemplateExpressions& ex);

class Engine : public ObjectHost, private DataEvalContext, private script::Host {
 public:
  // `passTotals`: the page counts of the numbering segments of a first pass, or null.
  // `script`: the template's script when it has one to run, else null.
  Engine(const Template& tmpl, TemplateExpressions& ex, const HostVariables& hostVars, DataSetProvider& data,
         const FillOptions& options, PageSink& sink, std::shared_ptr<PictureStore> pictures,
         const std::vector<int>* passTotals, ScriptRun* script = nullptr);

  FillResult run();
  const std::vector<int>& segmentTotals() const { return paginator_.segmentTotals(); }

  // ObjectHost
  const Locale& locale() const override { return DataEvalContext::locale(); }
  void render(const CompiledText& text, const MemoProps* memo, std::string& out, Value* self) override;
  bool test(ExprId expression, const Value* self) override;
  Value evaluate(ExprId expression) override;
  double subreport(int page, double width, PreparedPage& fragment) override;
  PictureStore& pictures() override { return *pictures_; }
  std::string pictureFile(const std::string& link) override;
  void warn(const std::string& text) override;
  void afterData(CompiledView& c) override;
  std::string pageCountForMeasuring() const override;

 private:
  // The page count of the current numbering segment, when a first pass has told it.
  std::optional<int> knownTotalPages() const;
  // EvalContext
  Value systemVariable(SystemVariable v) override;
  Value aggregate(int id, const AggregateSymbol& symbol) override;
  std::optional<Value> variable(int id, const VariableSymbol& symbol) override;
  std::string_view currentBand() const override { return band_ ? std::string_view(*band_) : std::string_view(); }
  void reportError(int expressionId, const std::string& message) override;
  std::optional<Value> callFunction(int id, const FunctionSymbol& symbol, std::span<const Value> args) override;

  // The template script (engine_script.cpp): its handlers at their moments, and the
  // objects' properties it reads and sets (script::Host).
  struct ScriptTarget {
    CPage* page = nullptr;
    CompiledBand* band = nullptr;
    CompiledView* view = nullptr;
    CompiledBand* owner = nullptr;   // the band an object lies in
    uint32_t embedded = UINT32_MAX;  // the picture the template stores
    int embeddedWidth = 0, embeddedHeight = 0;
    ScriptText literal;  // the text without expressions the script set last
    std::vector<std::pair<Font, TextFont>> fonts;  // the last fonts the script gave the object, resolved
  };
  struct ScriptCycle {
    CompiledBand* band;
    // The texts its handlers set, as they were before.
    std::vector<std::pair<script::ObjectId, std::optional<Value>>> texts;
  };
  void compileScript();
  void scriptFire(script::ObjectId id, script::Event event);
  void scriptBefore(CompiledBand& cb);
  void scriptAfter(CompiledBand& cb, bool printed);
  void scriptBeforeObjects(std::vector<CompiledView>& objects);
  void scriptAfterObjects(std::vector<CompiledView>& objects);
  void firePage(const CPage& cp, script::Event event);
  void applyScript(script::ObjectId id, std::optional<script::Prop> changed = std::nullopt);
  const ScriptText* scriptText(script::ObjectId id, const std::string& source);
  const Value* scriptChange(script::ObjectId id, script::Prop prop) const { return script_->change(id, prop); }
  EvalContext& context() override { return *this; }
  Value get(script::ObjectId object, script::Prop prop) override;
  void set(script::ObjectId object, script::Prop prop, const Value& value) override;
  void call(script::ObjectId object, script::Method method, std::span<const Value> args) override;
  Value engine(script::EngineValue what) override;
  void showBand(script::ObjectId band) override;
  void newPage() override;
  Value senderValue() override;
  void scriptStopped() override;

  // Compiling (engine.cpp).
  // The template's count, clamped to what a report can use, with a warning that names it.
  int64_t clampCount(int64_t value, int64_t max, const std::string& what);
  void compile();
  void compilePage(CPage& cp);
  void compileAggregates();

  // Page templates (engine.cpp).
  void runPage(CPage& cp);
  void runOnce(CPage& cp);
  bool pageHasData(const CPage& cp);
  void printSummary(CPage& cp);

  // Pages and columns (engine_pages.cpp).
  void startPage(bool first);
  void finishPage(bool last) { finishPageAt(last, totals_.seq()); }
  void finishPageAt(bool last, int64_t moveSeq);
  void sendPage();
  void newPage(Keep* moving, int64_t moveSeq);
  void nextColumnOrPage(const Keep* moving, int64_t moveSeq);
  void startColumn(size_t reprintCount);
  void finishColumnAt(int64_t moveSeq);
  bool footerOnThisPage(bool last) const;
  double columnX() const;
  FlowMark here() const;

  // Bands (engine_bands.cpp).
  double layout(CompiledBand& cb) {
    band_ = &cb.band->name;
    return layoutBand(cb, *this, epoch_);
  }
  bool emit(int band, int64_t feedSeq = -1);
  void place(CompiledBand& cb, int64_t feedSeq);
  void placeInColumns(CompiledBand& cb, int64_t feedSeq);
  void placeAt(CompiledBand& cb, double x, double y);
  void placeFixed(int band);
  double originX() const { return out_.paged ? out_.cp->originX : 0; }
  double originY() const { return out_.paged ? out_.cp->originY : 0; }
  void emitChildren(int band);
  void flushBandColumns();
  bool splitHere(CompiledBand& cb, double x);
  void addOutline(ExprId expression, double y);
  void removeReprint(int band);

  // Data (engine_data.cpp).
  struct DataRun;
  void runData(int node);
  bool recordPrints(DataNode& n, const Band& b);
  bool rowVisible(DataNode& n);
  bool detailsEmpty(const DataNode& n);
  size_t closeEndedGroups(DataRun& run, int64_t row);
  void openRun(DataRun& run);
  void printRecord(DataRun& run, int nodeIndex);
  void closeRun(DataRun& run);
  void openGroups(DataNode& n, size_t from);
  void closeGroups(DataNode& n, size_t from);
  bool sameValue(const Value& a, const Value& b);
  void feed(const DataNode& n, bool visible);
  void resetAfter(int band) { totals_.reset(out_.cp->resets[static_cast<size_t>(band)]); }

  const Template& t_;
  TemplateExpressions& ex_;
  const HostVariables& hostVars_;
  DataSetProvider& data_;
  const FillOptions& opt_;
  std::shared_ptr<PictureStore> pictures_;
  const std::vector<int>* passTotals_;  // page totals per numbering segment, from a first pass
  Paginator paginator_;
  TotalsLedger totals_;

  std::vector<std::unique_ptr<CPage>> pages_;
  std::vector<std::string> warnings_;
  std::set<std::string> warned_;
  std::set<int> failedExpressions_;

  Flow out_;
  int subreportDepth_ = 0;
  uint64_t epoch_ = 0;    // changes when repeated values must show again
  bool starting_ = false; // laying out the bands that open a page or column: no breaks, no kept blocks
  bool titlePrinted_ = false;
  PreparedPage scratchTail_;
  int64_t runDateTime_ = 0;
  std::vector<int> currentNodes_;
  int outlineLevel_ = 0;         // nesting of outline entries: page, groups, records with details
  const Value* self_ = nullptr;  // [Value] in a highlight condition
  const std::string* band_ = nullptr;  // the band being laid out, for messages
  std::vector<int> hostChain_;   // the host's variables being evaluated, outer first
  std::vector<int> hostOf_;      // per variable symbol: index into hostVars_, -1 none, -2 not looked up

  ScriptRun* script_ = nullptr;
  std::vector<ScriptTarget> targets_;     // per script object
  std::vector<uint8_t> handled_;          // per script object: the events it has handlers of (bits)
  std::vector<ScriptCycle> cycles_;       // bands whose handlers ran, innermost last
  CompiledView* afterDataOf_ = nullptr;   // the object whose OnAfterData runs
  const CompiledBand* printedBand_ = nullptr;  // the band whose OnAfterPrint handlers run
  int scriptCalls_ = 0;                   // the script runs for an expression: compile nothing
};

}  // namespace ventor::report::fill
