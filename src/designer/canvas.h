// The designer's canvas: one report page at true size with rulers, grid and guides, its bands
// as captioned strips and its objects as the engine draws them.
//
// The mouse selects (click, Shift/Ctrl+click, rubber band), moves objects (into another band
// when dropped there), resizes them by their handles, draws new objects when a tool is
// chosen and changes a band's height by its lower edge; the arrow keys move the selection
// (Alt: resize; Ctrl: by a pixel, Shift: by a centimetre). Fields dropped from the data tree
// become memos. Every change goes through the document's commands.
#pragma once

#include <QAbstractScrollArea>

#include <optional>

#include "designer/document.h"
#include "designer/edits.h"
#include "designer/object_painter.h"
#include "designer/page_layout.h"

namespace ventor::designer {

class Ruler;

// The mime types of what the data tree drags: a field ("dataset\nfield" in UTF-8), and a
// memo's text (a variable in brackets).
inline constexpr const char* kFieldMimeType = "application/x-ventor-field";
inline constexpr const char* kMemoTextMimeType = "application/x-ventor-memo-text";

struct GridSettings {
  double stepMm = 1;
  bool visible = true;
  bool snap = true;
};

class DesignCanvas : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit DesignCanvas(Document& doc, QWidget* parent = nullptr);
  ~DesignCanvas() override;

  const GridSettings& grid() const { return grid_; }
  void setGrid(const GridSettings& g);
  double zoom() const { return zoom_; }
  void setZoom(double zoom);
  void zoomToPageWidth();
  void zoomToWholePage();

  // The kind of object the next click or drag puts in; nothing: select and move.
  void setInsertTool(std::optional<NewObject> kind);
  std::optional<NewObject> insertTool() const { return tool_; }

  // The document changed: the page is laid out again and drawn.
  void documentChanged();
  const PageLayout& layout() const { return layout_; }
  int page() const { return doc_.selection().page; }

  // Page px and the viewport's pixels.
  QPointF toView(PointD p) const;
  PointD toPage(QPointF v) const;
  // The band a paste or a new object goes into: the selected band, the band of the first
  // selected object, else the first data band, else the first band; -1 for the page.
  int targetBand() const;

 signals:
  void editTextRequested(ObjectRef ref);
  void zoomChanged(double zoom);
  void positionChanged(double xMm, double yMm);
  void toolFinished();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  friend class Ruler;
  enum class Drag { None, Pending, Move, Resize, Rubber, BandHeight, Insert, Guide };

  const report::ReportPage* currentPage() const;
  void updateScrollBars();
  void placeRulers();
  double gridPx() const;
  double snap(double v, bool free) const;
  // The handle (0..7 clockwise from the top-left corner) of the selected object at the point.
  int handleAt(QPointF view) const;
  std::optional<ObjectRef> singleSelected() const;
  void finishMove(QPointF view, Qt::KeyboardModifiers mods);
  void finishResize(QPointF view, Qt::KeyboardModifiers mods);
  RectD resizedRect(QPointF view, Qt::KeyboardModifiers mods) const;
  PointD moveDelta(QPointF view, Qt::KeyboardModifiers mods) const;
  void nudge(int dx, int dy, Qt::KeyboardModifiers mods);
  void startGuide(bool vertical, QPointF view);
  void moveGuide(QPointF view);
  void endGuide(QPointF view);

  void paintPage(QPainter& p, const QRectF& visible);
  void paintBand(QPainter& p, const BandPlace& place);
  void paintObject(QPainter& p, const ObjectRef& ref, const report::View& v, PointD offset);
  void paintSelection(QPainter& p);
  void paintGuides(QPainter& p);

  Document& doc_;
  PageLayout layout_;
  int layoutPage_ = -1;
  ObjectPainter painter_;
  GridSettings grid_;
  double zoom_ = 1;
  std::optional<NewObject> tool_;
  Ruler* hruler_ = nullptr;
  Ruler* vruler_ = nullptr;

  // The mouse gesture under way.
  Drag drag_ = Drag::None;
  QPointF pressView_;
  PointD pressPage_;
  QPointF lastView_;
  Qt::KeyboardModifiers lastMods_;
  int handle_ = -1;
  int dragBand_ = -1;
  bool guideVertical_ = false;
  int guideIndex_ = -1;  // the guide being moved, -1 for a new one
  std::optional<ObjectRef> pressObject_;
};

}  // namespace ventor::designer
