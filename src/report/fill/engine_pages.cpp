// Starting and finishing pages and columns, and breaking them where a band does not fit.
#include <cassert>

#include "report/fill/engine.h"

namespace ventor::report::fill {

bool Engine::footerOnThisPage(bool last) const {
  const int f = out_.cp->structure.pageFooter;
  if (f < 0) return false;
  const CompiledBand& cb = out_.cp->bands[static_cast<size_t>(f)];
  const Band& b = *cb.band;
  if (!cb.visible) return false;
  const bool first = out_.firstPage;
  if (first && last && b.printOnSinglePage) return true;
  return (!first || b.printOnFirstPage) && (!last || b.printOnLastPage);
}

double Engine::columnX() const {
  const auto& xs = out_.cp->columnX;
  return xs[std::min(static_cast<size_t>(out_.column), xs.size() - 1)];
}

FlowMark Engine::here() const {
  return {markOf(*out_.page), out_.y, out_.column, paginator_.sheet(), out_.reprints.size(), out_.nextBand};
}

// A new sheet and everything it starts with: the page's background, the overlay under the
// bands, the objects placed on the page, the title and the page header, then a column.
void Engine::startPage(bool first) {
  CPage& cp = *out_.cp;
  const ReportPage& p = *cp.page;
  auto page = paginator_.newSheet(p);
  ++epoch_;
  out_.owned = page;
  out_.page = page.get();
  out_.firstPage = first;
  out_.footerPlaced = false;
  out_.nextBand = 0;
  out_.y = 0;
  out_.column = 0;
  out_.columnBottoms.assign(cp.columnX.size(), 0);
  out_.bandColumnsOf = nullptr;

  if (p.mirrorMargins && paginator_.sheet() % 2 == 0) {
    // Even sheets (the backs in duplex) swap the left and right margins; the page number may
    // start again where the paper does not.
    cp.originX = p.rightMargin * kPxPerMm;
  } else {
    cp.originX = p.leftMargin * kPxPerMm;
  }

  const RectF area{static_cast<float>(cp.originX), static_cast<float>(cp.originY), static_cast<float>(cp.width),
                   static_cast<float>(p.endlessHeight ? 0 : cp.height)};
  if (!p.endlessHeight) drawPaint(*page, area, paintOf(p.fill));
  starting_ = true;
  const BandStructure& s = cp.structure;
  if (s.overlay >= 0 && !cp.bands[static_cast<size_t>(s.overlay)].band->printOnTop) placeFixed(s.overlay);
  if (!cp.objects.empty()) {
    band_ = nullptr;
    scriptBeforeObjects(cp.objects);
    layoutObjects(cp.objects, cp.width, cp.height, *this, epoch_);
    drawObjects(cp.objects, *page, static_cast<float>(cp.originX), static_cast<float>(cp.originY), out_.nextBand, *this);
    scriptAfterObjects(cp.objects);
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

// The column header and the headers of the runs and groups that go on here, outer first.
void Engine::startColumn(size_t reprintCount) {
  CPage& cp = *out_.cp;
  const bool wasStarting = starting_;
  starting_ = true;
  out_.y = out_.colTop;
  if (cp.structure.columnHeader >= 0) emit(cp.structure.columnHeader);
  for (size_t i = 0; i < reprintCount && i < out_.reprints.size(); ++i) emit(out_.reprints[i]);
  out_.bodyTop = out_.y;
  starting_ = wasStarting;
}

// The column footer shows the totals of what was printed before moveSeq.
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
  if (out_.paged) totals_.restart(TotalsLedger::Scope::Column, moveSeq);
}

// The page footer, the overlay over the bands and the page's frame; a page that grows with
// its content gets its height and its background.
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
    scriptBefore(cb);
    if (cb.visible) {
      const double h = layout(cb);
      const double y = p.endlessHeight ? contentBottom : cp.height - h;
      placeAt(cb, 0, y);
      contentBottom = y + h;
      out_.footerPlaced = true;
    }
    scriptAfter(cb, cb.visible);
    if (cb.visible) emitChildren(s.pageFooter);
  }
  totals_.restart(TotalsLedger::Scope::Page, moveSeq);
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
  out_.page = nullptr;
  paginator_.finishSheet(std::move(out_.owned));
}

// Goes on in the next column, or on a new page. Page and column totals at the break: the
// footers show what was printed before moveSeq; what comes after it counts again there.
void Engine::nextColumnOrPage(const Keep* moving, int64_t moveSeq) {
  const size_t reprints = moving ? moving->at.reprints : out_.reprints.size();
  totals_.rewind(moveSeq, locale());
  if (static_cast<size_t>(out_.column) + 1 < out_.cp->columnX.size()) {
    finishColumnAt(moveSeq);
    ++out_.column;
    startColumn(reprints);
    totals_.replay(moveSeq, locale());
    return;
  }
  finishPageAt(false, moveSeq);
  sendPage();
  // Only the reprints open before the moved block: the block brings its own headers along.
  std::vector<int> all = out_.reprints;
  out_.reprints.resize(std::min(reprints, all.size()));
  startPage(false);
  out_.reprints = std::move(all);
  totals_.replay(moveSeq, locale());
}

// Breaks the page (or column) because a band does not fit. A kept block that began on this
// page below its top moves along to the new one: its output is cut off this page and placed
// at the top of the next, the output after it (the band that did not fit) follows there.
//
// `moving` points into the keep stack and is held across the break: while a page or column
// starts, bands print with `starting_` set, which opens no kept block and closes none, so
// the stack keeps its blocks and the pointer stays valid.
void Engine::newPage(Keep* moving, int64_t moveSeq) {
  flushBandColumns();
  if (!out_.paged) return;
  if (!moving) moving = out_.keeps.toMove(paginator_.sheet(), out_.column, out_.bodyTop);
  if (!moving) {
    nextColumnOrPage(nullptr, moveSeq);
    return;
  }
  const FlowMark from = moving->at;
  cutTail(*out_.page, from.mark, scratchTail_);
  const double tailHeight = out_.y - from.y;
  const double oldX = columnX();
  const int32_t bandsInTail = out_.nextBand - from.band;
  out_.y = from.y;
  out_.nextBand = from.band;
  [[maybe_unused]] const size_t keeps = out_.keeps.size();
  nextColumnOrPage(moving, std::min(moveSeq, moving->flowSeq));
  assert(out_.keeps.size() == keeps && "a page start opened or closed a kept block");
  const double dy = out_.y - from.y;
  const double dx = columnX() - oldX;
  const int32_t bandShift = out_.nextBand - from.band;
  const FlowMark to = here();
  appendFragment(*out_.page, scratchTail_, static_cast<float>(dx), static_cast<float>(dy), bandShift);
  out_.keeps.moved(*moving, to, dy, bandShift);
  out_.y += tailHeight;
  out_.nextBand += bandsInTail;
}

}  // namespace ventor::report::fill
