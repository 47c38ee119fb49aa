#include "preview/page_index.h"

namespace ventor::preview {

void PageIndex::begin(const report::ReportInfo&) {
  std::lock_guard lock(mutex_);
  papers_.clear();
  outline_.clear();
  finished_ = false;
  total_ = 0;
}

void PageIndex::addPage(std::shared_ptr<const report::PreparedPage> page) {
  std::lock_guard lock(mutex_);
  const int number = static_cast<int>(papers_.size());
  papers_.push_back({page->widthMm, page->heightMm});
  for (const report::OutlineEntry& e : page->outline) outline_.push_back({e.text, e.level, number, e.y});
}

void PageIndex::finish(int totalPages) {
  std::lock_guard lock(mutex_);
  finished_ = true;
  total_ = totalPages;
}

void PageIndex::abort() {
  std::lock_guard lock(mutex_);
  papers_.clear();
  outline_.clear();
  finished_ = false;
  total_ = 0;
}

void PageIndex::scan(const report::PreparedReport& report) { report.replay(*this); }

int PageIndex::count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(papers_.size());
}

PageIndex::Paper PageIndex::paper(int page) const {
  std::lock_guard lock(mutex_);
  if (page < 0 || static_cast<size_t>(page) >= papers_.size()) return {};
  return papers_[static_cast<size_t>(page)];
}

std::vector<PageIndex::Paper> PageIndex::papersFrom(int first) const {
  std::lock_guard lock(mutex_);
  if (first < 0 || static_cast<size_t>(first) >= papers_.size()) return {};
  return {papers_.begin() + first, papers_.end()};
}

std::vector<PageIndex::OutlineEntry> PageIndex::outlineFrom(size_t first) const {
  std::lock_guard lock(mutex_);
  if (first >= outline_.size()) return {};
  return {outline_.begin() + static_cast<std::ptrdiff_t>(first), outline_.end()};
}

bool PageIndex::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

int PageIndex::total() const {
  std::lock_guard lock(mutex_);
  return total_;
}

}  // namespace ventor::preview
