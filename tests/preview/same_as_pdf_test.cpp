// What the preview shows is what the PDF holds: the preview's drawing of a page and
// pdftoppm's rendering of the exported PDF at the same resolution differ only by antialiasing
// and glyph hinting, which move an edge by a pixel at most. The pictures are compared in
// blocks of 4 x 4 pixels, which such differences do not change much but a text out of place,
// missing or in another size does; the next page of the same report, alike in everything but
// its numbers, must fail the same comparison.
#include <QImage>

#include <cstdlib>
#include <filesystem>

#include "preview/export.h"
#include "preview_fixture.h"

namespace ventor::test {
namespace {

constexpr int kBlock = 4;

// The mean grey of every block of the picture.
std::vector<double> Blocks(const QImage& image, int width, int height) {
  std::vector<double> out;
  for (int by = 0; by + kBlock <= height; by += kBlock) {
    for (int bx = 0; bx + kBlock <= width; bx += kBlock) {
      int sum = 0;
      for (int y = by; y < by + kBlock; ++y)
        for (int x = bx; x < bx + kBlock; ++x) sum += qGray(image.pixel(x, y));
      out.push_back(sum / double(kBlock * kBlock));
    }
  }
  return out;
}

struct Difference {
  double mean = 0;  // per block
  int far = 0;      // blocks that differ by more than a quarter of the scale
  int inked = 0;    // blocks with ink in the PDF's picture
};

Difference Compare(const QImage& screen, const QImage& paper) {
  const int w = std::min(paper.width(), screen.width()), h = std::min(paper.height(), screen.height());
  const std::vector<double> a = Blocks(screen, w, h), b = Blocks(paper, w, h);
  Difference d;
  for (size_t i = 0; i < a.size(); ++i) {
    d.mean += std::abs(a[i] - b[i]);
    d.far += std::abs(a[i] - b[i]) > 64;
    d.inked += b[i] < 224;
  }
  d.mean /= static_cast<double>(a.size());
  return d;
}

TEST_F(PreviewFixture, ThePageOnScreenIsThePageOfThePdf) {
  UseTemplate(ListTemplate());
  report::MemoryDataProvider data;
  AddListRows(data, 60);
  const std::string pdf = dir_ / "sestava.pdf";
  constexpr double kZoom = 1.5;  // 144 dpi
  QImage screen;
  ShowInPreview(data, [&](preview::PreviewWindow& w) {
    ASSERT_TRUE(WaitFilled(w));
    w.view().setZoom(kZoom);
    ASSERT_TRUE(WaitShown(w, 0));
    screen = w.view().pageImage(0).convertToFormat(QImage::Format_RGB32);
    preview::ExportChoice choice;
    choice.path = pdf;
    ASSERT_EQ(preview::exportPages(w.document()->report(), choice).size(), 1u);
  });
  ASSERT_FALSE(screen.isNull());
  const std::string cmd = "pdftoppm -r 144 -f 1 -l 2 -png '" + pdf + "' '" + (dir_ / "pdf") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const QImage first = QImage(QString::fromStdString(dir_ / "pdf-1.png")).convertToFormat(QImage::Format_RGB32);
  const QImage second = QImage(QString::fromStdString(dir_ / "pdf-2.png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(second.isNull());
  ASSERT_LE(std::abs(first.width() - screen.width()), 1);
  ASSERT_LE(std::abs(first.height() - screen.height()), 1);

  const Difference same = Compare(screen, first);
  // The page has ink to compare (a blank pair would pass anything).
  EXPECT_GT(same.inked, 1000);
  EXPECT_LT(same.mean, 2.0) << "mean difference per block";
  EXPECT_LT(same.far, same.inked / 100) << "blocks far apart, of " << same.inked << " inked";

  const Difference other = Compare(screen, second);
  EXPECT_GT(other.far, other.inked / 100) << "the next page passed for the first";
}

}  // namespace
}  // namespace ventor::test
