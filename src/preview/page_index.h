// What the preview knows of every page without reading it again: its paper and its outline
// entries, collected as the pages come from the fill (the index watches the fill as a second
// sink) or in one pass over a report prepared before.
//
// The fill adds on its thread while the window reads: every member is thread-safe.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "report/pages/prepared.h"

namespace ventor::preview {

class PageIndex : public report::PageSink {
 public:
  struct Paper {
    float widthMm = 210, heightMm = 297;
  };
  // An outline entry of a band, with the page it stands on.
  struct OutlineEntry {
    std::string text;  // UTF-8
    int level = 0;
    int page = 0;      // 0-based
    float y = 0;       // px from the top of the page
  };

  void begin(const report::ReportInfo& info) override;
  void addPage(std::shared_ptr<const report::PreparedPage> page) override;
  void finish(int totalPages) override;
  // A stopped fill leaves no pages, as the prepared report it indexes.
  void abort() override;

  // Indexes a report prepared before (begin, every page, finish).
  void scan(const report::PreparedReport& report);

  int count() const;
  Paper paper(int page) const;
  // The papers of the pages from `first` on, as far as they are known.
  std::vector<Paper> papersFrom(int first) const;
  // The outline entries from the `first`-th on, in report order.
  std::vector<OutlineEntry> outlineFrom(size_t first) const;
  bool finished() const;
  // The total page count the fill gave at its end (0 before).
  int total() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Paper> papers_;
  std::vector<OutlineEntry> outline_;
  bool finished_ = false;
  int total_ = 0;
};

}  // namespace ventor::preview
