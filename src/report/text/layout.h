// Text layout of one text object: wrapping, alignment and positioned glyph runs.
//
// The fill engine calls layoutText() once per memo instance. Text is shaped once, one glyph
// per code point with the font's own advance widths (no kerning, as GDI draws), and wrapped
// the way the original engine wrapped: at spaces and after hyphens; a word longer than the
// line is broken inside the word, unless it is alone on its line and fits when it runs into
// one of the gaps. Line height is the GDI text height: the OS/2 winAscent
// plus winDescent at the em size, plus the object's LineSpacing between lines.
//
// All lengths are px at 96 dpi. The layout works in the text's own frame: the object's box
// unrotated (for Rotation 90/270 its width and height swap), origin at its top-left corner.
// Vertical alignment is applied later, when the layout is placed into a box of a known
// height (PreparedPage::addText), so that a stretched object need not be laid out twice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/model/alignment.h"
#include "report/text/fonts.h"

namespace ventor::report {


// How a text object lays out its text (the memo's attributes).
struct TextFormat {
  TextFont font;
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  bool wordWrap = true;
  bool wordBreak = false;   // break inside words to fill lines, not only words too long for a line
  bool allowHtml = false;   // <b> <i> <u> <s> <sub> <sup> <font color=..> <nowrap> <br>
  bool underlines = false;  // a rule under every line across the object
  bool clip = true;
  float gapX = 2, gapY = 1;
  float lineSpacing = 2;
  float charSpacing = 0;
  float paragraphGap = 0;  // first-line indent of each paragraph
  int16_t rotation = 0;    // 0, 90, 180, 270 (counter-clockwise)
  bool operator==(const TextFormat&) const = default;
};

// Run flags.
enum RunFlag : uint8_t { kRunUnderline = 1, kRunStrikeOut = 2 };

// A piece of one line in one face, size and colour.
struct LayoutRun {
  FaceId face = 0;
  uint8_t flags = 0;
  uint32_t color = 0xFF000000;
  float sizePx = 0;
  float baseline = 0;   // from the top of the text block (first line's top = 0)
  float width = 0;      // advance width of the run, px
  uint32_t glyphStart = 0, glyphCount = 0;  // into TextLayout::glyphs / xs
  uint32_t textStart = 0, textLength = 0;   // into TextLayout::text (the run's characters)
};

struct LayoutLine {
  float top = 0;        // from the top of the text block
  float width = 0;      // without trailing spaces
  uint32_t runStart = 0, runCount = 0;
  uint32_t sourceStart = 0;  // byte offset in the input where the line's text begins
};

struct TextLayout {
  std::vector<LayoutRun> runs;
  std::vector<LayoutLine> lines;
  std::vector<uint16_t> glyphs;
  std::vector<float> xs;       // glyph origins from the frame's left edge (gapX included)
  std::string text;            // the runs' characters, UTF-8
  std::string plainText;       // the whole text without tags, lines joined by LF

  float lineHeight = 0;        // one line without LineSpacing
  float blockHeight = 0;       // all lines with the LineSpacing between them
  float contentHeight = 0;     // blockHeight plus both GapY: the height the object needs
  float contentWidth = 0;      // the widest line plus both GapX
  float frameWidth = 0, frameHeight = 0;  // the frame the layout was made for
  int fitLines = 0;            // lines wholly inside frameHeight
  bool fits() const { return fitLines == static_cast<int>(lines.size()); }

  // The input from the first line that does not fit onwards, for the rest of a split text;
  // with HTML tags, the tags still open there are repeated in front.
  std::string remainder;

  void clear();
};

// Lays out UTF-8 text (lines separated by CR LF, LF or CR) for an object box of the given
// size (as the template states it, before rotation). `out` is cleared and reused, so a
// caller that keeps one TextLayout per thread allocates nothing in the steady state.
void layoutText(std::string_view utf8, const TextFormat& format, float boxWidth, float boxHeight, TextLayout& out);
TextLayout layoutText(std::string_view utf8, const TextFormat& format, float boxWidth, float boxHeight);

// Height of a line of the font (GDI text height), px.
float lineHeightOf(const TextFont& font);
// Ascent of the font at its size (winAscent), px.
float ascentOf(const TextFont& font);

}  // namespace ventor::report
