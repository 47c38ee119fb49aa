#include "report/fill/paginator.h"

#include "report/pages/output_limits.h"

namespace ventor::report::fill {

std::shared_ptr<PreparedPage> Paginator::newSheet(const ReportPage& p) {
  if (restartPending_) {
    restartPending_ = false;
    pageNo_ = 0;
    endSegment();
  }
  checkPageCount(sheet_ + 1, maxPages_);
  ++pageNo_;
  ++sheet_;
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
  return page;
}

void Paginator::finishSheet(std::shared_ptr<PreparedPage> page) {
  lastSize_ = markOf(*page);
  handOn(std::move(page));
}

void Paginator::flushHeld() {
  if (held_) handOn(std::move(held_));
  held_.reset();
}

void Paginator::handOnRest() {
  flushHeld();
  endSegment();
}

void Paginator::restartHere() {
  if (segmented_ && !segment_.empty()) endSegment();
  pageNo_ = 1;
}

// A finished page goes to the sink, unless its texts wait for the page count of its
// numbering segment.
void Paginator::handOn(std::shared_ptr<PreparedPage> page) {
  if (segmented_) {
    segment_.push_back(std::move(page));
    return;
  }
  send(std::move(page));
}

void Paginator::endSegment() {
  if (!segmented_ || segment_.empty()) return;
  const int total = static_cast<int>(segment_.size());
  segmentTotals_.push_back(total);
  for (auto& page : segment_) {
    page->resolveDeferred(total);
    send(std::move(page));
  }
  segment_.clear();
}

void Paginator::send(std::shared_ptr<PreparedPage> page) {
  ++pagesOut_;
  sink_.addPage(std::move(page));
  if (progress_ && !progress_(pagesOut_)) throw Cancelled{};
}

}  // namespace ventor::report::fill
