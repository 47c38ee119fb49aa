// The canvas under the mouse and the keys, offscreen: selecting, the rubber band, moving
// (also into another band), resizing by a handle, a band's height, nudging, new objects,
// dropped fields and guides.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QTest>

#include "designer/canvas.h"
#include "designer_support.h"

namespace ventor::designer::test {
namespace {

class CanvasTest : public ::testing::Test {
 protected:
  CanvasTest() : doc_(invoice()), canvas_(*doc_) {
    doc_->setListener([this](Document::Change) { canvas_.documentChanged(); });
    canvas_.resize(1000, 800);
    canvas_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&canvas_));
  }

  QWidget* vp() { return canvas_.viewport(); }
  const report::View& view(const char* name) { return *findObject(doc_->tmpl(), objectRef(doc_->tmpl(), name)); }
  // A point of an object, in the viewport: (fx, fy) of its box.
  QPoint at(const char* name, double fx = 0.5, double fy = 0.5) {
    const ObjectRef r = objectRef(doc_->tmpl(), name);
    const RectD box = objectRect(canvas_.layout(), r, *findObject(doc_->tmpl(), r));
    return canvas_.toView({box.x + box.w * fx, box.y + box.h * fy}).toPoint();
  }
  QPoint inBand(const char* band, double x, double y) {
    const PointD o = canvas_.layout().origin(bandIndex(doc_->tmpl(), band));
    return canvas_.toView({o.x + x, o.y + y}).toPoint();
  }
  void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mousePress(vp(), Qt::LeftButton, mods, from);
    QTest::mouseMove(vp(), from + QPoint(2, 2));
    QTest::mouseMove(vp(), (from + to) / 2);
    QTest::mouseMove(vp(), to);
    QTest::mouseRelease(vp(), Qt::LeftButton, mods, to);
  }
  std::vector<std::string> selectedNames() {
    std::vector<std::string> out;
    for (const ObjectRef& r : doc_->selection().objects) out.push_back(findObject(doc_->tmpl(), r)->name);
    return out;
  }

  std::unique_ptr<Document> doc_;
  DesignCanvas canvas_;
  const double grid_ = kPxPerMm;  // the default grid step, 1 mm
};

TEST_F(CanvasTest, ClicksSelectObjectsAndBands) {
  QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, at("Cislo"));
  EXPECT_EQ(selectedNames(), std::vector<std::string>{"Cislo"});
  QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, at("Odberatel"));
  EXPECT_EQ(selectedNames(), (std::vector<std::string>{"Cislo", "Odberatel"}));
  QTest::mouseClick(vp(), Qt::LeftButton, Qt::ControlModifier, at("Cislo"));
  EXPECT_EQ(selectedNames(), std::vector<std::string>{"Odberatel"});
  // Empty space of a band chooses the band.
  QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, inBand("Footer1", 150, 10));
  EXPECT_TRUE(doc_->selection().objects.empty());
  EXPECT_EQ(doc_->selection().band, bandIndex(doc_->tmpl(), "Footer1"));
  // Esc lets go of it.
  QTest::keyClick(&canvas_, Qt::Key_Escape);
  EXPECT_EQ(doc_->selection().band, -1);
}

TEST_F(CanvasTest, RubberBandSelectsWhatItTouches) {
  drag(inBand("MasterData1", 690, 3), inBand("MasterData1", 350, 25));
  auto names = selectedNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Cislo", "Graf"}));
  // With Shift the band adds to what is selected.
  drag(inBand("DetailData1", 690, 3), inBand("DetailData1", 350, 10), Qt::ShiftModifier);
  names = selectedNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Cena", "Cislo", "Graf"}));
}

TEST_F(CanvasTest, DraggingMovesOnTheGridAndUndoTakesItBack) {
  drag(at("Odberatel"), at("Odberatel") + QPoint(20, 9));
  EXPECT_NEAR(view("Odberatel").left, 5 * grid_, 1e-6);  // 20 px is 5.3 mm: the grid gives 5
  EXPECT_NEAR(view("Odberatel").top, 2 * grid_, 1e-6);
  EXPECT_EQ(doc_->undoText(), "Přesunout objekt Odberatel");
  doc_->undo();
  EXPECT_DOUBLE_EQ(view("Odberatel").left, 0);
  // With Alt the object goes exactly where it is let go.
  drag(at("Odberatel"), at("Odberatel") + QPoint(20, 0), Qt::AltModifier);
  EXPECT_NEAR(view("Odberatel").left, 20, 1.01);
}

TEST_F(CanvasTest, DraggingSeveralObjectsKeepsTheirDistance) {
  QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, at("Odberatel"));
  QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, at("Cislo"));
  drag(at("Cislo"), at("Cislo") + QPoint(-40, 0));
  EXPECT_NEAR(view("Cislo").left - view("Odberatel").left, 400, 1e-6);
}

TEST_F(CanvasTest, DroppingIntoAnotherBandMovesTheObjectThere) {
  drag(at("Odberatel", 0.1, 0.5), inBand("Footer1", 30, 10));
  const int footer = bandIndex(doc_->tmpl(), "Footer1");
  const auto& objects = doc_->tmpl().pages[0].bands[static_cast<size_t>(footer)].objects;
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects.back().name, "Odberatel");
  EXPECT_GE(objects.back().top, -grid_);
  EXPECT_LE(objects.back().top, 10);
  EXPECT_EQ(selectedNames(), std::vector<std::string>{"Odberatel"});
  doc_->undo();
  EXPECT_EQ(doc_->tmpl().pages[0].bands[static_cast<size_t>(footer)].objects.size(), 1u);
}

TEST_F(CanvasTest, LockedObjectsAreSelectedButNotMoved) {
  const report::View before = view("Graf");
  drag(at("Graf"), at("Graf") + QPoint(30, 0));
  EXPECT_EQ(selectedNames(), std::vector<std::string>{"Graf"});
  EXPECT_EQ(view("Graf"), before);
  EXPECT_FALSE(doc_->canUndo());
}

TEST_F(CanvasTest, HandlesResizeAndTheBandsEdgeChangesItsHeight) {
  QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, at("Cislo"));
  drag(at("Cislo", 1.0, 0.5), at("Cislo", 1.0, 0.5) + QPoint(38, 0));  // the right handle
  EXPECT_NEAR(view("Cislo").width, 142 * kPxPerMm - 400, 1e-6);  // the right edge on the grid, 142 mm
  EXPECT_DOUBLE_EQ(view("Cislo").left, 400);

  const int master = bandIndex(doc_->tmpl(), "MasterData1");
  const BandPlace place = *canvas_.layout().place(master);
  const QPoint edge = canvas_.toView({place.body.x + 650, place.body.bottom()}).toPoint();
  drag(edge, edge + QPoint(0, 40));
  EXPECT_NEAR(doc_->tmpl().pages[0].bands[static_cast<size_t>(master)].height, 21 * grid_, 1e-6);  // 80 px: 21 mm
  EXPECT_EQ(doc_->undoText(), "Výška pásu");
}

TEST_F(CanvasTest, ArrowKeysMoveAndResizeBySteps) {
  QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, at("Cislo"));
  canvas_.setFocus();
  QTest::keyClick(&canvas_, Qt::Key_Right);
  EXPECT_NEAR(view("Cislo").left, 400 + grid_, 1e-9);
  QTest::keyClick(&canvas_, Qt::Key_Left, Qt::ControlModifier);
  EXPECT_NEAR(view("Cislo").left, 399 + grid_, 1e-9);
  QTest::keyClick(&canvas_, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_NEAR(view("Cislo").top, 10 * kPxPerMm, 1e-9);
  QTest::keyClick(&canvas_, Qt::Key_Right, Qt::AltModifier);
  EXPECT_NEAR(view("Cislo").width, 100 + grid_, 1e-9);
  QTest::keyClick(&canvas_, Qt::Key_Up, Qt::AltModifier | Qt::ControlModifier);
  EXPECT_NEAR(view("Cislo").height, 19, 1e-9);
  for (int i = 0; i < 5; ++i) doc_->undo();
  EXPECT_EQ(doc_->tmpl(), report::readTemplate(kInvoice));
}

TEST_F(CanvasTest, AToolDrawsANewObjectInTheBand) {
  canvas_.setInsertTool(NewObject::Rectangle);
  drag(inBand("PageFooter1", 10, 2), inBand("PageFooter1", 60, 18));
  const auto& objects = doc_->tmpl().pages[0].bands[static_cast<size_t>(bandIndex(doc_->tmpl(), "PageFooter1"))].objects;
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects.back().kind, report::ObjectKind::Shape);
  EXPECT_NEAR(objects.back().width, 13 * grid_, 1e-6);
  EXPECT_FALSE(canvas_.insertTool().has_value());  // one object, then back to selecting
  EXPECT_EQ(selectedNames(), std::vector<std::string>{objects.back().name});
}

TEST_F(CanvasTest, AFieldDroppedOnABandBecomesAMemo) {
  QMimeData mime;
  mime.setData(kFieldMimeType, QByteArray("POLOZKY\nMnozstvi"));
  const QPoint to = inBand("DetailData1", 200, 0);
  QDragEnterEvent enter(to, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(vp(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(to, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(vp(), &drop);
  const auto& objects = doc_->tmpl().pages[0].bands[static_cast<size_t>(bandIndex(doc_->tmpl(), "DetailData1"))].objects;
  EXPECT_EQ(objects.back().memo()->text, "[POLOZKY.\"Mnozstvi\"]");
  // Dropped beside the bands, nothing happens.
  const QPoint outside = canvas_.toView({5, 5}).toPoint();
  QDropEvent miss(outside, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(vp(), &miss);
  EXPECT_EQ(doc_->undoText(), "Vložit pole POLOZKY.Mnozstvi");
}

TEST_F(CanvasTest, GuidesComeFromTheRulerAndGoOffTheSheet) {
  auto* ruler = canvas_.findChild<QWidget*>(QStringLiteral("hruler"));
  ASSERT_NE(ruler, nullptr);
  const QPoint target = inBand("Footer1", 300, 5);
  const QPoint local = ruler->mapFrom(&canvas_, vp()->mapTo(&canvas_, target));
  QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(local.x(), 5));
  QTest::mouseMove(ruler, local);
  QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, local);
  const std::vector<double> ys = pageGuides(doc_->tmpl().pages[0], false);
  ASSERT_EQ(ys.size(), 1u);
  const double expected = canvas_.layout().origin(bandIndex(doc_->tmpl(), "Footer1")).y + 5 - canvas_.layout().printable.y;
  EXPECT_NEAR(ys[0], expected, grid_);

  // Taken where no object is and let go beside the sheet, the guide is gone.
  const double x = canvas_.layout().printable.x + 200;
  const QPoint onGuide = canvas_.toView({x, canvas_.layout().printable.y + 5}).toPoint();
  drag(onGuide, canvas_.toView({-10, 100}).toPoint());
  EXPECT_EQ(pageGuides(doc_->tmpl().pages[0], true), std::vector<double>{100.5});
}

TEST_F(CanvasTest, DrawingUsesTheEnginesRendererAndKeepsFragments) {
  canvas_.setZoom(1);
  const QImage before = canvas_.viewport()->grab().toImage();
  // The memo's text is drawn: the pixels inside it are not all white.
  const QPoint p = at("Title", 0.1, 0.5);
  bool ink = false;
  for (int dx = 0; dx < 60 && !ink; ++dx)
    for (int dy = -6; dy <= 6 && !ink; ++dy) ink = before.pixelColor(p + QPoint(dx, dy)).lightness() < 128;
  EXPECT_TRUE(ink);
  // A move paints the same object again from its fragment.
  doc_->execute(moveObjects(doc_->tmpl(), {objectRef(doc_->tmpl(), "Title")}, 40, 0));
  (void)canvas_.viewport()->grab();
  canvas_.setZoom(2.5);
  (void)canvas_.viewport()->grab();
  canvas_.zoomToWholePage();
  EXPECT_LT(canvas_.zoom(), 1);
}

}  // namespace
}  // namespace ventor::designer::test
