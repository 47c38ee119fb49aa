#include "preview/text_search.h"

#include <QElapsedTimer>

#include <exception>
#include <tuple>

namespace ventor::preview {

namespace {

bool before(const TextMatch& m, int object, int offset) {
  return std::tie(m.object, m.offset) < std::tie(object, offset);
}

}  // namespace

TextSearch::TextSearch(const report::PreparedReport& report, QObject* parent) : QObject(parent), report_(report) {}

TextSearch::~TextSearch() { finishThread(); }

void TextSearch::finishThread() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  stop_ = false;
}

void TextSearch::stop() {
  finishThread();
  running_ = false;
  ++search_;
}

void TextSearch::start(const QString& term, Qt::CaseSensitivity cs, Place from, bool backward, int pageCount) {
  stop();
  if (term.isEmpty()) return;
  running_ = true;
  const unsigned search = search_;
  if (pageCount <= 0) {
    // No page yet (the fill has not finished the first one): nothing to find on.
    QMetaObject::invokeMethod(
        this,
        [this, search] {
          if (search != search_) return;
          running_ = false;
          emit notFound();
        },
        Qt::QueuedConnection);
    return;
  }
  from.page = std::clamp(from.page, 0, pageCount - 1);
  // Results are handed to the window's thread, where a result of a search stopped meanwhile
  // is dropped.
  auto post = [this, search](auto&& call) {
    QMetaObject::invokeMethod(
        this,
        [this, search, call = std::forward<decltype(call)>(call)] {
          if (search != search_) return;
          call();
        },
        Qt::QueuedConnection);
  };
  thread_ = std::thread([this, term, cs, from, backward, pageCount, post] {
    QElapsedTimer clock;
    clock.start();
    // The page searched from comes first (after the place) and last (before it).
    for (int k = 0; k <= pageCount && !stop_; ++k) {
      const int page = backward ? ((from.page - k) % pageCount + pageCount) % pageCount : (from.page + k) % pageCount;
      std::vector<TextMatch> matches;
      try {
        if (auto p = report_.page(page)) matches = findOnPage(*p, term, cs);
      } catch (const std::exception& e) {
        post([this, page, error = QString::fromUtf8(e.what())] {
          running_ = false;
          emit failed(page, error);
        });
        return;
      }
      const TextMatch* hit = nullptr;
      for (const TextMatch& m : matches) {
        if (k == 0 && from.object >= 0) {
          const bool after = before(TextMatch{from.object, from.offset, 0, {}}, m.object, m.offset);
          if (backward ? !before(m, from.object, from.offset) : !after) continue;
        }
        hit = &m;
        if (!backward) break;
      }
      if (hit) {
        post([this, page, m = *hit] {
          running_ = false;
          emit found(page, m);
        });
        return;
      }
      if (clock.elapsed() >= 100) {
        clock.restart();
        post([this, k, pageCount] { emit progress(k, pageCount); });
      }
    }
    if (stop_) return;
    post([this] {
      running_ = false;
      emit notFound();
    });
  });
}

}  // namespace ventor::preview
