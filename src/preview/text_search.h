// Finding a text in a whole report: page by page from where the search starts, on a thread of
// its own, so that a search through 100,000 pages leaves the window responsive and can be
// stopped. The results come on the window's thread.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <optional>
#include <thread>
#include <utility>

#include "preview/page_text.h"
#include "report/pages/prepared.h"

namespace ventor::preview {

class TextSearch : public QObject {
  Q_OBJECT

 public:
  // A place in the report: a page and a match on it (its object and offset).
  struct Place {
    int page = 0;
    int object = -1;  // -1: before the first match of the page
    int offset = 0;
  };

  explicit TextSearch(const report::PreparedReport& report, QObject* parent = nullptr);
  ~TextSearch() override;

  // Looks for the next (or, backward, the previous) occurrence of term after `from`, through
  // `pageCount` pages, going round the end of the report once. A search that runs is stopped
  // first.
  void start(const QString& term, Qt::CaseSensitivity cs, Place from, bool backward, int pageCount);
  void stop();
  bool running() const { return running_; }

 signals:
  void progress(int pagesSearched, int pageCount);
  void found(int page, const ventor::preview::TextMatch& match);
  void notFound();
  void failed(int page, const QString& error);

 private:
  void finishThread();

  const report::PreparedReport& report_;
  std::atomic<bool> stop_{false};
  bool running_ = false;
  unsigned search_ = 0;  // which search the results belong to
  std::thread thread_;
};

}  // namespace ventor::preview
