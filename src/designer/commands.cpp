#include "designer/commands.h"

#include <algorithm>

namespace ventor::designer {

namespace {

// A band's or page's own values over the stored ones, keeping its content.
void setBandHead(report::Band& band, const report::Band& head) {
  std::vector<report::View> objects = std::move(band.objects);
  band = head;
  band.objects = std::move(objects);
}

report::Band headOf(report::Band b) {
  b.objects.clear();
  return b;
}

report::ReportPage headOf(report::ReportPage p) {
  p.bands.clear();
  p.objects.clear();
  return p;
}

}  // namespace

void ReplaceObjects::apply(report::Template& t) {
  for (const Item& i : items_)
    if (report::View* v = findObject(t, i.ref)) *v = i.after;
}

void ReplaceObjects::revert(report::Template& t) {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if (report::View* v = findObject(t, it->ref)) *v = it->before;
}

ReplaceBands::ReplaceBands(std::string text, std::vector<Item> items) : Command(std::move(text)), items_(std::move(items)) {
  for (Item& i : items_) {
    i.before = headOf(std::move(i.before));
    i.after = headOf(std::move(i.after));
  }
}

void ReplaceBands::apply(report::Template& t) {
  for (const Item& i : items_) setBandHead(t.pages.at(static_cast<size_t>(i.page)).bands.at(static_cast<size_t>(i.band)), i.after);
}

void ReplaceBands::revert(report::Template& t) {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    setBandHead(t.pages.at(static_cast<size_t>(it->page)).bands.at(static_cast<size_t>(it->band)), it->before);
}

ReplacePage::ReplacePage(std::string text, int page, report::ReportPage was, report::ReportPage now)
    : Command(std::move(text)), page_(page), before_(headOf(std::move(was))), after_(headOf(std::move(now))) {}

namespace {
void setPageHead(report::ReportPage& page, const report::ReportPage& head) {
  std::vector<report::Band> bands = std::move(page.bands);
  std::vector<report::View> objects = std::move(page.objects);
  page = head;
  page.bands = std::move(bands);
  page.objects = std::move(objects);
}
}  // namespace

void ReplacePage::apply(report::Template& t) { setPageHead(t.pages.at(static_cast<size_t>(page_)), after_); }
void ReplacePage::revert(report::Template& t) { setPageHead(t.pages.at(static_cast<size_t>(page_)), before_); }

namespace {
report::Template headOf(report::Template t) {
  t.pages.clear();
  return t;
}
void setReportHead(report::Template& t, const report::Template& head) {
  std::vector<report::ReportPage> pages = std::move(t.pages);
  t = head;
  t.pages = std::move(pages);
}
}  // namespace

ReplaceReport::ReplaceReport(std::string text, report::Template was, report::Template now)
    : Command(std::move(text)), before_(headOf(std::move(was))), after_(headOf(std::move(now))) {}

void ReplaceReport::apply(report::Template& t) { setReportHead(t, after_); }
void ReplaceReport::revert(report::Template& t) { setReportHead(t, before_); }

void InsertPage::put(report::Template& t) {
  const size_t at = std::min(static_cast<size_t>(std::max(index_, 0)), t.pages.size());
  t.pages.insert(t.pages.begin() + static_cast<std::ptrdiff_t>(at), page_);
}

void InsertPage::take(report::Template& t) {
  if (index_ < 0 || index_ >= static_cast<int>(t.pages.size())) return;
  page_ = std::move(t.pages[static_cast<size_t>(index_)]);
  t.pages.erase(t.pages.begin() + index_);
}

InsertObjects::InsertObjects(std::string text, std::vector<Item> items, bool insert)
    : Command(std::move(text)), items_(std::move(items)), insert_(insert) {
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.ref < b.ref; });
}

void InsertObjects::put(report::Template& t) {
  // Ascending: each index is the object's place once those before it are in.
  for (Item& i : items_) {
    std::vector<report::View>& list = objectsOf(t, i.ref.page, i.ref.band);
    const size_t at = std::min(static_cast<size_t>(std::max(i.ref.index, 0)), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), i.view);
  }
}

void InsertObjects::take(report::Template& t) {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    std::vector<report::View>& list = objectsOf(t, it->ref.page, it->ref.band);
    if (it->ref.index < 0 || it->ref.index >= static_cast<int>(list.size())) continue;
    auto at = list.begin() + it->ref.index;
    it->view = std::move(*at);
    list.erase(at);
  }
}

InsertBands::InsertBands(std::string text, std::vector<Item> items, bool insert)
    : Command(std::move(text)), items_(std::move(items)), insert_(insert) {
  std::sort(items_.begin(), items_.end(),
            [](const Item& a, const Item& b) { return std::pair(a.page, a.index) < std::pair(b.page, b.index); });
}

void InsertBands::put(report::Template& t) {
  for (Item& i : items_) {
    std::vector<report::Band>& list = t.pages.at(static_cast<size_t>(i.page)).bands;
    const size_t at = std::min(static_cast<size_t>(std::max(i.index, 0)), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), i.band);
  }
}

void InsertBands::take(report::Template& t) {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    std::vector<report::Band>& list = t.pages.at(static_cast<size_t>(it->page)).bands;
    if (it->index < 0 || it->index >= static_cast<int>(list.size())) continue;
    auto at = list.begin() + it->index;
    it->band = std::move(*at);
    list.erase(at);
  }
}

void CommandSequence::apply(report::Template& t) {
  for (auto& c : parts_) c->apply(t);
}

void CommandSequence::revert(report::Template& t) {
  for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) (*it)->revert(t);
}

}  // namespace ventor::designer
