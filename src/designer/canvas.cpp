#include "designer/canvas.h"

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "report/model/template_bands.h"

namespace ventor::designer {

namespace {

constexpr double kPad = 24;        // screen px around the sheet
constexpr int kRulerSize = 22;     // screen px
constexpr double kHandle = 6;      // screen px
constexpr double kTolerance = 4;   // screen px for lines, edges and guides
constexpr double kMinZoom = 0.1, kMaxZoom = 8;

QColor captionColor(report::BandType type, bool selected) {
  QColor c;
  switch (type) {
    case report::BandType::ReportTitle:
    case report::BandType::ReportSummary: c = QColor(0xC8, 0xD8, 0xF0); break;
    case report::BandType::PageHeader:
    case report::BandType::PageFooter:
    case report::BandType::ColumnHeader:
    case report::BandType::ColumnFooter: c = QColor(0xD0, 0xE8, 0xD0); break;
    case report::BandType::GroupHeader:
    case report::BandType::GroupFooter: c = QColor(0xF5, 0xDC, 0xB8); break;
    case report::BandType::Header:
    case report::BandType::Footer: c = QColor(0xE6, 0xE0, 0xF5); break;
    case report::BandType::Child:
    case report::BandType::Overlay: c = QColor(0xE2, 0xE2, 0xE2); break;
    default: c = QColor(0xF5, 0xEE, 0xB0); break;
  }
  return selected ? c.darker(125) : c;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rulers

class Ruler : public QWidget {
 public:
  Ruler(DesignCanvas& canvas, Qt::Orientation o) : QWidget(&canvas), canvas_(canvas), o_(o) {
    setCursor(o == Qt::Horizontal ? Qt::SplitVCursor : Qt::SplitHCursor);
    setToolTip(QStringLiteral("Tažením z pravítka vznikne vodítko"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    p.setPen(QColor(0x90, 0x90, 0x90));
    const bool h = o_ == Qt::Horizontal;
    if (h) p.drawLine(0, height() - 1, width(), height() - 1);
    else p.drawLine(width() - 1, 0, width() - 1, height());
    const PageLayout& l = canvas_.layout();
    const double origin = h ? l.printable.x : l.printable.y;
    const double mmPx = kPxPerMm * canvas_.zoom();
    const int every = mmPx >= 3 ? 1 : (mmPx >= 0.6 ? 5 : 10);
    // The ruler's pixels run with the viewport's: their 0 is its edge.
    const double from = (h ? canvas_.toPage({0, 0}).x : canvas_.toPage({0, 0}).y) - origin;
    const double to = (h ? canvas_.toPage({double(width()), 0}).x : canvas_.toPage({0, double(height())}).y) - origin;
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    const int size = h ? height() : width();
    for (int mm = static_cast<int>(std::floor(from / kPxPerMm / every)) * every; mm <= to / kPxPerMm; mm += every) {
      const double at = h ? canvas_.toView({origin + mm * kPxPerMm, 0}).x() : canvas_.toView({0, origin + mm * kPxPerMm}).y();
      const int len = mm % 10 == 0 ? size / 2 : (mm % 5 == 0 ? size / 3 : size / 5);
      if (h) p.drawLine(QPointF(at, size - len), QPointF(at, size));
      else p.drawLine(QPointF(size - len, at), QPointF(size, at));
      if (mm % 10 == 0 && (mmPx * 10 >= 18 || mm % 50 == 0)) {
        const QString label = QString::number(mm / 10);
        if (h) p.drawText(QPointF(at + 2, 10), label);
        else p.drawText(QPointF(2, at + 10), label);
      }
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) canvas_.startGuide(o_ == Qt::Vertical, toViewport(e->position()));
  }
  void mouseMoveEvent(QMouseEvent* e) override { canvas_.moveGuide(toViewport(e->position())); }
  void mouseReleaseEvent(QMouseEvent* e) override { canvas_.endGuide(toViewport(e->position())); }

 private:
  QPointF toViewport(QPointF local) const { return canvas_.viewport()->mapFrom(&canvas_, mapTo(&canvas_, local)); }
  DesignCanvas& canvas_;
  Qt::Orientation o_;
};

// ---------------------------------------------------------------------------------------------
// Set-up and geometry

DesignCanvas::DesignCanvas(Document& doc, QWidget* parent) : QAbstractScrollArea(parent), doc_(doc) {
  setViewportMargins(kRulerSize, kRulerSize, 0, 0);
  hruler_ = new Ruler(*this, Qt::Horizontal);
  vruler_ = new Ruler(*this, Qt::Vertical);
  hruler_->setObjectName(QStringLiteral("hruler"));
  vruler_->setObjectName(QStringLiteral("vruler"));
  viewport()->setMouseTracking(true);
  viewport()->setAcceptDrops(true);
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setFocusProxy(this);
  documentChanged();
}

DesignCanvas::~DesignCanvas() = default;

const report::ReportPage* DesignCanvas::currentPage() const {
  const auto& pages = doc_.tmpl().pages;
  const int p = page();
  return p >= 0 && p < static_cast<int>(pages.size()) ? &pages[static_cast<size_t>(p)] : nullptr;
}

void DesignCanvas::documentChanged() {
  const report::ReportPage* p = currentPage();
  layout_ = p ? layoutPage(*p) : PageLayout{};
  layoutPage_ = page();
  updateScrollBars();
  viewport()->update();
  hruler_->update();
  vruler_->update();
}

void DesignCanvas::setGrid(const GridSettings& g) {
  grid_ = g;
  viewport()->update();
}

void DesignCanvas::setZoom(double zoom) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  if (std::abs(zoom - zoom_) < 1e-9) return;
  zoom_ = zoom;
  updateScrollBars();
  viewport()->update();
  hruler_->update();
  vruler_->update();
  emit zoomChanged(zoom_);
}

void DesignCanvas::zoomToPageWidth() {
  if (layout_.paperWidth > 0) setZoom((viewport()->width() - 2 * kPad) / layout_.paperWidth);
}

void DesignCanvas::zoomToWholePage() {
  if (layout_.paperWidth > 0 && layout_.paperHeight > 0)
    setZoom(std::min((viewport()->width() - 2 * kPad) / layout_.paperWidth,
                     (viewport()->height() - 2 * kPad) / layout_.paperHeight));
}

void DesignCanvas::setInsertTool(std::optional<NewObject> kind) {
  tool_ = kind;
  viewport()->setCursor(tool_ ? Qt::CrossCursor : Qt::ArrowCursor);
}

QPointF DesignCanvas::toView(PointD p) const {
  return {kPad + p.x * zoom_ - horizontalScrollBar()->value(), kPad + p.y * zoom_ - verticalScrollBar()->value()};
}

PointD DesignCanvas::toPage(QPointF v) const {
  return {(v.x() + horizontalScrollBar()->value() - kPad) / zoom_, (v.y() + verticalScrollBar()->value() - kPad) / zoom_};
}

void DesignCanvas::updateScrollBars() {
  const QSize vp = viewport()->size();
  const int w = static_cast<int>(std::ceil(layout_.paperWidth * zoom_ + 2 * kPad));
  const int h = static_cast<int>(std::ceil(layout_.height * zoom_ + 2 * kPad));
  horizontalScrollBar()->setRange(0, std::max(0, w - vp.width()));
  horizontalScrollBar()->setPageStep(vp.width());
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setRange(0, std::max(0, h - vp.height()));
  verticalScrollBar()->setPageStep(vp.height());
  verticalScrollBar()->setSingleStep(20);
}

void DesignCanvas::placeRulers() {
  const QRect vp = viewport()->geometry();
  hruler_->setGeometry(vp.left(), vp.top() - kRulerSize, vp.width(), kRulerSize);
  vruler_->setGeometry(vp.left() - kRulerSize, vp.top(), kRulerSize, vp.height());
}

void DesignCanvas::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  placeRulers();
  updateScrollBars();
}

void DesignCanvas::scrollContentsBy(int, int) {
  viewport()->update();
  hruler_->update();
  vruler_->update();
}

double DesignCanvas::gridPx() const { return grid_.stepMm * kPxPerMm; }

double DesignCanvas::snap(double v, bool free) const { return grid_.snap && !free ? snapToGrid(v, gridPx()) : v; }

int DesignCanvas::targetBand() const {
  const report::ReportPage* p = currentPage();
  if (!p) return -1;
  const Selection& s = doc_.selection();
  if (s.band >= 0 && s.band < static_cast<int>(p->bands.size())) return s.band;
  if (!s.objects.empty()) return s.objects.front().band;
  for (const BandPlace& b : layout_.bands)
    if (p->bands[static_cast<size_t>(b.band)].isDataBand()) return b.band;
  return layout_.bands.empty() ? -1 : layout_.bands.front().band;
}

std::optional<ObjectRef> DesignCanvas::singleSelected() const {
  const Selection& s = doc_.selection();
  if (s.objects.size() != 1) return std::nullopt;
  const report::View* v = findObject(doc_.tmpl(), s.objects.front());
  if (!v || isLocked(*v)) return std::nullopt;
  return s.objects.front();
}

namespace {

// The eight handles of a rectangle (view px), clockwise from the top-left corner.
std::array<QPointF, 8> handlePoints(const QRectF& r) {
  const double cx = r.center().x(), cy = r.center().y();
  return {QPointF(r.left(), r.top()),     QPointF(cx, r.top()),        QPointF(r.right(), r.top()),
          QPointF(r.right(), cy),         QPointF(r.right(), r.bottom()), QPointF(cx, r.bottom()),
          QPointF(r.left(), r.bottom()),  QPointF(r.left(), cy)};
}

}  // namespace

int DesignCanvas::handleAt(QPointF view) const {
  const auto ref = singleSelected();
  if (!ref) return -1;
  const report::View& v = *findObject(doc_.tmpl(), *ref);
  const PointD o = layout_.origin(ref->band);
  if (v.kind == report::ObjectKind::Line) {
    const QPointF a = toView({o.x + v.left, o.y + v.top}), b = toView({o.x + v.left + v.width, o.y + v.top + v.height});
    if (QLineF(a, view).length() <= kHandle) return 0;
    if (QLineF(b, view).length() <= kHandle) return 4;
    return -1;
  }
  const RectD r = objectRect(layout_, *ref, v);
  const QRectF vr(toView({r.x, r.y}), toView({r.right(), r.bottom()}));
  const auto pts = handlePoints(vr);
  for (int i = 0; i < 8; ++i)
    if (std::abs(pts[static_cast<size_t>(i)].x() - view.x()) <= kHandle && std::abs(pts[static_cast<size_t>(i)].y() - view.y()) <= kHandle)
      return i;
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Painting

void DesignCanvas::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  p.fillRect(e->rect(), QColor(0x9A, 0x9A, 0x9A));
  if (!currentPage()) {
    p.setPen(Qt::white);
    p.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("Šablona nemá žádnou stránku sestavy."));
    return;
  }
  if (layoutPage_ != page()) documentChanged();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.save();
  p.translate(kPad - horizontalScrollBar()->value(), kPad - verticalScrollBar()->value());
  p.scale(zoom_, zoom_);
  const PointD a = toPage(e->rect().topLeft()), b = toPage(e->rect().bottomRight());
  paintPage(p, QRectF(a.x, a.y, b.x - a.x, b.y - a.y));
  p.restore();
  paintGuides(p);
  paintSelection(p);
}

void DesignCanvas::paintPage(QPainter& p, const QRectF& visible) {
  const report::ReportPage& page = *currentPage();
  const QRectF sheet(0, 0, layout_.paperWidth, layout_.height);
  p.fillRect(sheet.translated(3 / zoom_, 3 / zoom_), QColor(0x60, 0x60, 0x60));
  p.fillRect(sheet, Qt::white);
  QPen thin(QColor(0xB0, 0xB0, 0xB0), 0, Qt::DotLine);
  thin.setCosmetic(true);
  if (layout_.height > layout_.paperHeight + 0.5) {
    // The sheet ends here; the bands go on below it in the designer only.
    QPen end(QColor(0xD0, 0x40, 0x40), 0, Qt::DashLine);
    end.setCosmetic(true);
    p.setPen(end);
    p.drawLine(QPointF(0, layout_.paperHeight), QPointF(layout_.paperWidth, layout_.paperHeight));
  }
  const RectD& pa = layout_.printable;
  p.setPen(thin);
  p.drawRect(QRectF(pa.x, pa.y, pa.w, std::max(pa.h, layout_.height - pa.y - (layout_.paperHeight - pa.bottom()))));

  if (grid_.visible) {
    double step = gridPx();
    while (step * zoom_ < 5) step *= 5;
    QPolygonF dots;
    const double x0 = std::max(pa.x, pa.x + std::floor((visible.left() - pa.x) / step) * step);
    const double y0 = std::max(pa.y, pa.y + std::floor((visible.top() - pa.y) / step) * step);
    const double x1 = std::min(pa.right(), visible.right()), y1 = std::min(layout_.height, visible.bottom());
    for (double y = y0; y <= y1 && dots.size() < 200000; y += step)
      for (double x = x0; x <= x1; x += step) dots << QPointF(x, y);
    QPen dot(QColor(0xA8, 0xA8, 0xC8), 0);
    dot.setCosmetic(true);
    p.setPen(dot);
    p.drawPoints(dots);
  }

  const Selection& sel = doc_.selection();
  const bool moving = drag_ == Drag::Move;
  const PointD delta = moving ? moveDelta(lastView_, lastMods_) : PointD{};
  auto selected = [&](const ObjectRef& r) { return std::find(sel.objects.begin(), sel.objects.end(), r) != sel.objects.end(); };
  const RectD area{visible.x(), visible.y(), visible.width(), visible.height()};
  for (const BandPlace& b : layout_.bands) {
    if (!b.body.united(b.caption).intersects(area)) continue;
    paintBand(p, b);
  }
  auto objects = [&](int band, const std::vector<report::View>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
      const ObjectRef ref{this->page(), band, static_cast<int>(i)};
      const report::View& v = list[i];
      const bool moved = moving && selected(ref);
      const RectD r = objectRect(layout_, ref, v);
      const RectD shown = moved ? RectD{r.x + delta.x, r.y + delta.y, r.w, r.h} : r;
      if (!shown.intersects(area) && !(moved && r.intersects(area))) continue;
      if (moved) {
        QPen ghost(QColor(0x30, 0x60, 0xC0), 0, Qt::DashLine);
        ghost.setCosmetic(true);
        p.setPen(ghost);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(r.x, r.y, r.w, r.h));
      }
      paintObject(p, ref, v, moved ? delta : PointD{});
    }
  };
  painter_.beginPass();
  for (const BandPlace& b : layout_.bands) objects(b.band, page.bands[static_cast<size_t>(b.band)].objects);
  objects(-1, page.objects);
  painter_.endPass();

  // Gestures under way.
  QPen live(QColor(0x20, 0x50, 0xD0), 0, Qt::DashLine);
  live.setCosmetic(true);
  p.setPen(live);
  p.setBrush(Qt::NoBrush);
  if (drag_ == Drag::Rubber || drag_ == Drag::Insert) {
    const PointD now = toPage(lastView_);
    p.setBrush(drag_ == Drag::Rubber ? QColor(0x30, 0x60, 0xC0, 30) : QColor(0, 0, 0, 0));
    p.drawRect(QRectF(QPointF(pressPage_.x, pressPage_.y), QPointF(now.x, now.y)).normalized());
  } else if (drag_ == Drag::BandHeight) {
    if (const BandPlace* b = layout_.place(dragBand_)) {
      const double y = b->body.y + std::max(0.0, snap(toPage(lastView_).y - b->body.y, lastMods_ & Qt::AltModifier));
      p.drawLine(QPointF(b->body.x, y), QPointF(b->body.right(), y));
    }
  } else if (drag_ == Drag::Resize) {
    const RectD r = resizedRect(lastView_, lastMods_);
    const auto ref = singleSelected();
    if (ref) {
      const PointD o = layout_.origin(ref->band);
      const report::View& v = *findObject(doc_.tmpl(), *ref);
      if (v.kind == report::ObjectKind::Line) p.drawLine(QPointF(o.x + r.x, o.y + r.y), QPointF(o.x + r.right(), o.y + r.bottom()));
      else p.drawRect(QRectF(o.x + r.x, o.y + r.y, r.w, r.h));
    }
  }
}

void DesignCanvas::paintBand(QPainter& p, const BandPlace& place) {
  const report::ReportPage& page = *currentPage();
  const report::Band& band = page.bands[static_cast<size_t>(place.band)];
  const Selection& sel = doc_.selection();
  const bool selected = sel.band == place.band && sel.objects.empty();
  const QRectF caption(place.caption.x, place.caption.y, place.caption.w, place.caption.h);
  p.fillRect(caption, captionColor(band.type, selected));
  QString text = qs(bandTypeName(band.type)) + QStringLiteral(": ") + qs(band.name);
  const std::string alias = doc_.tmpl().dataSetAlias(band.dataSet, band.dataSetName);
  if (band.isDataBand() && !alias.empty()) text += QStringLiteral(" (") + qs(alias) + QStringLiteral(")");
  if (band.type == report::BandType::GroupHeader && !band.condition.empty())
    text += QStringLiteral(" – ") + qs(band.condition);
  if (!band.visible) text += QStringLiteral(" [skrytý]");
  if (isLocked(band)) text += QStringLiteral(" [z rodičovské šablony]");
  QFont f = font();
  f.setPixelSize(11);
  f.setBold(selected);
  p.setFont(f);
  p.setPen(QColor(0x30, 0x30, 0x30));
  p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text);

  const QRectF body(place.body.x, place.body.y, place.body.w, place.body.h);
  QPen edge(QColor(0xA0, 0xA0, 0xA0), 0);
  edge.setCosmetic(true);
  p.setPen(edge);
  p.setBrush(Qt::NoBrush);
  p.drawRect(body);
}

void DesignCanvas::paintObject(QPainter& p, const ObjectRef& ref, const report::View& v, PointD offset) {
  const PointD o = layout_.origin(ref.band);
  p.save();
  p.translate(o.x + v.left + offset.x, o.y + v.top + offset.y);
  const bool drawn = painter_.draw(p, v);
  const RectD box = RectD{0, 0, v.width, v.height}.normalized();
  const QRectF r(box.x, box.y, box.w, box.h);
  if (!drawn) {
    // What the engine cannot show as designed gets a labelled box; locked kinds are hatched.
    QString label;
    QColor fill(0xEE, 0xEE, 0xEE);
    if (v.kind == report::ObjectKind::Unknown) {
      label = QStringLiteral("%1 %2\nnelze upravit, uloží se beze změny").arg(qs(v.elementName), qs(v.name));
    } else if (const report::SubreportProps* sub = v.subreport()) {
      label = QStringLiteral("Podsestava %1 → %2").arg(qs(v.name), qs(sub->page));
      fill = QColor(0xE4, 0xEC, 0xF8);
    } else if (const report::PictureProps* pic = v.picture()) {
      label = QStringLiteral("Obrázek %1").arg(qs(v.name));
      if (!v.dataField.empty()) label += QStringLiteral("\n") + qs(v.dataField);
      if (!pic->fileLink.empty()) label += QStringLiteral("\n") + qs(pic->fileLink);
    } else if (const report::BarcodeProps* bar = v.barcode()) {
      label = QStringLiteral("%1 %2\n%3").arg(qs(objectKindName(v)), qs(bar->barType),
                                              qs(bar->expression.empty() ? bar->text : bar->expression));
    }
    p.fillRect(r, fill);
    if (v.kind == report::ObjectKind::Unknown) p.fillRect(r, QBrush(QColor(0xB0, 0xB0, 0xB0), Qt::BDiagPattern));
    QPen pen(QColor(0x70, 0x70, 0x70), 0);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label);
  } else if (v.kind != report::ObjectKind::Line && v.kind != report::ObjectKind::Shape && v.frame.sides == 0) {
    // Objects without a frame still show where they are.
    QPen pen(QColor(0xC0, 0xC0, 0xC0), 0, Qt::DotLine);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
  }
  if (!v.visible) p.fillRect(r, QColor(255, 255, 255, 140));  // hidden: faded
  if (v.inherited) p.fillRect(r, QBrush(QColor(0x90, 0x90, 0x90, 0x90), Qt::BDiagPattern));  // the parent's: locked
  p.restore();
}

void DesignCanvas::paintGuides(QPainter& p) {
  const report::ReportPage* page = currentPage();
  if (!page) return;
  QPen pen(QColor(0x00, 0xA0, 0xC0), 1, Qt::DashLine);
  p.setPen(pen);
  const double top = toView({0, 0}).y(), bottom = toView({0, layout_.height}).y();
  const double left = toView({0, 0}).x(), right = toView({layout_.paperWidth, 0}).x();
  std::vector<double> xs = pageGuides(*page, true), ys = pageGuides(*page, false);
  const bool live = drag_ == Drag::Guide;
  for (size_t i = 0; i < xs.size(); ++i) {
    if (live && guideVertical_ && static_cast<int>(i) == guideIndex_) continue;
    const double x = toView({layout_.printable.x + xs[i], 0}).x();
    p.drawLine(QPointF(x, top), QPointF(x, bottom));
  }
  for (size_t i = 0; i < ys.size(); ++i) {
    if (live && !guideVertical_ && static_cast<int>(i) == guideIndex_) continue;
    const double y = toView({0, layout_.printable.y + ys[i]}).y();
    p.drawLine(QPointF(left, y), QPointF(right, y));
  }
  if (live) {
    p.setPen(QPen(QColor(0x00, 0x70, 0xE0), 1));
    if (guideVertical_) p.drawLine(QPointF(lastView_.x(), top), QPointF(lastView_.x(), bottom));
    else p.drawLine(QPointF(left, lastView_.y()), QPointF(right, lastView_.y()));
  }
}

void DesignCanvas::paintSelection(QPainter& p) {
  const Selection& sel = doc_.selection();
  if (sel.objects.empty() || drag_ == Drag::Move) return;
  p.setRenderHint(QPainter::Antialiasing, false);
  const bool single = sel.objects.size() == 1;
  for (const ObjectRef& ref : sel.objects) {
    const report::View* v = findObject(doc_.tmpl(), ref);
    if (!v) continue;
    const bool locked = isLocked(*v);
    p.setPen(QColor(0x20, 0x20, 0x20));
    p.setBrush(locked ? QColor(0xB0, 0xB0, 0xB0) : (single ? QColor(0x20, 0x60, 0xE0) : QColor(0x80, 0xA0, 0xE0)));
    std::vector<QPointF> pts;
    if (v->kind == report::ObjectKind::Line) {
      const PointD o = layout_.origin(ref.band);
      pts = {toView({o.x + v->left, o.y + v->top}), toView({o.x + v->left + v->width, o.y + v->top + v->height})};
    } else {
      const RectD r = objectRect(layout_, ref, *v);
      const auto h = handlePoints(QRectF(toView({r.x, r.y}), toView({r.right(), r.bottom()})));
      if (single && !locked) pts.assign(h.begin(), h.end());
      else pts = {h[0], h[2], h[4], h[6]};
    }
    for (const QPointF& pt : pts) p.drawRect(QRectF(pt.x() - kHandle / 2, pt.y() - kHandle / 2, kHandle, kHandle));
  }
}

// ---------------------------------------------------------------------------------------------
// Gestures

PointD DesignCanvas::moveDelta(QPointF view, Qt::KeyboardModifiers mods) const {
  const Selection& sel = doc_.selection();
  const PointD now = toPage(view);
  double dx = now.x - pressPage_.x, dy = now.y - pressPage_.y;
  const report::View* first = sel.objects.empty() ? nullptr : findObject(doc_.tmpl(), sel.objects.front());
  if (!first) return {dx, dy};
  // The first object lands on the grid (Alt: anywhere); the others keep their distance to it.
  const bool free = mods & Qt::AltModifier;
  dx = snap(first->left + dx, free) - first->left;
  dy = snap(first->top + dy, free) - first->top;
  // ... or on a guide its left or right edge comes near.
  if (const report::ReportPage* page = currentPage(); page && !free) {
    const RectD r = objectRect(layout_, sel.objects.front(), *first);
    const double reach = kTolerance / zoom_;
    for (double g : pageGuides(*page, true)) {
      const double x = layout_.printable.x + g;
      if (std::abs(r.x + dx - x) <= reach) dx = x - r.x;
      else if (std::abs(r.right() + dx - x) <= reach) dx = x - r.right();
    }
    for (double g : pageGuides(*page, false)) {
      const double y = layout_.printable.y + g;
      if (std::abs(r.y + dy - y) <= reach) dy = y - r.y;
      else if (std::abs(r.bottom() + dy - y) <= reach) dy = y - r.bottom();
    }
  }
  return {dx, dy};
}

RectD DesignCanvas::resizedRect(QPointF view, Qt::KeyboardModifiers mods) const {
  const auto ref = singleSelected();
  if (!ref) return {};
  const report::View& v = *findObject(doc_.tmpl(), *ref);
  const PointD o = layout_.origin(ref->band);
  const PointD now = toPage(view);
  const bool free = mods & Qt::AltModifier;
  const double x = snap(now.x - o.x, free), y = snap(now.y - o.y, free);
  if (v.kind == report::ObjectKind::Line) {
    // A line's handles are its two ends.
    if (handle_ == 0) return {x, y, v.left + v.width - x, v.top + v.height - y};
    return {v.left, v.top, x - v.left, y - v.top};
  }
  RectD r = RectD{v.left, v.top, v.width, v.height}.normalized();
  double l = r.x, t = r.y, rt = r.right(), b = r.bottom();
  switch (handle_) {
    case 0: l = x, t = y; break;
    case 1: t = y; break;
    case 2: rt = x, t = y; break;
    case 3: rt = x; break;
    case 4: rt = x, b = y; break;
    case 5: b = y; break;
    case 6: l = x, b = y; break;
    case 7: l = x; break;
    default: break;
  }
  return RectD{l, t, rt - l, b - t}.normalized();
}

void DesignCanvas::finishMove(QPointF view, Qt::KeyboardModifiers mods) {
  const Selection& sel = doc_.selection();
  const PointD d = moveDelta(view, mods);
  const int target = layout_.bandBodyAt(toPage(view));
  const bool elsewhere = target >= 0 && std::any_of(sel.objects.begin(), sel.objects.end(),
                                                    [&](const ObjectRef& r) { return r.band != target; });
  if (!elsewhere) {
    doc_.execute(moveObjects(doc_.tmpl(), sel.objects, d.x, d.y));
    return;
  }
  // Dropped into another band: each object goes there, where it was let go.
  const PointD to = layout_.origin(target);
  std::vector<std::pair<ObjectRef, PointD>> positions;
  for (const ObjectRef& r : sel.objects) {
    const report::View* v = findObject(doc_.tmpl(), r);
    if (!v) continue;
    const PointD from = layout_.origin(r.band);
    positions.push_back({r, PointD{from.x + v->left + d.x - to.x, from.y + v->top + d.y - to.y}});
  }
  doc_.execute(moveToBand(doc_.tmpl(), page(), target, positions));
}

void DesignCanvas::finishResize(QPointF view, Qt::KeyboardModifiers mods) {
  const auto ref = singleSelected();
  if (!ref) return;
  doc_.execute(placeObjects(doc_.tmpl(), {{*ref, resizedRect(view, mods)}}, "Změnit velikost objektu " + findObject(doc_.tmpl(), *ref)->name));
}

void DesignCanvas::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  const QPointF view = e->position();
  const PointD at = toPage(view);
  pressView_ = lastView_ = view;
  pressPage_ = at;
  lastMods_ = e->modifiers();
  pressObject_.reset();
  if (!currentPage()) return;
  const Selection& sel = doc_.selection();
  const auto hit = hitObject(doc_.tmpl(), page(), layout_, at, kTolerance / zoom_);

  if (e->button() == Qt::RightButton) {
    // The context menu acts on what is under the mouse.
    if (hit && std::find(sel.objects.begin(), sel.objects.end(), *hit) == sel.objects.end()) {
      Selection s;
      s.page = page();
      s.objects = {*hit};
      doc_.select(s);
    }
    return;
  }
  if (e->button() != Qt::LeftButton) return;

  if (tool_) {
    drag_ = Drag::Insert;
    return;
  }
  handle_ = handleAt(view);
  if (handle_ >= 0) {
    drag_ = Drag::Resize;
    return;
  }
  // A band's lower edge is taken unless an object covers the point well inside it.
  const double reach = kTolerance / zoom_;
  const int edge = layout_.bandEdgeAt(at, reach);
  bool inside = false;
  if (hit) {
    const RectD r = objectRect(layout_, *hit, *findObject(doc_.tmpl(), *hit));
    inside = at.x > r.x + reach && at.x < r.right() - reach && at.y > r.y + reach && at.y < r.bottom() - reach;
  }
  if (edge >= 0 && !inside) {
    dragBand_ = edge;
    drag_ = Drag::BandHeight;
    return;
  }
  if (hit) {
    const bool toggle = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    Selection s = sel;
    s.page = page();
    s.band = -1;
    auto it = std::find(s.objects.begin(), s.objects.end(), *hit);
    if (toggle) {
      if (it != s.objects.end()) s.objects.erase(it);
      else s.objects.push_back(*hit);
    } else if (it == s.objects.end()) {
      s.objects = {*hit};
    }
    doc_.select(s);
    pressObject_ = hit;
    drag_ = toggle ? Drag::None : Drag::Pending;
    return;
  }
  // A guide is taken where no object is.
  if (const report::ReportPage* page = currentPage()) {
    const auto xs = pageGuides(*page, true), ys = pageGuides(*page, false);
    for (size_t i = 0; i < xs.size(); ++i)
      if (std::abs(layout_.printable.x + xs[i] - at.x) <= reach) {
        guideVertical_ = true, guideIndex_ = static_cast<int>(i), drag_ = Drag::Guide;
        return;
      }
    for (size_t i = 0; i < ys.size(); ++i)
      if (std::abs(layout_.printable.y + ys[i] - at.y) <= reach) {
        guideVertical_ = false, guideIndex_ = static_cast<int>(i), drag_ = Drag::Guide;
        return;
      }
  }
  // Empty space: a click chooses the band (or the page), a drag draws a rubber band.
  Selection s;
  s.page = page();
  const bool add = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
  if (add) s.objects = sel.objects;
  else s.band = layout_.bandAt(at);
  doc_.select(s);
  drag_ = Drag::Rubber;
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* e) {
  const QPointF view = e->position();
  const PointD at = toPage(view);
  emit positionChanged((at.x - layout_.printable.x) / kPxPerMm, (at.y - layout_.printable.y) / kPxPerMm);
  lastMods_ = e->modifiers();
  if (drag_ == Drag::None) {
    // Only the cursor tells what a press would do.
    Qt::CursorShape shape = tool_ ? Qt::CrossCursor : Qt::ArrowCursor;
    if (!tool_) {
      const int h = handleAt(view);
      if (h >= 0) shape = (h == 1 || h == 5) ? Qt::SizeVerCursor : (h == 3 || h == 7) ? Qt::SizeHorCursor
                          : (h == 0 || h == 4) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
      else if (hitObject(doc_.tmpl(), page(), layout_, at, kTolerance / zoom_)) shape = Qt::SizeAllCursor;
      else if (layout_.bandEdgeAt(at, kTolerance / zoom_) >= 0) shape = Qt::SizeVerCursor;
    }
    viewport()->setCursor(shape);
    return;
  }
  if (drag_ == Drag::Pending) {
    if ((view - pressView_).manhattanLength() < QApplication::startDragDistance()) return;
    drag_ = Drag::Move;
  }
  lastView_ = view;
  if (drag_ == Drag::Guide) moveGuide(view);
  viewport()->update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* e) {
  const QPointF view = e->position();
  const Drag drag = drag_;
  drag_ = Drag::None;
  lastView_ = view;
  const Qt::KeyboardModifiers mods = e->modifiers();
  switch (drag) {
    case Drag::Move: finishMove(view, mods); break;
    case Drag::Resize: finishResize(view, mods); break;
    case Drag::BandHeight:
      if (const BandPlace* b = layout_.place(dragBand_))
        doc_.execute(setBandHeight(doc_.tmpl(), page(), dragBand_,
                                   std::max(0.0, snap(toPage(view).y - b->body.y, mods & Qt::AltModifier))));
      break;
    case Drag::Rubber:
      if ((view - pressView_).manhattanLength() >= QApplication::startDragDistance()) {
        const PointD at = toPage(view);
        Selection s = doc_.selection();
        s.band = -1;
        for (const ObjectRef& r : objectsIn(doc_.tmpl(), page(), layout_, RectD{pressPage_.x, pressPage_.y, at.x - pressPage_.x, at.y - pressPage_.y}))
          if (std::find(s.objects.begin(), s.objects.end(), r) == s.objects.end()) s.objects.push_back(r);
        doc_.select(s);
      }
      break;
    case Drag::Insert: {
      const PointD at = toPage(view);
      const bool free = mods & Qt::AltModifier;
      const int band = layout_.bandBodyAt(pressPage_);
      const PointD o = layout_.origin(band);
      const double x0 = snap(pressPage_.x - o.x, free), y0 = snap(pressPage_.y - o.y, free);
      const double x1 = snap(at.x - o.x, free), y1 = snap(at.y - o.y, free);
      if (band >= 0 || layout_.printable.contains(pressPage_))
        doc_.execute(addObject(doc_.tmpl(), page(), band, *tool_, RectD{x0, y0, x1 - x0, y1 - y0}));
      if (!(mods & Qt::ShiftModifier)) {
        setInsertTool(std::nullopt);
        emit toolFinished();
      }
      break;
    }
    case Drag::Guide: endGuide(view); break;
    default: break;
  }
  viewport()->update();
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* e) {
  const auto hit = hitObject(doc_.tmpl(), page(), layout_, toPage(e->position()), kTolerance / zoom_);
  if (!hit) return;
  const report::View* v = findObject(doc_.tmpl(), *hit);
  if (v && !isLocked(*v) && (v->memo() || v->barcode())) emit editTextRequested(*hit);
}

void DesignCanvas::nudge(int dx, int dy, Qt::KeyboardModifiers mods) {
  const Selection& sel = doc_.selection();
  if (sel.objects.empty()) return;
  // Ctrl: a pixel; Shift: a centimetre; else a grid step.
  const double step = mods & Qt::ControlModifier ? 1.0 : (mods & Qt::ShiftModifier ? 10 * kPxPerMm : gridPx());
  if (mods & Qt::AltModifier) doc_.execute(resizeObjects(doc_.tmpl(), sel.objects, dx * step, dy * step));
  else doc_.execute(moveObjects(doc_.tmpl(), sel.objects, dx * step, dy * step));
}

void DesignCanvas::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Left: nudge(-1, 0, e->modifiers()); return;
    case Qt::Key_Right: nudge(1, 0, e->modifiers()); return;
    case Qt::Key_Up: nudge(0, -1, e->modifiers()); return;
    case Qt::Key_Down: nudge(0, 1, e->modifiers()); return;
    case Qt::Key_Escape:
      if (drag_ != Drag::None) {
        drag_ = Drag::None;
        viewport()->update();
        return;
      }
      if (tool_) {
        setInsertTool(std::nullopt);
        emit toolFinished();
        return;
      }
      if (!doc_.selection().objects.empty() || doc_.selection().band >= 0) {
        Selection s;
        s.page = page();
        doc_.select(s);
        return;
      }
      break;
    default: break;
  }
  QAbstractScrollArea::keyPressEvent(e);
}

void DesignCanvas::wheelEvent(QWheelEvent* e) {
  if (!(e->modifiers() & Qt::ControlModifier)) {
    QAbstractScrollArea::wheelEvent(e);
    return;
  }
  // Zooms about the point under the mouse.
  const QPointF view = e->position();
  const PointD before = toPage(view);
  setZoom(zoom_ * (e->angleDelta().y() > 0 ? 1.25 : 0.8));
  const QPointF after = toView(before);
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() + static_cast<int>(after.x() - view.x()));
  verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(after.y() - view.y()));
  e->accept();
}

// ---------------------------------------------------------------------------------------------
// Guides

void DesignCanvas::startGuide(bool vertical, QPointF view) {
  if (!currentPage()) return;
  guideVertical_ = vertical;
  guideIndex_ = -1;
  drag_ = Drag::Guide;
  lastView_ = view;
  viewport()->update();
}

void DesignCanvas::moveGuide(QPointF view) {
  if (drag_ != Drag::Guide) return;
  lastView_ = view;
  viewport()->update();
}

void DesignCanvas::endGuide(QPointF view) {
  if (!currentPage()) return;
  drag_ = Drag::None;
  std::vector<double> values = pageGuides(*currentPage(), guideVertical_);
  const PointD at = toPage(view);
  const bool onSheet = at.x >= 0 && at.y >= 0 && at.x <= layout_.paperWidth && at.y <= layout_.height;
  if (guideIndex_ >= 0 && guideIndex_ < static_cast<int>(values.size()))
    values.erase(values.begin() + guideIndex_);  // let go off the sheet: the guide is gone
  if (onSheet) {
    const double v = guideVertical_ ? at.x - layout_.printable.x : at.y - layout_.printable.y;
    values.push_back(snap(v, false));
  }
  doc_.execute(setGuides(doc_.tmpl(), page(), guideVertical_, values));
  guideIndex_ = -1;
  viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Fields dropped from the data tree

namespace {
bool droppable(const QMimeData* m) { return m->hasFormat(kFieldMimeType) || m->hasFormat(kMemoTextMimeType); }
}  // namespace

void DesignCanvas::dragEnterEvent(QDragEnterEvent* e) {
  if (droppable(e->mimeData())) e->acceptProposedAction();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent* e) {
  if (droppable(e->mimeData()) && layout_.bandBodyAt(toPage(e->position())) >= 0) e->acceptProposedAction();
  else e->ignore();
}

void DesignCanvas::dropEvent(QDropEvent* e) {
  const PointD at = toPage(e->position());
  const int band = layout_.bandBodyAt(at);
  if (band < 0 || !droppable(e->mimeData())) return;
  const PointD o = layout_.origin(band);
  const PointD local{snap(at.x - o.x, false), snap(at.y - o.y, false)};
  if (e->mimeData()->hasFormat(kFieldMimeType)) {
    const QStringList parts = QString::fromUtf8(e->mimeData()->data(kFieldMimeType)).split(QLatin1Char('\n'));
    if (parts.size() != 2) return;
    doc_.execute(addFieldMemo(doc_.tmpl(), page(), band, local, parts[0].toStdString(), parts[1].toStdString()));
  } else {
    doc_.execute(addTextMemo(doc_.tmpl(), page(), band, local, e->mimeData()->data(kMemoTextMimeType).toStdString()));
  }
  e->acceptProposedAction();
  setFocus(Qt::OtherFocusReason);
}

}  // namespace ventor::designer
