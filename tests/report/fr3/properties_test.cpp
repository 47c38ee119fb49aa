// The property tables that the reader and the writer share: each attribute of an element is
// named once, and whatever the writer writes for an entry, the same entry reads back.
#include <gtest/gtest.h>

#include <set>

#include "report/fr3/properties.h"

namespace ventor::report::fr3 {
namespace {

// Writable names of an element, under their prefixes; a name written twice is a fault.
struct Names {
  std::set<std::string> seen;
  std::vector<std::string> twice;
  template <class T>
  Names& add(std::string_view prefix, Properties<T> table) {
    for (const Property<T>& p : table) {
      if (!p.write) continue;
      const std::string name = std::string(prefix) + std::string(p.name);
      if (!seen.insert(name).second) twice.push_back(name);
    }
    return *this;
  }
  Names& frame(std::string_view prefix) {
    add(prefix, kFrameProperties);
    for (std::string_view line : kFrameLinePrefixes) add(std::string(prefix) + std::string(line), kFrameLineProperties);
    return *this;
  }
};

TEST(PropertyTables, EachAttributeOfAnElementIsNamedOnce) {
  auto view = [] {
    Names n;
    n.add("", kViewHeadProperties).add("", kFillProperties).frame(kFramePrefix).add(kFontPrefix, kFontProperties);
    return n.add("", kViewTailProperties);
  };
  Names memo = view();
  memo.add("", kMemoHeadProperties).add(kDisplayFormatPrefix, kDisplayFormatProperties).add("", kMemoTailProperties);
  memo.add(kHighlightPrefix, kHighlightProperties).add(std::string(kHighlightPrefix) + std::string(kFontPrefix), kFontProperties);
  memo.add(kHighlightPrefix, kFillProperties).frame(std::string(kHighlightPrefix) + std::string(kFramePrefix));
  Names line = view(), shape = view(), picture = view(), barcode = view(), check = view(), sub = view();
  line.add("", kLineProperties);
  shape.add("", kShapeProperties);
  picture.add("", kPictureProperties);
  barcode.add("", kBarcodeProperties);
  check.add("", kCheckBoxProperties);
  sub.add("", kSubreportProperties);
  Names band;
  band.add("", kBandHeadProperties).add(kFontPrefix, kFontProperties).add("", kFillProperties).frame(kFramePrefix);
  band.add("", kBandTailProperties);
  Names page;
  page.add("", kPageProperties).add(kFontPrefix, kFontProperties).add("", kFillProperties).frame(kFramePrefix);
  Names report;
  report.add("", kReportHeadProperties).add(kEngineOptionsPrefix, kEngineOptionProperties);
  report.add(kPrintOptionsPrefix, kPrintOptionProperties).add(kReportOptionsPrefix, kReportOptionProperties);
  report.add("", kReportTailProperties);
  for (const Names* n : {&memo, &line, &shape, &picture, &barcode, &check, &sub, &band, &page, &report})
    EXPECT_TRUE(n->twice.empty()) << ::testing::PrintToString(n->twice);
  EXPECT_TRUE(memo.seen.count("Highlight.Frame.LeftLine.Color"));
  EXPECT_TRUE(band.seen.count("RowCount"));
}

// Texts that some entry takes: booleans, numbers, colours, one identifier of each enumeration
// other than its default, a set, a text.
const char* const kSamples[] = {"True", "False", "7", "2.5", "$FF", "fsBold,fsItalic", "ftLeft,ftTop",
                                "haRight", "vaBottom", "smMaxHeight", "smDontShift", "baClient", "fkNumeric",
                                "dmHide", "skEllipse", "csCheck", "usMinus", "poLandscape", "fsDot", "ftGlass",
                                "bsCross", "gsVertical", "48006900", "text"};

template <class T>
void expectRoundTrips(Properties<T> table) {
  for (const Property<T>& p : table) {
    if (!p.write) continue;
    bool written = false;
    for (const char* sample : kSamples) {
      T owner{};
      if (!p.read(sample, owner)) continue;
      const std::optional<std::string> text = p.write(owner);
      if (!text) continue;
      written = true;
      T again{};
      ASSERT_TRUE(p.read(*text, again)) << p.name << " " << *text;
      EXPECT_EQ(p.write(again), text) << p.name << " from " << sample;
    }
    EXPECT_TRUE(written) << p.name << ": no sample gives a value the writer stores";
  }
}

TEST(PropertyTables, WhatTheWriterWritesReadsBack) {
  expectRoundTrips(kFontProperties);
  expectRoundTrips(kFrameLineProperties);
  expectRoundTrips(kFrameProperties);
  expectRoundTrips(kFillProperties);
  expectRoundTrips(kDisplayFormatProperties);
  expectRoundTrips(kHighlightProperties);
  expectRoundTrips(kViewHeadProperties);
  expectRoundTrips(kViewTailProperties);
  expectRoundTrips(kMemoHeadProperties);
  expectRoundTrips(kMemoTailProperties);
  expectRoundTrips(kLineProperties);
  expectRoundTrips(kShapeProperties);
  expectRoundTrips(kPictureProperties);
  expectRoundTrips(kBarcodeProperties);
  expectRoundTrips(kCheckBoxProperties);
  expectRoundTrips(kSubreportProperties);
  expectRoundTrips(kBandHeadProperties);
  expectRoundTrips(kBandTailProperties);
  expectRoundTrips(kPageProperties);
  expectRoundTrips(kReportHeadProperties);
  expectRoundTrips(kEngineOptionProperties);
  expectRoundTrips(kPrintOptionProperties);
  expectRoundTrips(kReportOptionProperties);
  expectRoundTrips(kReportTailProperties);
  expectRoundTrips(kDataSetItemProperties);
  expectRoundTrips(kVariableItemProperties);
}

}  // namespace
}  // namespace ventor::report::fr3
