// Printing bands: laid out, placed at the flow's position (on a new page, split, or beside
// the last record when they do not fit), with their child bands; subreports.
#include "report/fill/engine.h"

namespace ventor::report::fill {

namespace {

constexpr int kMaxSubreportDepth = 8;

// Bands that follow the data in the page's columns; the others span the page.
bool inFlow(BandType t) {
  return isDataBand(t) || t == BandType::Header || t == BandType::Footer || t == BandType::GroupHeader ||
         t == BandType::GroupFooter || t == BandType::Child || t == BandType::ColumnHeader || t == BandType::ColumnFooter;
}

}  // namespace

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
  scriptBefore(cb);
  if (cb.visible) {
    layout(cb);
    placeAt(cb, 0, 0);
  }
  scriptAfter(cb, cb.visible);
}

// Band columns: the records of a data band side by side, a new row when the row is full.
void Engine::placeInColumns(CompiledBand& cb, int64_t feedSeq) {
  const Band& b = *cb.band;
  if (out_.bandColumnsOf == &cb && out_.bandColumn + 1 < cb.columns) {
    ++out_.bandColumn;
  } else {
    flushBandColumns();
    out_.bandColumnsOf = nullptr;
    if (out_.paged && out_.y + cb.instHeight > out_.limit + kEps && out_.y > out_.bodyTop + kEps) {
      newPage(nullptr, feedSeq >= 0 ? feedSeq : totals_.seq());
      layout(cb);
    }
    out_.bandColumnsOf = &cb;
    out_.bandColumn = 0;
    out_.bandRowTop = out_.y;
    out_.bandRowHeight = 0;
  }
  out_.keeps.place(here());
  placeAt(cb, columnX() + out_.bandColumn * (b.columnWidth + b.columnGap), out_.bandRowTop);
  out_.bandRowHeight = std::max(out_.bandRowHeight, cb.instHeight);
}

// Places the laid-out band at the current position, breaking the page first when it does
// not fit (and splitting it over pages when it may be split).
void Engine::place(CompiledBand& cb, int64_t feedSeq) {
  const Band& b = *cb.band;
  const bool followsColumns = inFlow(b.type);
  auto x = [&] { return followsColumns ? columnX() : 0.0; };
  if (b.isDataBand() && cb.columns > 1 && b.columnWidth > 0 && !starting_) {
    placeInColumns(cb, feedSeq);
    return;
  }
  flushBandColumns();

  if (out_.paged && !starting_ && out_.y + cb.instHeight > out_.limit + kEps) {
    // A kept block that can move to the next page does so before a band in it is split.
    bool split = false;
    if (b.allowSplit && !out_.keeps.toMove(paginator_.sheet(), out_.column, out_.bodyTop)) split = splitHere(cb, x());
    if (!split) {
      newPage(nullptr, feedSeq >= 0 ? feedSeq : totals_.seq());
      layout(cb);  // page-dependent values may have changed
    }
    while (out_.y + cb.instHeight > out_.limit + kEps) {
      const double room = out_.limit - out_.y;
      if (split || b.allowSplit) {
        if (room > 0 && splitHere(cb, x())) {
          newPage(nullptr, totals_.seq());
          split = true;
          continue;
        }
        if (out_.y > out_.bodyTop + kEps) {
          newPage(nullptr, totals_.seq());
          continue;
        }
      }
      warn("Pás " + b.name + " je vyšší než stránka a je oříznut.");
      break;
    }
  }
  out_.keeps.place(here());
  placeAt(cb, x(), out_.y);
  out_.y += cb.instHeight;
}

// Draws the part of the band that fits above the free space's end; the rest stays laid out
// in the band for the next page. False when nothing of it fits.
bool Engine::splitHere(CompiledBand& cb, double x) {
  const double room = out_.limit - out_.y;
  if (room <= 0) return false;
  const FlowMark before = here();
  if (!splitBand(cb, room, out_.page, static_cast<float>(originX() + x), static_cast<float>(originY() + out_.y),
                 out_.nextBand, *this))
    return false;
  out_.keeps.place(before);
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
  scriptBefore(cb);
  if (!cb.visible || b.vertical) {
    scriptAfter(cb, false);
    if (b.printChildIfInvisible) emitChildren(band);
    return false;
  }
  if (b.resetPageNumbers && b.type == BandType::GroupHeader) {
    // A group that begins at the top of this page makes it the group's page 1.
    if (out_.y <= out_.bodyTop + kEps && out_.paged) paginator_.restartHere();
    else paginator_.restartOnNextSheet();
  }
  if (b.startNewPage && out_.paged && !starting_ && out_.y > out_.bodyTop + kEps)
    newPage(nullptr, feedSeq >= 0 ? feedSeq : totals_.seq());
  const bool keepChild = b.keepChild && cp.structure.childOf[static_cast<size_t>(band)] >= 0 && !starting_;
  const int keep = keepChild ? out_.keeps.open(true, totals_.seq()) : 0;
  layout(cb);
  if (script_ && cb.scriptObject >= 0) scriptFire(cb.scriptObject, script::Event::AfterCalcHeight);
  place(cb, feedSeq);
  scriptAfter(cb, true);
  resetAfter(band);
  emitChildren(band);
  if (keep) out_.keeps.close(keep);
  return true;
}

// The last reprint entry of the header band, when its run or group ends.
void Engine::removeReprint(int band) {
  for (size_t i = out_.reprints.size(); i-- > 0;) {
    if (out_.reprints[i] == band) {
      out_.reprints.erase(out_.reprints.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

// A subreport: its page's bands filled into a fragment, in a flow of their own without page
// breaks; the flow being filled waits meanwhile.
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
  Flow saved = std::move(out_);
  out_ = Flow{};
  out_.cp = &sp;
  out_.page = &fragment;
  out_.paged = false;
  out_.firstPage = false;
  out_.columnBottoms.assign(1, 0);
  const BandStructure& s = sp.structure;
  firePage(sp, script::Event::BeforePrint);
  if (s.reportTitle >= 0) emit(s.reportTitle);
  for (int root : s.roots) runData(root);
  flushBandColumns();
  if (s.reportSummary >= 0) emit(s.reportSummary);
  firePage(sp, script::Event::AfterPrint);
  const double height = out_.y;
  out_ = std::move(saved);
  --subreportDepth_;
  sp.inProgress = false;
  return height;
}

}  // namespace ventor::report::fill
