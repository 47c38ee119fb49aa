// Where the designer shows bands and objects, and what a point or rectangle hits.
#include <gtest/gtest.h>

#include "designer/page_layout.h"
#include "designer_support.h"

namespace ventor::designer::test {
namespace {

TEST(PageLayout, BandsStandInDesignOrderBelowTheirCaptions) {
  const report::Template t = report::readTemplate(kInvoice);
  const PageLayout l = layoutPage(t.pages[0]);
  EXPECT_NEAR(l.paperWidth, 210 * kPxPerMm, 1e-9);
  EXPECT_NEAR(l.printable.x, 10 * kPxPerMm, 1e-9);
  ASSERT_EQ(l.bands.size(), t.pages[0].bands.size());
  EXPECT_EQ(t.pages[0].bands[static_cast<size_t>(l.bands[0].band)].name, "PageHeader1");
  EXPECT_NEAR(l.bands[0].body.y, l.printable.y + 18.89765, 1e-9);  // at its Top
  for (size_t i = 1; i < l.bands.size(); ++i) {
    EXPECT_NEAR(l.bands[i].caption.bottom(), l.bands[i].body.y, 1e-9);
    EXPECT_GE(l.bands[i].caption.y, l.bands[i - 1].body.bottom() - 1e-9);
  }
  EXPECT_DOUBLE_EQ(l.height, l.paperHeight);
}

TEST(PageLayout, OverlappingTopsArePushedDownAndTallPagesGrow) {
  report::Template t = report::readTemplate(kInvoice);
  for (report::Band& b : t.pages[0].bands) b.top = 0, b.height = 200;
  const PageLayout l = layoutPage(t.pages[0]);
  for (size_t i = 1; i < l.bands.size(); ++i) EXPECT_NEAR(l.bands[i].caption.y, l.bands[i - 1].body.bottom(), 1e-9);
  EXPECT_GT(l.height, l.paperHeight);
  // File order breaks the ties of equal tops.
  for (size_t i = 0; i < l.bands.size(); ++i) EXPECT_EQ(l.bands[i].band, static_cast<int>(i));
}

TEST(PageLayout, HitsAndRubberBand) {
  const report::Template t = report::readTemplate(kInvoice);
  const PageLayout l = layoutPage(t.pages[0]);
  const ObjectRef cislo = objectRef(t, "Cislo");
  const RectD r = objectRect(l, cislo, *findObject(t, cislo));
  EXPECT_EQ(hitObject(t, 0, l, {r.x + 5, r.y + 5}, 1), cislo);
  // A line is hit near its stroke only.
  const ObjectRef line = objectRef(t, "Linka");
  const RectD lr = objectRect(l, line, *findObject(t, line));
  EXPECT_EQ(hitObject(t, 0, l, {lr.x + 50, lr.y + 1.5}, 2), line);
  EXPECT_FALSE(hitObject(t, 0, l, {lr.x + 50, lr.y + 5}, 2).has_value());
  // The object drawn last is on top: the page's own objects over the bands'.
  EXPECT_EQ(hitObject(t, 0, l, {l.printable.x + 510, l.printable.y + 910}, 1), objectRef(t, "Razitko"));
  EXPECT_FALSE(hitObject(t, 5, l, {0, 0}, 1).has_value());

  const std::vector<ObjectRef> in = objectsIn(t, 0, l, RectD{r.right() + 1, r.y - 1, -(r.right() + 1 - l.printable.x), 3});
  EXPECT_NE(std::find(in.begin(), in.end(), cislo), in.end());
  EXPECT_NE(std::find(in.begin(), in.end(), objectRef(t, "Odberatel")), in.end());
  EXPECT_EQ(std::find(in.begin(), in.end(), objectRef(t, "Text")), in.end());
}

TEST(PageLayout, BandsUnderAPointAndTheirEdges) {
  const report::Template t = report::readTemplate(kInvoice);
  const PageLayout l = layoutPage(t.pages[0]);
  const BandPlace& master = *l.place(bandIndex(t, "MasterData1"));
  EXPECT_EQ(l.bandBodyAt({master.body.x + 1, master.body.y + 1}), master.band);
  EXPECT_EQ(l.bandAt({master.caption.x + 1, master.caption.y + 1}), master.band);
  EXPECT_EQ(l.bandBodyAt({master.caption.x + 1, master.caption.y + 1}), -1);
  EXPECT_EQ(l.bandEdgeAt({master.body.x + 30, master.body.bottom() + 2}, 3), master.band);
  EXPECT_EQ(l.bandEdgeAt({master.body.x + 30, master.body.bottom() + 5}, 3), -1);
  EXPECT_EQ(l.origin(-1).x, l.printable.x);
}

TEST(PageLayout, StackingAndTheGrid) {
  const std::vector<double> tops = stackedTops({10, 20, 30}, {2, 0, 1});
  EXPECT_NEAR(tops[2], kCaptionHeight, 1e-9);
  EXPECT_NEAR(tops[0], 2 * kCaptionHeight + 30, 1e-9);
  EXPECT_NEAR(tops[1], 3 * kCaptionHeight + 40, 1e-9);
  EXPECT_DOUBLE_EQ(snapToGrid(5.1, 2), 6);
  EXPECT_DOUBLE_EQ(snapToGrid(-3.1, 2), -4);
  EXPECT_DOUBLE_EQ(snapToGrid(5.1, 0), 5.1);
}

}  // namespace
}  // namespace ventor::designer::test
