// Fonts and text layout: the font map, GDI line heights, wrapping, alignment, HTML tags.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

#include "report/pages/prepared.h"
#include "report/text/fonts.h"
#include "report/text/layout.h"

namespace ventor::report {
namespace {

FontRegistry& reg() { return FontRegistry::instance(); }

TextFormat arial(float size = 13) {
  TextFormat f;
  f.font.face = reg().resolve("Arial", false, false);
  f.font.sizePx = size;
  return f;
}

// The text of each line of a layout.
std::vector<std::string> lineTexts(const TextLayout& l) {
  std::vector<std::string> out;
  for (const auto& line : l.lines) {
    std::string s;
    for (uint32_t r = line.runStart; r < line.runStart + line.runCount; ++r) s += l.text.substr(l.runs[r].textStart, l.runs[r].textLength);
    out.push_back(s);
  }
  return out;
}

// Width in px of a string in Liberation Sans at 13 px (Arial's widths).
float widthOf(std::string_view s, const TextFormat& f) {
  return layoutText(s, f, 10000, 100).lines.at(0).width;
}

TEST(FontMap, WindowsNamesMapToMetricCompatibleFaces) {
  struct Case {
    const char* name;
    const char* family;
  } cases[] = {
      {"Arial", "Liberation Sans"},          {"arial ce", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
      {"Arial Narrow", "Liberation Sans Narrow"}, {"Calibri", "Carlito"},
      {"Verdana", "DejaVu Sans"},            {"MS Sans Serif", "Liberation Sans"},
      {"No Such Font", "Liberation Sans"},   {"DejaVu Serif", "DejaVu Serif"},
  };
  for (const auto& c : cases) EXPECT_EQ(reg().mappedFamily(c.name), c.family) << c.name;
  const std::string tahoma = reg().mappedFamily("Tahoma");
  EXPECT_TRUE(tahoma == "Tahoma" || tahoma == "DejaVu Sans Condensed") << tahoma;
}

TEST(FontMap, StylesAreDistinctFacesAndStable) {
  const FaceId r = reg().resolve("Arial", false, false);
  const FaceId b = reg().resolve("Arial", true, false);
  const FaceId bi = reg().resolve("ARIAL", true, true);
  EXPECT_NE(r, b);
  EXPECT_NE(b, bi);
  EXPECT_EQ(reg().resolve("Arial", true, false), b);
  EXPECT_TRUE(reg().face(b).bold());
  EXPECT_FALSE(reg().face(b).syntheticBold());
  EXPECT_EQ(reg().styled(r, true, true), bi);
  EXPECT_FALSE(reg().face(r).data().empty());
  EXPECT_EQ(reg().face(r).postScriptName(), "LiberationSans");
}

TEST(FontMetrics, WindowsAscentDescentGiveTheLineHeight) {
  const FontFace& f = reg().face(reg().resolve("Arial", false, false));
  // Arial's (and Liberation Sans') OS/2 values.
  EXPECT_EQ(f.unitsPerEm(), 2048);
  EXPECT_EQ(f.winAscent(), 1854);
  EXPECT_EQ(f.winDescent(), 434);
  EXPECT_EQ(f.advance(f.glyph('a')), 1139);
  EXPECT_EQ(f.advance(f.glyph(U'č')), 1024);
  TextFont font{f.id(), 13};
  EXPECT_NEAR(lineHeightOf(font), (1854.0 + 434.0) * 13 / 2048, 1e-4);
  // Font.Height -13 is an em of 13 px; a positive height is the cell height.
  EXPECT_FLOAT_EQ(emSizeFromHeight(-13, f), 13);
  EXPECT_NEAR(emSizeFromHeight(15, f), 15.0 * 2048 / 2288, 1e-4);
}

TEST(FontMetrics, MissingCharactersComeFromAFallbackFace) {
  TextFormat f = arial();
  // U+2600 (sun) is not in Liberation Sans but is in DejaVu Sans.
  TextLayout l = layoutText("a\u2600b", f, 1000, 100);
  ASSERT_EQ(l.runs.size(), 3u);
  EXPECT_EQ(reg().face(l.runs[1].face).family(), "DejaVu Sans");
  EXPECT_NE(l.glyphs[1], 0);
  EXPECT_EQ(l.runs[0].face, f.font.face);
}

TEST(TextLayoutWrap, BreaksAtSpacesAfterHyphensAndInsideLongWords) {
  TextFormat f = arial();
  f.gapX = 2;
  struct Case {
    const char* text;
    const char* fitting;  // the box is as wide as this text plus the gaps
    std::vector<std::string> lines;
  } cases[] = {
      {"jedna dva tri", "jedna dva", {"jedna dva", "tri"}},
      {"jedna dva tri", "jedna dv", {"jedna", "dva tri"}},
      {"Praha-Libeň 8", "Praha-Li", {"Praha-", "Libeň 8"}},
      {"abcdefghij", "abcde", {"abcde", "fghij"}},
      {"a  b", "a", {"a", "b"}},
      {"řádek\r\n\r\ndruhý\n", "řádek druhý", {"řádek", "", "druhý"}},
  };
  for (const auto& c : cases) {
    const float w = widthOf(c.fitting, f) + 2 * f.gapX + 0.01f;
    TextLayout l = layoutText(c.text, f, w, 1000);
    EXPECT_EQ(lineTexts(l), c.lines) << c.text;
  }
}

// Borderline widths from real templates, as the templates' authors saw them printed, and
// their neighbours on either side of the rule: a word alone on its line may run into one gap;
// a line of several words wraps at the line's width, measured with the exact advances.
TEST(TextLayoutWrap, BorderlineWidthsWrapAsTheTemplatesExpect) {
  struct Case {
    const char* family;
    bool bold;
    float sizePx;
    HAlign hAlign;
    bool wordBreak;
    float boxWidth;
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      // 43.34 px of 43.24 (fixture 007's page label and group total: the colon stays).
      {"Arial", true, 12, HAlign::Right, false, 47.244125f, "Página:", {"Página:"}},
      {"Times New Roman", true, 15, HAlign::Left, false, 41.57483f, "Total:", {"Total:"}},
      // 67.21 px of 67.93 and 331.66 px of 336: whole-pixel advances would wrap these.
      {"Times New Roman", false, 11, HAlign::Left, false, 71.92920465f, "0 - ENTRADA\r\n1 - SAÍDA",
       {"0 - ENTRADA", "1 - SAÍDA"}},
      {"Arial", false, 13, HAlign::Left, false, 340, "Zapsáno v OR u KS v Hradci Králové, oddíl B, vložka 812",
       {"Zapsáno v OR u KS v Hradci Králové, oddíl B, vložka 812"}},
      // Several words get no gap to run into: 67.21 px of 66.
      {"Times New Roman", false, 11, HAlign::Left, false, 70, "0 - ENTRADA", {"0 -", "ENTRADA"}},
      // Only the first word is alone; the next one wraps at the line's width.
      {"Arial", true, 12, HAlign::Right, false, 47.244125f, "Página: 12", {"Página:", "12"}},
      // Wider than the line and one gap (43.34 px of 41 + 2): broken inside.
      {"Arial", true, 12, HAlign::Right, false, 45, "Página:", {"Página", ":"}},
      // WordBreak fills lines to their width.
      {"Arial", true, 12, HAlign::Right, true, 47.244125f, "Página:", {"Página", ":"}},
  };
  for (const auto& c : cases) {
    TextFormat f;
    f.font.face = reg().resolve(c.family, c.bold, false);
    f.font.sizePx = c.sizePx;
    f.hAlign = c.hAlign;
    f.wordBreak = c.wordBreak;
    const TextLayout l = layoutText(c.text, f, c.boxWidth, 1000);
    EXPECT_EQ(lineTexts(l), c.lines) << c.text << " in " << c.boxWidth;
    // Every line is seen whole inside the box.
    for (const auto& line : l.lines) {
      const float x0 = l.xs[l.runs[line.runStart].glyphStart];
      EXPECT_GE(x0, 0) << c.text;
      EXPECT_LE(x0 + line.width, c.boxWidth + 1e-3f) << c.text;
    }
  }
}

TEST(TextLayoutWrap, WithoutWordWrapEachParagraphIsOneLine) {
  TextFormat f = arial();
  f.wordWrap = false;
  TextLayout l = layoutText("a long line that does not fit\r\nsecond", f, 20, 1000);
  EXPECT_EQ(lineTexts(l), (std::vector<std::string>{"a long line that does not fit", "second"}));
}

TEST(TextLayoutWrap, HeightCountsLinesSpacingAndGaps) {
  TextFormat f = arial();
  f.gapY = 1;
  f.lineSpacing = 2;
  TextLayout l = layoutText("a\nb\nc", f, 200, 30);
  const float lh = (1854.0f + 434.0f) * 13 / 2048;
  ASSERT_EQ(l.lines.size(), 3u);
  EXPECT_NEAR(l.contentHeight, 3 * lh + 2 * 2 + 2 * 1, 1e-3);
  EXPECT_NEAR(l.lines[1].top, lh + 2, 1e-4);
  EXPECT_NEAR(l.runs[0].baseline, 1854.0f * 13 / 2048, 1e-4);
  // 30 px hold one line and a half: one fits; the rest starts at "b".
  EXPECT_EQ(l.fitLines, 1);
  EXPECT_EQ(l.remainder, "b\nc");
  EXPECT_TRUE(layoutText("", f, 100, 10).lines.empty());
  EXPECT_NEAR(layoutText("", f, 100, 10).contentHeight, 2, 1e-6);
}

TEST(TextLayoutAlign, RightCenterAndBlock) {
  TextFormat f = arial();
  f.gapX = 3;
  const float box = 200;
  const float w = widthOf("abc", f);

  f.hAlign = HAlign::Right;
  TextLayout r = layoutText("abc", f, box, 100);
  EXPECT_NEAR(r.xs[0], box - 3 - w, 1e-3);

  f.hAlign = HAlign::Center;
  TextLayout c = layoutText("abc", f, box, 100);
  EXPECT_NEAR(c.xs[0], 3 + (box - 6 - w) / 2, 1e-3);

  // Block: every line but a paragraph's last reaches the right edge.
  f.hAlign = HAlign::Block;
  const float bw = widthOf("aaa bbb ccc", f) + 6 + 0.01f;
  TextLayout b = layoutText("aaa bbb ccc ddd", f, bw, 100);
  ASSERT_EQ(b.lines.size(), 2u);
  const FontFace& face = reg().face(f.font.face);
  const float cAdv = face.advance(face.glyph('c')) * 13.0f / 2048;
  const LayoutRun& first = b.runs[b.lines[0].runStart];
  EXPECT_NEAR(b.xs[first.glyphStart + first.glyphCount - 1] + cAdv, bw - 3, 0.02);
  const LayoutRun& second = b.runs[b.lines[1].runStart];
  EXPECT_NEAR(b.xs[second.glyphStart], 3, 1e-4);
}

TEST(TextLayoutAlign, CharSpacingAndParagraphGap) {
  TextFormat f = arial();
  f.gapX = 0;
  f.charSpacing = 1.5f;
  f.paragraphGap = 10;
  TextLayout l = layoutText("ab\ncd", f, 500, 100);
  const FontFace& face = reg().face(f.font.face);
  EXPECT_NEAR(l.xs[0], 10, 1e-4);
  EXPECT_NEAR(l.xs[1], 10 + face.advance(face.glyph('a')) * 13.0f / 2048 + 1.5f, 1e-4);
  EXPECT_NEAR(l.xs[2], 10, 1e-4);  // each paragraph is indented
}

TEST(TextLayoutAlign, VerticalAlignmentIsAppliedInTheBox) {
  TextFormat f = arial();
  f.gapY = 1;
  const TextLayout l = layoutText("x", f, 100, 100);
  for (auto [va, expectTop] : {std::pair{VAlign::Top, 1.0f}, {VAlign::Center, (100 - l.blockHeight) / 2},
                               {VAlign::Bottom, 100 - 1 - l.blockHeight}}) {
    f.vAlign = va;
    PreparedPage page;
    page.addText({10, 20, 100, 100}, f, l);
    EXPECT_NEAR(page.runs[0].baseline, expectTop + ascentOf(f.font), 1e-3);
  }
}

TEST(TextLayoutRotation, RotatedTextUsesTheSwappedFrame) {
  TextFormat f = arial();
  f.rotation = 90;
  // A box 20 wide and 300 tall: rotated, the line is 300 long, so no wrap.
  TextLayout l = layoutText("a fairly long text here", f, 20, 300);
  EXPECT_EQ(l.lines.size(), 1u);
  EXPECT_FLOAT_EQ(l.frameWidth, 300);
  PreparedPage page;
  page.addText({10, 20, 20, 300}, f, l);
  const auto& t = std::get<TextItem>(page.objects[0]);
  const Affine m = textTransform(t);
  // Frame origin is the box's bottom-left; the frame's x runs up the page.
  EXPECT_FLOAT_EQ(m.e, 10);
  EXPECT_FLOAT_EQ(m.f, 320);
  EXPECT_FLOAT_EQ(m.a * 5 + m.e, 10);
  EXPECT_FLOAT_EQ(m.b * 5 + m.f, 315);
}

TEST(TextLayoutHtml, TagsChangeFaceColourScriptAndAreNotPrinted) {
  TextFormat f = arial();
  f.allowHtml = true;
  TextLayout l = layoutText("a<b>b</b><font color=\"#FF0000\">c</font><sub>2</sub>&amp;<x>", f, 1000, 100);
  EXPECT_EQ(l.plainText, "abc2&<x>");
  ASSERT_GE(l.runs.size(), 5u);
  EXPECT_TRUE(reg().face(l.runs[1].face).bold());
  EXPECT_EQ(l.runs[2].color, 0xFFFF0000u);
  EXPECT_LT(l.runs[3].sizePx, 13);
  EXPECT_GT(l.runs[3].baseline, l.runs[0].baseline);
  // Without AllowHTMLTags the tags are text.
  f.allowHtml = false;
  EXPECT_EQ(layoutText("<b>x</b>", f, 1000, 100).plainText, "<b>x</b>");
}

TEST(TextLayoutHtml, ABoldObjectFontStaysBoldAndTagsAddToIt) {
  TextFormat f = arial();
  f.font.face = reg().resolve("Arial", true, false);
  f.allowHtml = true;
  TextLayout l = layoutText("a<i>b</i>", f, 1000, 100);
  ASSERT_EQ(l.runs.size(), 2u);
  EXPECT_EQ(l.runs[0].face, f.font.face);
  EXPECT_TRUE(reg().face(l.runs[1].face).bold());
  EXPECT_TRUE(reg().face(l.runs[1].face).italic());
}

TEST(TextLayoutHtml, NowrapKeepsWordsTogetherAndRemainderReopensTags) {
  TextFormat f = arial();
  f.allowHtml = true;
  f.gapX = 0;
  const float w = widthOf("aaa bbb", f) + 0.01f;
  TextLayout l = layoutText("<nowrap>aaa bbb ccc</nowrap>", f, w, 1000);
  EXPECT_EQ(lineTexts(l).size(), 1u);

  TextLayout s = layoutText("<b>one\ntwo</b>", f, 200, 20);
  EXPECT_EQ(s.fitLines, 1);
  EXPECT_EQ(s.remainder, "<b>two</b>");
}

TEST(TextLayoutText, CopiedFromTheInputOrBuiltCharacterByCharacterAlike) {
  // Texts with LF line ends are copied from the input; CR LF (or a tag) makes the layout
  // build them character by character. Lines, runs and the plain text must not differ.
  TextFormat f = arial();
  f.allowHtml = true;
  for (const char* lf : {"Příliš žluťoučký kůň úpěl ďábelské ódy\nа ещё\u2600 znak", "a\n\nb c d e f g\n",
                         "\n", "x", "a\u2600b\u2600\u2600 konec"}) {
    std::string crlf;
    for (const char* c = lf; *c; ++c) crlf += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
    const TextLayout a = layoutText(lf, f, 60, 1000), b = layoutText(crlf, f, 60, 1000);
    EXPECT_EQ(lineTexts(a), lineTexts(b)) << lf;
    EXPECT_EQ(a.text, b.text) << lf;
    EXPECT_EQ(a.plainText, b.plainText) << lf;
    ASSERT_EQ(a.runs.size(), b.runs.size()) << lf;
    for (size_t r = 0; r < a.runs.size(); ++r) {
      EXPECT_EQ(a.runs[r].textStart, b.runs[r].textStart) << lf;
      EXPECT_EQ(a.runs[r].textLength, b.runs[r].textLength) << lf;
    }
  }
}

// Lines a box that clips cuts away wholly are not seen, so they are not on the page: neither
// as glyphs nor in its text (what a PDF's search, copying and the text exports read).
TEST(TextLayoutClip, LinesOutsideAClippingBoxAreLeftOut) {
  TextFormat f = arial();
  const float line = lineHeightOf(f.font) + f.lineSpacing;
  const float height = 2 * line + 5;  // two lines and a little of the third
  struct Case {
    VAlign align;
    bool clip;
    const char* text;  // what the page shows
  } cases[] = {
      {VAlign::Top, true, "jedna\ndva\ntři"},
      {VAlign::Bottom, true, "tři\nčtyři\npět"},
      {VAlign::Top, false, "jedna\ndva\ntři\nčtyři\npět"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    f.vAlign = c.align;
    f.clip = c.clip;
    PreparedPage page;
    page.addText({10, 10, 200, height}, f, "jedna\ndva\ntři\nčtyři\npět");
    const auto& t = std::get<TextItem>(page.objects.at(0));
    EXPECT_EQ(page.textOf(t), c.text);
    std::string runs;
    for (uint32_t k = t.runStart; k < t.runStart + t.runCount; ++k) runs += std::string(page.str(page.runs[k].textStart, page.runs[k].textLength)) + "\n";
    EXPECT_EQ(runs, std::string(c.text) + "\n");
  }
}

TEST(TextLayoutSplit, AddTextTakesOnlyTheLinesAsked) {
  TextFormat f = arial();
  TextLayout l = layoutText("one\ntwo\nthree", f, 200, 1000);
  PreparedPage page;
  page.addText({0, 0, 200, 40}, f, l, 3, 2);
  const auto& t = std::get<TextItem>(page.objects[0]);
  EXPECT_EQ(page.textOf(t), "one\ntwo");
  EXPECT_EQ(t.runCount, 2u);
  EXPECT_EQ(t.band, 3);
}

TEST(TextLayoutUnderlines, ARuleUnderEveryLinePitchAcrossTheObject) {
  TextFormat f = arial();
  f.underlines = true;
  f.gapY = 0;
  f.lineSpacing = 0;
  PreparedPage page;
  const float lh = lineHeightOf(f.font);
  page.addText({0, 0, 100, lh * 3 + 1}, f, "x");
  int rules = 0;
  for (const auto& o : page.objects) {
    if (const auto* line = std::get_if<LineItem>(&o)) {
      ++rules;
      EXPECT_FLOAT_EQ(line->x2 - line->x1, 100);
    }
  }
  EXPECT_EQ(rules, 3);
}

TEST(TextLayoutThreads, LayoutsOnSeveralThreadsAgree) {
  // Faces are created on first use by whichever thread asks first; every thread must see the
  // same faces and measure the same.
  const char* families[] = {"Courier New", "Calibri", "Cambria", "Arial Narrow"};
  std::vector<std::vector<float>> results(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        TextFormat f;
        f.font.face = reg().resolve(families[i % 4], i % 2, i % 3 == 0);
        TextLayout l = layoutText("Příliš žluťoučký kůň úpěl ďábelské ódy", f, 150, 100);
        results[static_cast<size_t>(t)].push_back(l.contentHeight * 1000 + l.xs.back());
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 1; t < 4; ++t) EXPECT_EQ(results[static_cast<size_t>(t)], results[0]);
}

TEST(TextLayoutInput, RandomTextAndFormatsKeepEveryIndexInRange) {
  std::mt19937 rng(11);
  const std::string pieces[] = {"<b>", "</b>", "<i>", "</font>", "<font color=red>", "<sub>", "</sup>", "<nowrap>",
                                "&amp;", "&", "<", "\r\n", "\n", "\r", " ", "-", "\t", "žluť", "\xC3", "\xF0\x9F\x98\x80",
                                "slovo", "\u2600", "<br>", "<font color='#12'>"};
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (int k = rng() % 12; k > 0; --k) text += pieces[rng() % std::size(pieces)];
    TextFormat f = arial(static_cast<float>(rng() % 30));
    f.allowHtml = rng() % 2;
    f.wordWrap = rng() % 4 != 0;
    f.wordBreak = rng() % 5 == 0;
    f.hAlign = static_cast<HAlign>(rng() % 4);
    f.vAlign = static_cast<VAlign>(rng() % 3);
    f.rotation = static_cast<int16_t>((rng() % 4) * 90);
    f.charSpacing = static_cast<float>(rng() % 3);
    f.paragraphGap = static_cast<float>(rng() % 20);
    const float w = static_cast<float>(rng() % 120), h = static_cast<float>(rng() % 60);
    TextLayout l = layoutText(text, f, w, h);
    ASSERT_EQ(l.glyphs.size(), l.xs.size());
    for (const auto& r : l.runs) {
      ASSERT_LE(r.glyphStart + r.glyphCount, l.glyphs.size());
      ASSERT_LE(r.textStart + r.textLength, l.text.size());
    }
    ASSERT_LE(l.fitLines, static_cast<int>(l.lines.size()));
    PreparedPage page;
    page.addText({0, 0, w, h}, f, l, 0, l.fitLines);
    for (const auto& r : page.runs) ASSERT_LE(r.glyphStart + r.glyphCount, page.glyphs.size());
  }
}

TEST(TextLayoutInput, MalformedUtf8IsKeptAndNeverOverruns) {
  TextFormat f = arial();
  const std::string bad = std::string("ok\xC3", 3) + "\xE2\x82" + "\xF0";
  TextLayout l = layoutText(bad, f, 100, 100);
  EXPECT_EQ(l.glyphs.size(), 5u);  // o k Ã â ð; the C1 control is dropped
}

}  // namespace
}  // namespace ventor::report
