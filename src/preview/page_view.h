// The pages of a report on screen: one long strip of pages (or rows of them) to scroll
// through, at a zoom chosen by mode (whole page, page width, many pages side by side) or
// freely. Pages come from the page drawer at the zoom shown and are kept in a small cache;
// until a page is drawn, a drawing at another zoom stands in for it, else a blank sheet.
//
// Only the pages in view cost anything: the layout is a list of row positions (a report of
// 100,000 pages is 100,000 numbers), and the scroll range is that of the whole strip.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>

#include <cstdint>
#include <list>
#include <optional>
#include <set>
#include <vector>

#include "preview/page_drawer.h"
#include "preview/page_index.h"

namespace ventor::preview {

class PreviewDocument;

class PageView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  enum class Mode { Free, WholePage, PageWidth, ManyPages };
  static constexpr double kMinZoom = 0.1, kMaxZoom = 8.0;

  explicit PageView(QWidget* parent = nullptr);
  ~PageView() override;

  // The document and its drawer (both outlive their use here); null clears the view.
  void setDocument(const PreviewDocument* document, PageDrawer* drawer);
  // The document has more pages.
  void pagesAdded(int count);
  // The report is complete: pages drawn with "?" for the page count are drawn again.
  void reportCompleted();
  // What the view says where there is no page (empty: nothing).
  void setMessage(const QString& text);

  Mode mode() const { return mode_; }
  void setMode(Mode mode);
  // The zoom shown (1 = 100 %), whatever the mode.
  double zoom() const { return zoom_; }
  // Free zoom, keeping the point under anchor (viewport px; default the centre) in place.
  void setZoom(double zoom, std::optional<QPoint> anchor = std::nullopt);
  void zoomIn();
  void zoomOut();

  int pageCount() const { return static_cast<int>(papers_.size()); }
  int currentPage() const { return current_; }
  // Brings the page (0-based) to the top of the view, y px (96 dpi) below its top edge.
  void goToPage(int page, float y = 0);
  void nextPage();
  void previousPage();
  void firstPage();
  void lastPage();

  // The marked match of a search (drawn stronger than the other matches), and shown.
  void showMatch(int page, const TextMatch& match);
  void clearMatch();

  // Where the page is in the viewport (also outside it).
  QRect pageRect(int page) const;
  // The pages in view, top to bottom.
  std::vector<int> visiblePages() const;
  // Whether the page is on screen drawn at the zoom shown, complete (for tests and benchmarks).
  bool pageShown(int page) const;
  // The drawing of the page in the cache at the zoom shown, null when there is none.
  QImage pageImage(int page) const;
  // The matches of the search term on the page as drawn at the zoom shown.
  std::vector<TextMatch> matchesOn(int page) const;
  // Takes a page drawn by the drawer.
  void takeDrawn(const PageDrawer::Result& result);

 signals:
  void currentPageChanged(int page);
  void zoomChanged();
  // A page could not be drawn (its reason in Czech); said once per page.
  void pageFailed(int page, const QString& error);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Drawn {
    int page;
    int scaleKey;
    unsigned generation;
    QImage image;
    std::vector<TextMatch> matches;
    QString error;
  };

  double fitZoom() const;
  void relayout(std::optional<QPoint> anchor = std::nullopt);
  void updateScrollBars();
  // Content coordinates (px of the strip) of a page's top-left corner.
  QPoint pageOrigin(int page) const;
  QSize pageSize(int page) const;
  int rowAt(qint64 contentY) const;
  // The page and the point on it (page px) under a viewport position; nothing off the pages.
  std::optional<std::pair<int, QPointF>> pageAt(QPoint viewportPos) const;
  void updateCurrentFromScroll();
  void setCurrent(int page);
  void requestPages();
  double deviceScale() const;
  int scaleKey() const;
  const Drawn* bestDrawing(int page) const;
  void touch(int page);

  const PreviewDocument* document_ = nullptr;
  PageDrawer* drawer_ = nullptr;
  std::vector<PageIndex::Paper> papers_;
  float maxWidthPx_ = 0, maxHeightPx_ = 0;
  Mode mode_ = Mode::WholePage;
  double zoom_ = 1;
  int columns_ = 1;
  std::vector<qint64> rowTop_;  // content y of every row, and the end of the strip last
  qint64 contentWidth_ = 0;
  int current_ = 0;
  bool navigating_ = false;
  QString message_;
  std::list<Drawn> drawn_;  // most recently used first
  size_t drawnBytes_ = 0;
  std::set<int> failed_;
  std::optional<std::pair<int, TextMatch>> match_;
  std::optional<QPoint> dragFrom_;
};

}  // namespace ventor::preview
