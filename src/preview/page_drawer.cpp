#include "preview/page_drawer.h"

#include <exception>
#include <memory>
#include <new>

#include "report/output/render.h"

namespace ventor::preview {

PageDrawer::PageDrawer(const report::PreparedReport& report, QObject* parent)
    : QObject(parent), report_(report), thread_([this] { run(); }) {}

PageDrawer::~PageDrawer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void PageDrawer::want(Kind kind, std::vector<Request> requests) {
  {
    std::lock_guard lock(mutex_);
    wanted_[kind].assign(requests.begin(), requests.end());
  }
  wake_.notify_all();
}

void PageDrawer::setComplete(bool complete) {
  std::lock_guard lock(mutex_);
  if (complete_ == complete) return;
  complete_ = complete;
  ++generation_;
}

void PageDrawer::setSearch(const QString& term, Qt::CaseSensitivity cs) {
  std::lock_guard lock(mutex_);
  if (term_ == term && cs_ == cs) return;
  term_ = term;
  cs_ = cs;
  ++generation_;
}

unsigned PageDrawer::generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

int PageDrawer::drawnCount() const {
  std::lock_guard lock(mutex_);
  return drawnCount_;
}

void PageDrawer::run() {
  // Fonts and pictures are decoded once per drawer, on its thread.
  std::unique_ptr<report::PageRenderer> renderer;
  for (;;) {
    Result r;
    bool complete = false;
    QString term;
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !wanted_[View].empty() || !wanted_[Thumbnail].empty(); });
      if (stop_) return;
      r.kind = wanted_[View].empty() ? Thumbnail : View;
      const Request q = wanted_[r.kind].front();
      wanted_[r.kind].pop_front();
      r.page = q.page;
      r.scale = q.scale;
      r.generation = generation_;
      complete = complete_;
      if (r.kind == View) {
        term = term_;
        cs = cs_;
      }
    }
    try {
      std::shared_ptr<const report::PreparedPage> page = report_.page(r.page);
      if (!page) throw std::runtime_error("stránka v sestavě není");
      if (!complete && !page->deferred.empty()) {
        // The total page count is not known yet.
        auto shown = std::make_shared<report::PreparedPage>(*page);
        shown->resolveDeferred(std::string_view("?"));
        page = std::move(shown);
      }
      // The report's pictures are known once its first page is there.
      if (!renderer) renderer = std::make_unique<report::PageRenderer>(report_.info().pictures);
      r.image = report::renderPage(*renderer, *page, 96.0 * r.scale);
      if (!term.isEmpty()) r.matches = findOnPage(*page, term, cs);
    } catch (const std::bad_alloc&) {
      r.image = QImage();
      r.error = QStringLiteral("nedostatek paměti");
    } catch (const std::exception& e) {
      r.image = QImage();
      r.error = QString::fromUtf8(e.what());
    }
    {
      std::lock_guard lock(mutex_);
      ++drawnCount_;
    }
    QMetaObject::invokeMethod(this, [this, r = std::move(r)] { emit drawn(r); }, Qt::QueuedConnection);
  }
}

}  // namespace ventor::preview
