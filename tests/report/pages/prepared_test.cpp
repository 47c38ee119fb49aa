// Prepared pages: the page codec, the cache file, deferred page counts, the picture store.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "report/pages/page_cache.h"
#include "report/pages/prepared.h"

namespace ventor::report {
namespace {

TextFormat arialFormat() {
  TextFormat f;
  f.font.face = FontRegistry::instance().resolve("Arial", false, false);
  f.font.sizePx = 12;
  return f;
}

PreparedPage samplePage(int n) {
  PreparedPage p;
  p.widthMm = 297;
  p.heightMm = 210;
  p.orientation = Orientation::Landscape;
  p.paperCode = 9;
  TextFormat f = arialFormat();
  f.allowHtml = true;
  f.hAlign = HAlign::Right;
  p.addRect({0, 0, 100, 20}, rgbColor(0xE4, 0xE4, 0xE4));
  p.addText({1, 2, 200, 40}, f, "Příliš <b>žluťoučký</b> kůň " + std::to_string(n), 7);
  p.addLine(0, 30, 100, 30, Pen{rgbColor(255, 0, 0), 2, PenStyle::DashDot});
  p.addShape({{5, 5, 50, 30}, ShapeType::RoundRectangle, Pen{kArgbBlack, 1, PenStyle::Solid}, rgbColor(0, 0, 255), 4});
  p.addPicture({{10, 10, 40, 40}, {0, 0, 8, 8}, 3});
  f.rotation = 90;
  p.addDeferred({{0, 100, 200, 20}, f, "Strana " + std::to_string(n) + " z " + std::string(kTotalPagesMarkUtf8), 2});
  p.addOutline("Faktura " + std::to_string(n), 1, 12.5f);
  return p;
}

TEST(PageCodec, RoundTripKeepsEveryObject) {
  PreparedPage p = samplePage(1);
  std::string bytes;
  encodePage(p, bytes);
  EXPECT_EQ(decodePage(bytes), p);
}

TEST(PageCodec, DamagedRecordsAreRejectedNotOverrun) {
  std::string bytes;
  encodePage(samplePage(2), bytes);
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_THROW(decodePage(std::string_view(bytes).substr(0, cut)), PageCodecError) << cut;
  }
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) {
    std::string damaged = bytes;
    for (int k = 0; k < 3; ++k) damaged[rng() % damaged.size()] = static_cast<char>(rng());
    try {
      PreparedPage d = decodePage(damaged);
      for (const auto& r : d.runs) ASSERT_LE(r.glyphStart + r.glyphCount, d.glyphs.size());
    } catch (const PageCodecError&) {
    }
  }
}

TEST(PreparedReportCache, PagesBeyondTheBudgetGoToTheCacheFileAndComeBack) {
  PreparedReport report(16 * 1024);  // a few pages
  report.begin(ReportInfo{});
  std::vector<PreparedPage> originals;
  for (int i = 0; i < 40; ++i) {
    originals.push_back(samplePage(i));
    report.addPage(std::make_shared<PreparedPage>(originals.back()));
  }
  EXPECT_GT(report.cachedPages(), 20);
  report.finish(40);
  ASSERT_EQ(report.pageCount(), 40);
  for (int i : {0, 1, 17, 39, 0}) {
    auto page = report.page(i);
    ASSERT_TRUE(page);
    PreparedPage expected = originals[static_cast<size_t>(i)];
    expected.resolveDeferred(40);
    EXPECT_EQ(*page, expected) << i;
  }
}

TEST(DeferredText, TotalPageCountIsFilledInWhenKnown) {
  PreparedReport report(0);
  report.begin(ReportInfo{});
  for (int i = 1; i <= 3; ++i) report.addPage(std::make_shared<PreparedPage>(samplePage(i)));
  // Before the end the count is unknown and the text stays deferred.
  EXPECT_EQ(report.page(1)->deferred.size(), 1u);
  report.finish(3);
  auto page = report.page(1);
  EXPECT_TRUE(page->deferred.empty());
  std::string texts;
  for (const auto& o : page->objects) {
    if (const auto* t = std::get_if<TextItem>(&o)) texts += std::string(page->textOf(*t)) + "|";
  }
  EXPECT_NE(texts.find("Strana 2 z 3|"), std::string::npos) << texts;
  const auto& last = std::get<TextItem>(page->objects.back());
  EXPECT_EQ(last.rotation, 90);
  EXPECT_EQ(last.band, 2);
}

TEST(Frames, SidesFromTheFrameBitsAndAShadow) {
  PreparedPage page;
  page.addFrame({10, 20, 100, 50}, 1 | 8, Pen{}, 4, kArgbBlack);
  ASSERT_EQ(page.objects.size(), 4u);  // two shadow fills, left and bottom sides
  EXPECT_EQ(std::get<LineItem>(page.objects[2]), (LineItem{10, 20, 10, 70, Pen{}}));
  EXPECT_EQ(std::get<LineItem>(page.objects[3]), (LineItem{10, 70, 110, 70, Pen{}}));
  PreparedPage none;
  none.addFrame({0, 0, 10, 10}, 15, Pen{kNoArgb, 1, PenStyle::Solid});
  EXPECT_TRUE(none.objects.empty());
}

TEST(PictureStoreTest, SameBytesAreStoredOnce) {
  PictureStore store;
  // A 1x1 BMP.
  const unsigned char bmp[] = {0x42, 0x4D, 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                               1, 0, 0x18, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 0, 0, 0, 0xFF, 0, 0};
  const std::string bytes(reinterpret_cast<const char*>(bmp), sizeof bmp);
  const uint32_t a = store.add(bytes);
  const uint32_t b = store.add(bytes);
  const uint32_t c = store.add("not an image");
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(store.size(), 2u);
  EXPECT_EQ(store.get(a)->width, 1);
  EXPECT_EQ(store.get(c)->width, 0);
}

// The preview reads pages while the fill still adds them, and the picture store is shared by
// every output's threads: several threads at once (run under ThreadSanitizer by the test
// command).
TEST(PreparedReportThreads, ReadersWhileTheFillAddsPages) {
  PreparedReport report(16 * 1024);  // most pages go through the cache file
  report.begin(ReportInfo{});
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  std::atomic<int> read{0};
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&, r] {
      // Each reader reads while the pages come and once more after the last: on a busy
      // machine it may only start then.
      for (;;) {
        const bool last = done;
        const int n = report.pageCount();
        for (int i = r; i < n; i += 3) {
          auto page = report.page(i);
          if (page && !page->objects.empty()) ++read;
        }
        if (last) break;
      }
    });
  }
  for (int i = 0; i < 60; ++i) report.addPage(std::make_shared<PreparedPage>(samplePage(i)));
  report.finish(60);
  done = true;
  for (auto& t : readers) t.join();
  EXPECT_GT(read.load(), 0);
  for (int i = 0; i < 60; ++i) EXPECT_TRUE(report.page(i)->deferred.empty()) << i;
}

TEST(PreparedReportThreads, PicturesAddedFromSeveralThreadsAreStoredOnce) {
  PictureStore store;
  const unsigned char bmp[] = {0x42, 0x4D, 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                               1, 0, 0x18, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 0, 0, 0, 0xFF, 0, 0};
  const std::string bytes(reinterpret_cast<const char*>(bmp), sizeof bmp);
  std::vector<std::thread> threads;
  std::vector<uint32_t> ids(4);
  for (size_t t = 0; t < ids.size(); ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) ids[t] = store.add(bytes);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(store.size(), 1u);
  for (uint32_t id : ids) EXPECT_EQ(store.get(id)->width, 1);
}

}  // namespace
}  // namespace ventor::report
