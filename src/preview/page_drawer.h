// Draws prepared pages for the preview on a thread of its own, with the same painter renderer
// that prints and writes images, so that the screen shows what prints.
//
// The window says what it wants now (the pages in view at the zoom shown, the thumbnails in
// view), most wanted first; each wish replaces the earlier wishes of its kind that have not been
// drawn, so scrolling fast through a long report never queues pages that went by. Pages in view
// come before thumbnails. A drawn page comes back through `drawn` on the window's thread, with
// the matches of the search term on it. A page that cannot be read (a damaged page cache)
// comes back with the reason instead of a picture.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "preview/page_text.h"
#include "report/pages/prepared.h"

namespace ventor::preview {

class PageDrawer : public QObject {
  Q_OBJECT

 public:
  enum Kind { View = 0, Thumbnail = 1 };
  struct Request {
    int page = 0;
    double scale = 1;  // device pixels per page px
    bool operator==(const Request&) const = default;
  };
  struct Result {
    Kind kind = View;
    int page = 0;
    double scale = 1;
    unsigned generation = 0;
    QImage image;                     // null when the page could not be drawn
    std::vector<TextMatch> matches;   // of the search term (pages in view only)
    QString error;                    // why the page could not be drawn
  };

  explicit PageDrawer(const report::PreparedReport& report, QObject* parent = nullptr);
  ~PageDrawer() override;

  void want(Kind kind, std::vector<Request> requests);
  // The report is complete: pages drawn from now on show the total page count where the
  // template asks for it (before, they show "?").
  void setComplete(bool complete);
  // The term whose matches come with every page in view.
  void setSearch(const QString& term, Qt::CaseSensitivity cs);
  // Changes with setComplete and setSearch: results of an older generation are out of date.
  unsigned generation() const;
  // Pages drawn since the drawer started (for tests and benchmarks).
  int drawnCount() const;

 signals:
  void drawn(const ventor::preview::PageDrawer::Result& result);

 private:
  void run();

  const report::PreparedReport& report_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Request> wanted_[2];
  bool stop_ = false;
  bool complete_ = false;
  QString term_;
  Qt::CaseSensitivity cs_ = Qt::CaseInsensitive;
  unsigned generation_ = 1;
  int drawnCount_ = 0;
  std::thread thread_;
};

}  // namespace ventor::preview
