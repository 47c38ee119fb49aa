// Page numbers and finished pages on their way to the sink.
//
// The paginator hands out new sheets (sized by their page template, with room reserved as
// the last page needed) and numbers them: [Page] counts on, restarting where a page template
// or a group asks (ResetPageNumbers). Finished pages go to the sink in order, each once,
// after which the fill never touches them again. While page numbers restart somewhere and a
// text shows the page count, pages wait for the end of their numbering segment, whose count
// they show. The last page of a page template may be held back for a following template
// that prints on it (PrintOnPreviousPage).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "report/fill/fragment.h"
#include "report/model/template.h"
#include "report/pages/prepared.h"

namespace ventor::report::fill {

// Thrown when the host's progress callback asks to stop.
struct Cancelled {};

class Paginator {
 public:
  // `segmented`: page numbers restart somewhere and some text shows the segment's count.
  Paginator(PageSink& sink, const std::function<bool(int pages)>& progress, bool segmented, int maxPages)
      : sink_(sink), progress_(progress), segmented_(segmented), maxPages_(maxPages) {}

  void begin(const ReportInfo& info) { sink_.begin(info); }
  // The fill is over: the held page and the last segment go on.
  void handOnRest();
  // The fill is complete: the sink learns the page count.
  void finish() { sink_.finish(pagesOut_); }
  // The fill stopped (cancelled or failed): the sink drops what it has.
  void abort() { sink_.abort(); }

  // A new sheet of the page template: the next page number (1 after a restart). Beyond the
  // most pages a report may have, throws OutputLimitError.
  std::shared_ptr<PreparedPage> newSheet(const ReportPage& page);
  // The sheet is finished and goes on; its size is the guess for the next one.
  void finishSheet(std::shared_ptr<PreparedPage> page);

  // The page of a template's end kept for a following PrintOnPreviousPage template.
  void hold(std::shared_ptr<PreparedPage> page) { held_ = std::move(page); }
  std::shared_ptr<PreparedPage> takeHeld() { return std::move(held_); }
  bool holding() const { return held_ != nullptr; }
  void flushHeld();

  // Page numbers start again at 1 on the next sheet, or on this one (a group that begins at
  // its top).
  void restartOnNextSheet() { restartPending_ = true; }
  bool restartPending() const { return restartPending_; }
  void restartHere();

  int pageNo() const { return pageNo_; }
  int64_t sheet() const { return sheet_; }
  int pagesOut() const { return pagesOut_; }
  bool segmented() const { return segmented_; }
  // The page counts of the numbering segments that have ended.
  const std::vector<int>& segmentTotals() const { return segmentTotals_; }

 private:
  void handOn(std::shared_ptr<PreparedPage> page);
  void endSegment();
  void send(std::shared_ptr<PreparedPage> page);

  PageSink& sink_;
  const std::function<bool(int)>& progress_;
  const bool segmented_;
  const int maxPages_;
  int pageNo_ = 0;       // [Page]
  int64_t sheet_ = 0;    // sheets handed out
  int pagesOut_ = 0;     // pages handed to the sink
  bool restartPending_ = false;
  std::vector<std::shared_ptr<PreparedPage>> segment_;
  std::vector<int> segmentTotals_;
  std::shared_ptr<PreparedPage> held_;
  PageMark lastSize_;    // how much the last page held
};

}  // namespace ventor::report::fill
