// The texts of a prepared page as the preview finds and marks them.
#include <gtest/gtest.h>

#include "preview/page_text.h"
#include "report/text/fonts.h"

namespace ventor::preview {
namespace {

report::TextFormat Arial(float sizePx = 16) {
  report::TextFormat f;
  f.font.face = report::FontRegistry::instance().resolve("Arial", false, false);
  f.font.sizePx = sizePx;
  return f;
}

TEST(PageText, FindsWithoutRegardToCaseAndMarksTheWordOnly) {
  report::PreparedPage page;
  const report::RectF box{100, 200, 400, 30};
  page.addText(box, Arial(), "Faktura číslo 2024/0012");
  auto matches = findOnPage(page, QStringLiteral("ČÍSLO"), Qt::CaseInsensitive);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].object, 0);
  EXPECT_EQ(matches[0].offset, 8);
  EXPECT_EQ(matches[0].length, 5);
  ASSERT_EQ(matches[0].rects.size(), 1u);
  const QRectF r = matches[0].rects[0];
  EXPECT_GT(r.left(), box.x + 40);  // after "Faktura "
  EXPECT_LT(r.width(), 60);
  EXPECT_GT(r.width(), 25);
  EXPECT_GE(r.top(), box.y - 1);
  EXPECT_LE(r.bottom(), box.y + box.h + 1);
  EXPECT_TRUE(findOnPage(page, QStringLiteral("ČÍSLO"), Qt::CaseSensitive).empty());
  EXPECT_TRUE(findOnPage(page, QString(), Qt::CaseInsensitive).empty());
}

TEST(PageText, LinesOfOneTextAreSeparateAndEachMatchHasItsPlace) {
  report::PreparedPage page;
  page.addText({10, 10, 300, 60}, Arial(), "První řádek\nDruhý řádek");
  page.addText({10, 100, 300, 30}, Arial(), "jiný text");
  const report::TextItem& t = std::get<report::TextItem>(page.objects[0]);
  EXPECT_EQ(shownText(page, t), QStringLiteral("První řádek\nDruhý řádek"));
  const auto matches = findOnPage(page, QStringLiteral("řádek"), Qt::CaseInsensitive);
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_LT(matches[0].rects[0].bottom(), matches[1].rects[0].bottom());
  EXPECT_TRUE(findOnPage(page, QStringLiteral("řádek Druhý"), Qt::CaseInsensitive).empty());
  const auto other = findOnPage(page, QStringLiteral("text"), Qt::CaseInsensitive);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].object, 1);
}

TEST(PageText, ARotatedTextIsMarkedAcrossItsBox) {
  report::PreparedPage page;
  report::TextFormat f = Arial();
  f.rotation = 90;
  page.addText({50, 50, 30, 300}, f, "Svisle psaný text");
  const auto matches = findOnPage(page, QStringLiteral("psaný"), Qt::CaseInsensitive);
  ASSERT_EQ(matches.size(), 1u);
  const QRectF r = matches[0].rects[0];
  EXPECT_GT(r.height(), r.width());
  EXPECT_TRUE(QRectF(49, 49, 32, 302).contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

}  // namespace
}  // namespace ventor::preview
