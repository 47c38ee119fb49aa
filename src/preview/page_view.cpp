#include "preview/page_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "preview/preview_document.h"

namespace ventor::preview {

namespace {

constexpr int kMargin = 12;  // around the strip, px
constexpr int kGap = 12;     // between pages and rows, px
// Drawn pages kept: a few screens' worth at any zoom.
constexpr size_t kCacheBytes = size_t{48} << 20;
// A4 in page px, for a view that has no page yet.
constexpr float kA4WidthPx = 210 * 96 / 25.4f, kA4HeightPx = 297 * 96 / 25.4f;
constexpr double kZoomSteps[] = {0.1, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4, 6, 8};

const QColor kBackground(0x70, 0x70, 0x70);
const QColor kMatch(255, 230, 0, 110);
const QColor kCurrentMatch(255, 120, 0, 150);

float pxOf(float mm) { return mm * 96.0f / 25.4f; }

}  // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  viewport()->setAutoFillBackground(false);
  viewport()->setCursor(Qt::OpenHandCursor);
  verticalScrollBar()->setSingleStep(48);
  horizontalScrollBar()->setSingleStep(48);
}

PageView::~PageView() = default;

void PageView::setDocument(const PreviewDocument* document, PageDrawer* drawer) {
  document_ = document;
  drawer_ = drawer;
  papers_.clear();
  maxWidthPx_ = maxHeightPx_ = 0;
  drawn_.clear();
  drawnBytes_ = 0;
  failed_.clear();
  match_.reset();
  current_ = 0;
  if (document_) pagesAdded(document_->pageCount());
  relayout();
  navigating_ = true;
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  navigating_ = false;
  viewport()->update();
}

void PageView::pagesAdded(int count) {
  if (!document_ || count <= pageCount()) return;
  const bool first = papers_.empty();
  for (const PageIndex::Paper& p : document_->index().papersFrom(pageCount())) {
    if (pageCount() >= count) break;
    papers_.push_back(p);
    maxWidthPx_ = std::max(maxWidthPx_, pxOf(p.widthMm));
    maxHeightPx_ = std::max(maxHeightPx_, pxOf(p.heightMm));
  }
  relayout();
  if (first) {
    navigating_ = true;
    verticalScrollBar()->setValue(0);
    navigating_ = false;
    emit currentPageChanged(current_);
  }
  viewport()->update();
}

void PageView::reportCompleted() { viewport()->update(); }

void PageView::setMessage(const QString& text) {
  message_ = text;
  viewport()->update();
}

void PageView::setMode(Mode mode) {
  mode_ = mode;
  relayout();
  emit zoomChanged();
}

void PageView::setZoom(double zoom, std::optional<QPoint> anchor) {
  mode_ = Mode::Free;
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  relayout(anchor);
  emit zoomChanged();
}

void PageView::zoomIn() {
  for (double step : kZoomSteps) {
    if (step > zoom_ * 1.001) return setZoom(step);
  }
  setZoom(kMaxZoom);
}

void PageView::zoomOut() {
  for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
    if (*it < zoom_ * 0.999) return setZoom(*it);
  }
  setZoom(kMinZoom);
}

double PageView::fitZoom() const {
  const double w = maxWidthPx_ > 0 ? maxWidthPx_ : kA4WidthPx;
  const double h = maxHeightPx_ > 0 ? maxHeightPx_ : kA4HeightPx;
  const double vw = viewport()->width(), vh = viewport()->height();
  double z = zoom_;
  switch (mode_) {
    case Mode::Free: break;
    case Mode::WholePage: z = std::min((vw - 2 * kMargin) / w, (vh - 2 * kMargin) / h); break;
    case Mode::PageWidth: z = (vw - 2 * kMargin) / w; break;
    case Mode::ManyPages: z = std::min((vh - 2 * kMargin) / h, (vw - 3 * kMargin) / (2 * w)); break;
  }
  return std::clamp(z, kMinZoom, kMaxZoom);
}

QSize PageView::pageSize(int page) const {
  const PageIndex::Paper& p = papers_[static_cast<size_t>(page)];
  return QSize(std::max(1, static_cast<int>(std::lround(pxOf(p.widthMm) * zoom_))),
               std::max(1, static_cast<int>(std::lround(pxOf(p.heightMm) * zoom_))));
}

void PageView::relayout(std::optional<QPoint> anchor) {
  // What stays in place: the page point under the anchor, else the top of the view.
  const QPoint at = anchor.value_or(QPoint(viewport()->width() / 2, 0));
  std::optional<std::pair<int, QPointF>> keep = pageAt(at);
  if (!keep && !papers_.empty() && !rowTop_.empty()) {
    const QPoint origin = pageOrigin(current_);
    keep = std::make_pair(current_, QPointF(0, (verticalScrollBar()->value() + at.y() - origin.y()) / zoom_));
  }

  zoom_ = fitZoom();
  const double w = maxWidthPx_ > 0 ? maxWidthPx_ : kA4WidthPx;
  columns_ = 1;
  if (mode_ == Mode::ManyPages) {
    const int cell = static_cast<int>(std::lround(w * zoom_)) + kGap;
    columns_ = std::max(1, (viewport()->width() - 2 * kMargin + kGap) / std::max(1, cell));
  }
  const int n = pageCount();
  const int rows = (n + columns_ - 1) / columns_;
  rowTop_.assign(static_cast<size_t>(rows) + 1, 0);
  qint64 y = kMargin, widest = 0;
  for (int r = 0; r < rows; ++r) {
    rowTop_[static_cast<size_t>(r)] = y;
    int height = 0, width = 0;
    for (int i = r * columns_; i < std::min(n, (r + 1) * columns_); ++i) {
      const QSize s = pageSize(i);
      height = std::max(height, s.height());
      width += s.width() + (i > r * columns_ ? kGap : 0);
    }
    widest = std::max<qint64>(widest, width);
    y += height + kGap;
  }
  rowTop_[static_cast<size_t>(rows)] = y;
  contentWidth_ = widest + 2 * kMargin;
  updateScrollBars();

  if (keep && keep->first < n) {
    const QPoint origin = pageOrigin(keep->first);
    navigating_ = true;
    verticalScrollBar()->setValue(
        static_cast<int>(std::lround(origin.y() + keep->second.y() * zoom_ - at.y())));
    if (anchor) {
      horizontalScrollBar()->setValue(
          static_cast<int>(std::lround(origin.x() + keep->second.x() * zoom_ - at.x())));
    }
    navigating_ = false;
  }
  viewport()->update();
}

void PageView::updateScrollBars() {
  const qint64 height = rowTop_.size() > 1 ? rowTop_.back() - kGap + kMargin : 0;
  const int vh = viewport()->height(), vw = viewport()->width();
  const qint64 maxY = std::clamp<qint64>(height - vh, 0, std::numeric_limits<int>::max());
  verticalScrollBar()->setRange(0, static_cast<int>(maxY));
  verticalScrollBar()->setPageStep(vh);
  horizontalScrollBar()->setRange(0, static_cast<int>(std::max<qint64>(0, contentWidth_ - vw)));
  horizontalScrollBar()->setPageStep(vw);
}

QPoint PageView::pageOrigin(int page) const {
  const int row = page / columns_;
  const int first = row * columns_, last = std::min(pageCount(), first + columns_);
  int rowWidth = 0, before = 0;
  for (int i = first; i < last; ++i) {
    const int w = pageSize(i).width() + (i > first ? kGap : 0);
    rowWidth += w;
    if (i < page) before += w;
  }
  if (page > first) before += kGap;
  const qint64 width = std::max<qint64>(viewport()->width(), contentWidth_);
  const qint64 x = (width - rowWidth) / 2 + before;
  return QPoint(static_cast<int>(x), static_cast<int>(rowTop_[static_cast<size_t>(row)]));
}

int PageView::rowAt(qint64 contentY) const {
  if (rowTop_.size() < 2) return 0;
  auto it = std::upper_bound(rowTop_.begin(), rowTop_.end() - 1, contentY);
  const int row = static_cast<int>(it - rowTop_.begin()) - 1;
  return std::clamp(row, 0, static_cast<int>(rowTop_.size()) - 2);
}

std::optional<std::pair<int, QPointF>> PageView::pageAt(QPoint pos) const {
  if (papers_.empty() || rowTop_.size() < 2) return std::nullopt;
  const qint64 y = static_cast<qint64>(verticalScrollBar()->value()) + pos.y();
  const int x = horizontalScrollBar()->value() + pos.x();
  const int row = rowAt(y);
  for (int i = row * columns_; i < std::min(pageCount(), (row + 1) * columns_); ++i) {
    const QRect r(pageOrigin(i), pageSize(i));
    if (x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom())
      return std::make_pair(i, QPointF((x - r.left()) / zoom_, static_cast<double>(y - r.top()) / zoom_));
  }
  return std::nullopt;
}

QRect PageView::pageRect(int page) const {
  if (page < 0 || page >= pageCount()) return {};
  return QRect(pageOrigin(page) - QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()),
               pageSize(page));
}

std::vector<int> PageView::visiblePages() const {
  std::vector<int> pages;
  if (papers_.empty()) return pages;
  const qint64 top = verticalScrollBar()->value(), bottom = top + viewport()->height();
  for (int row = rowAt(top); row + 1 < static_cast<int>(rowTop_.size()) && rowTop_[static_cast<size_t>(row)] < bottom; ++row) {
    for (int i = row * columns_; i < std::min(pageCount(), (row + 1) * columns_); ++i) {
      if (pageRect(i).intersects(viewport()->rect())) pages.push_back(i);
    }
  }
  return pages;
}

void PageView::setCurrent(int page) {
  if (page == current_ || page < 0 || page >= pageCount()) return;
  current_ = page;
  viewport()->update();
  emit currentPageChanged(current_);
}

void PageView::updateCurrentFromScroll() {
  if (papers_.empty()) return;
  QScrollBar* v = verticalScrollBar();
  const int row = v->value() >= v->maximum() && v->maximum() > 0
                      ? static_cast<int>(rowTop_.size()) - 2
                      : rowAt(static_cast<qint64>(v->value()) + viewport()->height() / 3);
  const int first = row * columns_;
  if (current_ >= first && current_ < first + columns_) return;
  setCurrent(std::min(first, pageCount() - 1));
}

void PageView::goToPage(int page, float y) {
  if (papers_.empty()) return;
  page = std::clamp(page, 0, pageCount() - 1);
  const QPoint origin = pageOrigin(page);
  navigating_ = true;
  verticalScrollBar()->setValue(static_cast<int>(std::lround(origin.y() + y * zoom_ - kMargin)));
  const QSize size = pageSize(page);
  QScrollBar* h = horizontalScrollBar();
  if (origin.x() < h->value() || origin.x() + size.width() > h->value() + viewport()->width())
    h->setValue(origin.x() - kMargin);
  navigating_ = false;
  setCurrent(page);
  viewport()->update();
}

void PageView::nextPage() { goToPage(std::min(current_ + columns_, pageCount() - 1)); }
void PageView::previousPage() { goToPage(std::max(current_ - columns_, 0)); }
void PageView::firstPage() { goToPage(0); }
void PageView::lastPage() { goToPage(pageCount() - 1); }

void PageView::showMatch(int page, const TextMatch& match) {
  match_ = std::make_pair(page, match);
  if (page < 0 || page >= pageCount()) return;
  QRectF area;
  for (const QRectF& r : match.rects) area = area.united(r);
  const QPoint origin = pageOrigin(page);
  const QRect onStrip(origin + QPoint(static_cast<int>(area.left() * zoom_), static_cast<int>(area.top() * zoom_)),
                      QSize(static_cast<int>(area.width() * zoom_) + 1, static_cast<int>(area.height() * zoom_) + 1));
  QScrollBar* v = verticalScrollBar();
  QScrollBar* h = horizontalScrollBar();
  navigating_ = true;
  if (onStrip.top() < v->value() || onStrip.bottom() > v->value() + viewport()->height())
    v->setValue(onStrip.top() - viewport()->height() / 3);
  if (onStrip.left() < h->value() || onStrip.right() > h->value() + viewport()->width())
    h->setValue(onStrip.left() - viewport()->width() / 3);
  navigating_ = false;
  setCurrent(page);
  viewport()->update();
}

void PageView::clearMatch() {
  match_.reset();
  viewport()->update();
}

double PageView::deviceScale() const { return zoom_ * viewport()->devicePixelRatioF(); }
int PageView::scaleKey() const { return static_cast<int>(std::lround(deviceScale() * 1000)); }

const PageView::Drawn* PageView::bestDrawing(int page) const {
  const Drawn* any = nullptr;
  const int key = scaleKey();
  for (const Drawn& d : drawn_) {
    if (d.page != page) continue;
    if (d.scaleKey == key) return &d;
    if (!any) any = &d;
  }
  return any;
}

bool PageView::pageShown(int page) const {
  const Drawn* d = bestDrawing(page);
  return d && d->scaleKey == scaleKey() && !d->image.isNull() && drawer_ && d->generation == drawer_->generation();
}

QImage PageView::pageImage(int page) const {
  const Drawn* d = bestDrawing(page);
  return d && d->scaleKey == scaleKey() ? d->image : QImage();
}

std::vector<TextMatch> PageView::matchesOn(int page) const {
  const Drawn* d = bestDrawing(page);
  return d && d->scaleKey == scaleKey() && drawer_ && d->generation == drawer_->generation() ? d->matches
                                                                                             : std::vector<TextMatch>();
}

void PageView::takeDrawn(const PageDrawer::Result& result) {
  if (!drawer_ || result.kind != PageDrawer::View || result.generation != drawer_->generation()) return;
  if (result.page < 0 || result.page >= pageCount()) return;
  const int key = static_cast<int>(std::lround(result.scale * 1000));
  for (auto it = drawn_.begin(); it != drawn_.end();) {
    if (it->page == result.page && (it->scaleKey == key || !result.error.isEmpty())) {
      drawnBytes_ -= static_cast<size_t>(it->image.sizeInBytes());
      it = drawn_.erase(it);
    } else {
      ++it;
    }
  }
  Drawn d{result.page, key, result.generation, result.image, result.matches, result.error};
  d.image.setDevicePixelRatio(viewport()->devicePixelRatioF());
  drawnBytes_ += static_cast<size_t>(d.image.sizeInBytes());
  drawn_.push_front(std::move(d));
  // The least recently used go first, but never a page in view at the zoom shown.
  const std::vector<int> visible = visiblePages();
  for (auto it = drawn_.end(); drawnBytes_ > kCacheBytes && it != drawn_.begin();) {
    --it;
    const bool needed = it->scaleKey == scaleKey() && std::find(visible.begin(), visible.end(), it->page) != visible.end();
    if (needed) continue;
    drawnBytes_ -= static_cast<size_t>(it->image.sizeInBytes());
    it = drawn_.erase(it);
  }
  if (!result.error.isEmpty() && failed_.insert(result.page).second) emit pageFailed(result.page, result.error);
  viewport()->update();
}

void PageView::touch(int page) {
  const int key = scaleKey();
  for (auto it = drawn_.begin(); it != drawn_.end(); ++it) {
    if (it->page == page && it->scaleKey == key) {
      if (it != drawn_.begin()) drawn_.splice(drawn_.begin(), drawn_, it);
      return;
    }
  }
}

void PageView::requestPages() {
  if (!drawer_) return;
  std::vector<int> pages = visiblePages();
  // The rows just outside the view, so that the next page is ready when it comes.
  if (!pages.empty()) {
    for (int i = 1; i <= columns_; ++i) {
      if (pages.back() + i < pageCount()) pages.push_back(pages.back() + i);
    }
    if (pages.front() > 0) pages.push_back(pages.front() - 1);
  }
  std::vector<PageDrawer::Request> wanted;
  const unsigned generation = drawer_->generation();
  for (int page : pages) {
    const Drawn* d = bestDrawing(page);
    const bool current = d && d->scaleKey == scaleKey() && d->generation == generation;
    if (!current && !failed_.count(page)) wanted.push_back({page, deviceScale()});
  }
  drawer_->want(PageDrawer::View, std::move(wanted));
}

void PageView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), kBackground);
  if (papers_.empty()) {
    p.setPen(Qt::white);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    p.setFont(f);
    p.drawText(viewport()->rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, message_);
    return;
  }
  const int key = scaleKey();
  const unsigned generation = drawer_ ? drawer_->generation() : 0;
  for (int page : visiblePages()) {
    const QRect r = pageRect(page);
    p.fillRect(r.translated(3, 3), QColor(0, 0, 0, 90));
    p.fillRect(r, Qt::white);
    const Drawn* d = bestDrawing(page);
    if (d && !d->image.isNull()) {
      const bool exact = d->scaleKey == key;
      p.setRenderHint(QPainter::SmoothPixmapTransform, !exact);
      p.drawImage(QRectF(r), d->image);
      if (exact) touch(page);
    }
    if (d && !d->error.isEmpty()) {
      p.setPen(QColor(0xb0, 0, 0));
      p.drawText(r.adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                 tr("Stránku %1 nelze zobrazit:\n%2").arg(page + 1).arg(d->error));
    } else if (!d) {
      p.setPen(QColor(0xc8, 0xc8, 0xc8));
      p.drawText(r, Qt::AlignCenter, QString::number(page + 1));
    }
    if (d && d->generation == generation) {
      for (const TextMatch& m : d->matches) {
        const bool marked = match_ && match_->first == page && match_->second.object == m.object &&
                            match_->second.offset == m.offset;
        for (const QRectF& mr : m.rects) {
          p.fillRect(QRectF(r.left() + mr.left() * zoom_, r.top() + mr.top() * zoom_, mr.width() * zoom_,
                            mr.height() * zoom_),
                     marked ? kCurrentMatch : kMatch);
        }
      }
    }
    if (match_ && match_->first == page && !(d && d->generation == generation && !d->matches.empty())) {
      for (const QRectF& mr : match_->second.rects) {
        p.fillRect(QRectF(r.left() + mr.left() * zoom_, r.top() + mr.top() * zoom_, mr.width() * zoom_,
                          mr.height() * zoom_),
                   kCurrentMatch);
      }
    }
    if (columns_ > 1 && page == current_) {
      p.setPen(QPen(palette().color(QPalette::Highlight), 2));
      p.setBrush(Qt::NoBrush);
      p.drawRect(r.adjusted(-2, -2, 1, 1));
    }
  }
  requestPages();
}

void PageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  relayout();
}

void PageView::scrollContentsBy(int, int) {
  if (!navigating_) updateCurrentFromScroll();
  viewport()->update();
}

void PageView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) setZoom(zoom_ * std::pow(1.1, steps), event->position().toPoint());
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

void PageView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageDown: nextPage(); return;
    case Qt::Key_PageUp: previousPage(); return;
    case Qt::Key_Home: firstPage(); return;
    case Qt::Key_End: lastPage(); return;
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomIn(); return;
    case Qt::Key_Minus: zoomOut(); return;
    default: break;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void PageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  if (auto at = pageAt(event->position().toPoint())) setCurrent(at->first);
  dragFrom_ = event->position().toPoint();
  viewport()->setCursor(Qt::ClosedHandCursor);
}

void PageView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragFrom_ || !(event->buttons() & Qt::LeftButton)) return QAbstractScrollArea::mouseMoveEvent(event);
  const QPoint pos = event->position().toPoint();
  const QPoint delta = pos - *dragFrom_;
  dragFrom_ = pos;
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
  verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
}

void PageView::mouseReleaseEvent(QMouseEvent* event) {
  dragFrom_.reset();
  viewport()->setCursor(Qt::OpenHandCursor);
  QAbstractScrollArea::mouseReleaseEvent(event);
}

}  // namespace ventor::preview
