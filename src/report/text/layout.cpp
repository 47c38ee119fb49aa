#include "report/text/layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "util/U_String.h"
#include "util/utf8.h"

namespace ventor::report {

namespace {

// Style of a stretch of text; plain text has only style 0.
struct Style {
  bool bold = false, italic = false, underline = false, strike = false;
  int8_t script = 0;  // -1 subscript, +1 superscript
  bool nowrap = false;
  uint32_t color = 0;
  bool operator==(const Style&) const = default;
};

struct Char {
  char32_t cp;
  uint32_t src;    // byte offset of the character in the input
  uint16_t style;
  uint16_t glyph;
  FaceId face;
  float advance;   // px, CharSpacing included
};

constexpr char32_t kParagraph = 0xFFFFFFFF;

// Colour of <font color=...>: #RRGGBB or an HTML colour name; false when not understood.
bool parseHtmlColor(std::string_view v, uint32_t& argb) {
  if (!v.empty() && v.front() == '#') {
    v.remove_prefix(1);
    if (v.size() != 6) return false;
    uint32_t rgb = 0;
    for (char c : v) {
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      rgb = rgb * 16 + static_cast<uint32_t>(d);
    }
    argb = 0xFF000000 | rgb;
    return true;
  }
  static constexpr struct { const char* name; uint32_t rgb; } kNames[] = {
      {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000},    {"green", 0x008000}, {"blue", 0x0000FF},
      {"yellow", 0xFFFF00}, {"navy", 0x000080}, {"maroon", 0x800000}, {"gray", 0x808080},  {"grey", 0x808080},
      {"silver", 0xC0C0C0}, {"purple", 0x800080}, {"teal", 0x008080}, {"olive", 0x808000}, {"lime", 0x00FF00},
      {"aqua", 0x00FFFF},  {"fuchsia", 0xFF00FF}, {"orange", 0xFFA500},
  };
  for (const auto& n : kNames) {
    if (util::SameTextAscii(v, n.name)) {
      argb = 0xFF000000 | n.rgb;
      return true;
    }
  }
  return false;
}

// Parses a tag at text[i] == '<'. On success applies it to the style stack and moves i past it.
bool parseTag(std::string_view text, size_t& i, std::vector<Style>& stack, bool& lineBreak) {
  const size_t close = text.find('>', i + 1);
  if (close == std::string_view::npos || close - i > 64) return false;
  std::string_view tag = text.substr(i + 1, close - i - 1);
  const bool end = !tag.empty() && tag.front() == '/';
  if (end) tag.remove_prefix(1);
  size_t nameEnd = 0;
  while (nameEnd < tag.size() && tag[nameEnd] != ' ' && tag[nameEnd] != '/') ++nameEnd;
  const std::string_view name = tag.substr(0, nameEnd);
  std::string_view attrs = tag.substr(nameEnd);

  if (util::SameTextAscii(name, "br") && !end) {
    lineBreak = true;
    i = close + 1;
    return true;
  }
  Style s = stack.back();
  if (util::SameTextAscii(name, "b")) s.bold = true;
  else if (util::SameTextAscii(name, "i")) s.italic = true;
  else if (util::SameTextAscii(name, "u")) s.underline = true;
  else if (util::SameTextAscii(name, "s") || util::SameTextAscii(name, "strike")) s.strike = true;
  else if (util::SameTextAscii(name, "sub")) s.script = -1;
  else if (util::SameTextAscii(name, "sup")) s.script = 1;
  else if (util::SameTextAscii(name, "nowrap")) s.nowrap = true;
  else if (util::SameTextAscii(name, "font")) {
    if (!end) {
      // color=#RRGGBB, color="#RRGGBB" or color='red'
      size_t p = 0;
      bool found = false;
      while ((p = attrs.find('=', p)) != std::string_view::npos) {
        std::string_view key = attrs.substr(0, p);
        while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
        const size_t ks = key.find_last_of(' ');
        if (ks != std::string_view::npos) key = key.substr(ks + 1);
        std::string_view val = attrs.substr(p + 1);
        while (!val.empty() && val.front() == ' ') val.remove_prefix(1);
        if (!val.empty() && (val.front() == '"' || val.front() == '\'')) {
          const char q = val.front();
          val.remove_prefix(1);
          val = val.substr(0, val.find(q));
        } else {
          val = val.substr(0, val.find(' '));
        }
        if (util::SameTextAscii(key, "color")) {
          uint32_t c = 0;
          if (parseHtmlColor(val, c)) s.color = c;
          found = true;
        }
        ++p;
      }
      (void)found;
    }
  } else {
    return false;  // not one of ours: the text stays as it is
  }
  if (end) {
    if (stack.size() > 1) stack.pop_back();
  } else {
    stack.push_back(s);
  }
  i = close + 1;
  return true;
}

bool parseEntity(std::string_view text, size_t& i, char32_t& cp) {
  static constexpr struct { const char* name; char32_t cp; } kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&nbsp;", 0xA0}, {"&apos;", '\''},
  };
  for (const auto& e : kEntities) {
    const size_t n = std::strlen(e.name);
    if (text.size() - i >= n && util::SameTextAscii(text.substr(i, n), e.name)) {
      cp = e.cp;
      i += n;
      return true;
    }
  }
  return false;
}

// The tags that recreate a style at the start of a remainder.
std::string openingTags(const Style& s, const Style& base) {
  std::string t;
  if (s.bold && !base.bold) t += "<b>";
  if (s.italic && !base.italic) t += "<i>";
  if (s.underline && !base.underline) t += "<u>";
  if (s.strike && !base.strike) t += "<s>";
  if (s.script < 0) t += "<sub>";
  if (s.script > 0) t += "<sup>";
  if (s.nowrap) t += "<nowrap>";
  if (s.color != base.color) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "<font color=\"#%06X\">", s.color & 0xFFFFFF);
    t += buf;
  }
  return t;
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t'; }

// A line of a paragraph: [start, end) characters, trailing spaces excluded.
struct LineSpan {
  size_t start, end;
  bool lastOfParagraph;
  bool firstOfParagraph;
};

// Buffers kept per thread from one layout to the next.
struct Scratch {
  std::vector<Char> chars;
  std::vector<Style> styles;
  std::vector<Style> stack;
  struct FaceCache {
    Style style;
    FaceId face;
  };
  std::vector<FaceCache> faces;
  std::vector<LineSpan> spans;
};

// One layout, step by step: characters, glyphs, lines, runs, and what the caller measures.
class Layouter {
 public:
  Layouter(std::string_view input, const TextFormat& fmt, float boxWidth, float boxHeight, TextLayout& out, Scratch& sc)
      : input_(input), fmt_(fmt), out_(out), sc_(sc), reg_(FontRegistry::instance()), baseFace_(reg_.face(fmt.font.face)) {
    out_.clear();
    sc_.chars.clear();
    sc_.styles.clear();
    sc_.faces.clear();
    sc_.spans.clear();
    const bool rotated = fmt.rotation == 90 || fmt.rotation == 270;
    out_.frameWidth = rotated ? boxHeight : boxWidth;
    out_.frameHeight = rotated ? boxWidth : boxHeight;
    base_.bold = baseFace_.bold();
    base_.italic = baseFace_.italic();
    base_.underline = fmt.font.underline;
    base_.strike = fmt.font.strikeOut;
    base_.color = fmt.font.color;
    sc_.styles.push_back(base_);
    lineHeight_ = lineHeightOf(fmt.font);
    avail_ = out_.frameWidth - 2 * fmt.gapX;
    out_.lineHeight = lineHeight_;
  }

  void run() {
    readCharacters();
    shape();
    breakLines();
    placeRuns();
    finish();
  }

 private:
  float sizeOf(const Style& s) const { return s.script != 0 ? fmt_.font.sizePx * 2.0f / 3.0f : fmt_.font.sizePx; }

  // 1. Characters with their styles; paragraphs end at CR LF, LF or CR (and <br>). The text
  // is verbatim when every character stands in the input as its own UTF-8 bytes, one after
  // another, lines ending at LF: then texts are copied from the input in one piece.
  void readCharacters() {
    auto& chars = sc_.chars;
    auto& styles = sc_.styles;
    auto& stack = sc_.stack;
    stack.assign(1, base_);
    uint16_t cur = 0;
    size_t i = 0;
    while (i < input_.size()) {
      const uint32_t src = static_cast<uint32_t>(i);
      const char c = input_[i];
      if (c == '\r' || c == '\n') {
        i += (c == '\r' && i + 1 < input_.size() && input_[i + 1] == '\n') ? 2 : 1;
        chars.push_back({kParagraph, src, cur, 0, 0, 0});
        if (c == '\r') verbatim_ = false;
        continue;
      }
      char32_t cp = 0;
      if (fmt_.allowHtml && c == '<') {
        bool br = false;
        if (parseTag(input_, i, stack, br)) {
          verbatim_ = false;
          if (br) chars.push_back({kParagraph, src, cur, 0, 0, 0});
          if (!(stack.back() == styles[cur])) {
            auto it = std::find(styles.begin(), styles.end(), stack.back());
            if (it == styles.end()) {
              styles.push_back(stack.back());
              it = styles.end() - 1;
            }
            cur = static_cast<uint16_t>(it - styles.begin());
          }
          continue;
        }
      }
      if (fmt_.allowHtml && c == '&' && parseEntity(input_, i, cp)) {
        chars.push_back({cp, src, cur, 0, 0, 0});
        verbatim_ = false;
        continue;
      }
      // ASCII, most of any text, needs no decoding.
      if (static_cast<unsigned char>(c) < 0x80) cp = static_cast<unsigned char>(input_[i++]);
      else cp = util::DecodeUtf8(input_, i);
      if (cp == 0xAD || cp == 0xFEFF || (cp < 0x20 && cp != U'\t') || (cp >= 0x7F && cp < 0xA0)) {  // invisible
        verbatim_ = false;
        continue;
      }
      // A tab is drawn as a space; a byte that is no UTF-8 stands for itself (Latin-1).
      if (cp == U'\t' || i - src != util::Utf8Length(cp)) verbatim_ = false;
      chars.push_back({cp, src, cur, 0, 0, 0});
    }
    // A last line end closes the last line; it does not open an empty one.
    if (!chars.empty() && chars.back().cp == kParagraph) chars.pop_back();
  }

  // The face of a style: the base face, or the same family in the style's weight and slant.
  FaceId faceOf(uint16_t styleIndex) {
    const Style& s = sc_.styles[styleIndex];
    for (const auto& fc : sc_.faces) {
      if (fc.style.bold == s.bold && fc.style.italic == s.italic) return fc.face;
    }
    const FaceId id = (s.bold == baseFace_.bold() && s.italic == baseFace_.italic())
                          ? fmt_.font.face
                          : reg_.styled(fmt_.font.face, s.bold, s.italic);
    sc_.faces.push_back({s, id});
    return id;
  }

  // 2. Glyphs and advances; a character the face lacks comes from a fallback face.
  void shape() {
    FaceId lastFace = 0;
    const FontFace* face = nullptr;
    uint16_t lastStyle = 0xFFFF;
    float scale = 0, size = 0;
    for (Char& ch : sc_.chars) {
      if (ch.cp == kParagraph) continue;
      if (ch.style != lastStyle) {
        lastStyle = ch.style;
        const FaceId id = faceOf(ch.style);
        if (id != lastFace) {
          lastFace = id;
          face = &reg_.face(id);
        }
        size = sizeOf(sc_.styles[ch.style]);
        scale = size / static_cast<float>(face->unitsPerEm());
      }
      const char32_t cp = ch.cp == '\t' ? U' ' : ch.cp;
      uint16_t g = face->glyph(cp);
      FaceId fid = lastFace;
      float glyphScale = scale;
      if (g == 0) {
        FaceId fb = 0;
        if (reg_.fallback(lastFace, cp, fb, g)) {
          fid = fb;
          glyphScale = size / static_cast<float>(reg_.face(fb).unitsPerEm());
        }
      }
      ch.glyph = g;
      ch.face = fid;
      const FontFace& glyphFace = fid == lastFace ? *face : reg_.face(fid);
      ch.advance = static_cast<float>(glyphFace.advance(g)) * glyphScale + fmt_.charSpacing;
    }
  }

  // Whether a word alone on its line that overflows at `k`, the line being `x` wide before
  // it, stays whole: without WordBreak such a word may run into one of the gaps, where it is
  // still seen whole whatever the alignment. The original kept such words on their line
  // ("Página:" needs 43.34 px of a 43.24 px line), and templates were sized on its output.
  bool loneWordFits(size_t k, size_t pe, float x) const {
    const auto& chars = sc_.chars;
    for (; k < pe && !isSpace(chars[k].cp); ++k) {
      x += chars[k].advance;
      if (isHyphen(k, pe)) break;
    }
    return x <= avail_ + fmt_.gapX + 0.001f;
  }

  // A break opportunity after the character at k (a hyphen inside a word).
  bool isHyphen(size_t k, size_t pe) const {
    const auto& chars = sc_.chars;
    const Char& c = chars[k];
    return (c.cp == '-' || c.cp == 0x2013) && k + 1 < pe && !isSpace(chars[k + 1].cp) && !sc_.styles[c.style].nowrap;
  }

  // 3. Lines: each paragraph wrapped at spaces and after hyphens; a word longer than the
  // line (or any word, with WordBreak) is broken inside, unless it is alone on its line and
  // fits with the gap (loneWordFits).
  void breakLines() {
    const auto& chars = sc_.chars;
    const auto& styles = sc_.styles;
    auto& spans = sc_.spans;
    const size_t n = chars.size();
    size_t p = 0;
    while (true) {
      size_t pe = p;
      while (pe < n && chars[pe].cp != kParagraph) ++pe;
      // Paragraph [p, pe).
      size_t i = p;
      bool first = true;
      do {
        const size_t lineStart = i;
        float x = first ? fmt_.paragraphGap : 0;
        size_t brk = 0;  // 0: none yet; else index where the next line starts
        size_t j = i;
        bool broke = false;
        bool wholeWord = false;  // the word being read overflows but stays whole (loneWordFits)
        while (j < pe) {
          const Char& c = chars[j];
          if (isSpace(c.cp)) {
            x += c.advance;
            if (!styles[c.style].nowrap) brk = j + 1;
            wholeWord = false;
            ++j;
            continue;
          }
          if (fmt_.wordWrap && j > lineStart && x + c.advance > avail_ + 0.001f) {
            const bool nowrap = styles[c.style].nowrap && styles[chars[j - 1].style].nowrap;
            if (brk > lineStart && !fmt_.wordBreak) {
              j = brk;
              broke = true;
              break;
            }
            if (!wholeWord && !fmt_.wordBreak) wholeWord = loneWordFits(j, pe, x);
            if (!nowrap && !wholeWord) {  // a word longer than the line (or WordBreak): break inside it
              broke = true;
              break;
            }
          }
          x += c.advance;
          if (isHyphen(j, pe)) brk = j + 1;
          ++j;
        }
        size_t end = j;
        while (end > lineStart && isSpace(chars[end - 1].cp)) --end;
        spans.push_back({lineStart, end, !broke, first});
        // A wrapped line drops the spaces it broke at.
        i = j;
        if (broke) {
          while (i < pe && isSpace(chars[i].cp)) ++i;
          if (i == pe) spans.back().lastOfParagraph = true;
        }
        first = false;
      } while (i < pe);
      if (pe >= n) break;
      p = pe + 1;
    }
    if (n == 0) spans.clear();
  }

  // 4. Runs: each line aligned, its characters in runs of one face and style, their glyphs
  // placed; a line's text is copied from the input when it is verbatim.
  void placeRuns() {
    const auto& chars = sc_.chars;
    const auto& styles = sc_.styles;
    const float ascent = ascentOf(fmt_.font);
    const float pitch = lineHeight_ + fmt_.lineSpacing;
    const float baseSize = fmt_.font.sizePx;
    for (size_t li = 0; li < sc_.spans.size(); ++li) {
      const LineSpan& sp = sc_.spans[li];
      LayoutLine line;
      line.top = static_cast<float>(li) * pitch;
      line.sourceStart = sp.start < chars.size() ? chars[sp.start].src : static_cast<uint32_t>(input_.size());
      line.runStart = static_cast<uint32_t>(out_.runs.size());
      float width = sp.firstOfParagraph ? fmt_.paragraphGap : 0;
      int spaces = 0;
      for (size_t k = sp.start; k < sp.end; ++k) {
        width += chars[k].advance;
        if (isSpace(chars[k].cp)) ++spaces;
      }
      // The last character's CharSpacing is not part of the text's width.
      if (sp.end > sp.start) width -= fmt_.charSpacing;
      line.width = width;
      float x = fmt_.gapX;
      float spaceExtra = 0;
      switch (fmt_.hAlign) {
        case HAlign::Left: break;
        case HAlign::Right: x = out_.frameWidth - fmt_.gapX - width; break;
        case HAlign::Center: x = fmt_.gapX + (avail_ - width) / 2; break;
        case HAlign::Block:
          if (!sp.lastOfParagraph && spaces > 0 && width < avail_) spaceExtra = (avail_ - width) / static_cast<float>(spaces);
          break;
      }
      if (sp.firstOfParagraph) x += fmt_.paragraphGap;
      const float baseline = line.top + ascent;
      // A verbatim line's text is the input's bytes from its first to its last character.
      const uint32_t lineSrc = sp.start < sp.end ? chars[sp.start].src : 0;
      const uint32_t lineBase = static_cast<uint32_t>(out_.text.size());
      if (verbatim_ && sp.start < sp.end) {
        const Char& last = chars[sp.end - 1];
        out_.text.append(input_.substr(lineSrc, last.src + util::Utf8Length(last.cp) - lineSrc));
      }
      LayoutRun* run = nullptr;
      uint16_t runStyle = 0xFFFF;
      for (size_t k = sp.start; k < sp.end; ++k) {
        const Char& c = chars[k];
        if (!run || c.face != run->face || c.style != runStyle) {
          if (run) run->width = x - out_.xs[run->glyphStart];
          const Style& s = styles[c.style];
          LayoutRun r;
          r.face = c.face;
          r.flags = static_cast<uint8_t>((s.underline ? kRunUnderline : 0) | (s.strike ? kRunStrikeOut : 0));
          r.color = s.color;
          r.sizePx = sizeOf(s);
          r.baseline = baseline + (s.script < 0 ? baseSize * 0.15f : s.script > 0 ? -baseSize * 0.35f : 0.0f);
          r.glyphStart = static_cast<uint32_t>(out_.glyphs.size());
          r.textStart = verbatim_ ? lineBase + (c.src - lineSrc) : static_cast<uint32_t>(out_.text.size());
          out_.runs.push_back(r);
          run = &out_.runs.back();
          runStyle = c.style;
        }
        out_.glyphs.push_back(c.glyph);
        out_.xs.push_back(x);
        if (verbatim_) {
          run->textLength = lineBase + (c.src + static_cast<uint32_t>(util::Utf8Length(c.cp)) - lineSrc) - run->textStart;
        } else {
          util::AppendUtf8(out_.text, c.cp == '\t' ? U' ' : c.cp);
          run->textLength = static_cast<uint32_t>(out_.text.size()) - run->textStart;
        }
        ++run->glyphCount;
        x += c.advance;
        if (isSpace(c.cp)) x += spaceExtra;
      }
      if (run) run->width = x - fmt_.charSpacing - out_.xs[run->glyphStart];
      line.runCount = static_cast<uint32_t>(out_.runs.size()) - line.runStart;
      out_.lines.push_back(line);
      out_.contentWidth = std::max(out_.contentWidth, width + 2 * fmt_.gapX);
    }
  }

  // 5. The plain text (every character, paragraphs and wrapped lines as the input has them),
  // the heights, the lines that fit the frame and the input of those that do not.
  void finish() {
    const auto& chars = sc_.chars;
    if (verbatim_) {
      out_.plainText.assign(input_.substr(0, input_.ends_with('\n') ? input_.size() - 1 : input_.size()));
    } else {
      for (const Char& c : chars) {
        if (c.cp == kParagraph) out_.plainText += '\n';
        else util::AppendUtf8(out_.plainText, c.cp);
      }
    }

    const size_t nLines = out_.lines.size();
    out_.blockHeight =
        nLines == 0 ? 0 : static_cast<float>(nLines) * lineHeight_ + static_cast<float>(nLines - 1) * fmt_.lineSpacing;
    out_.contentHeight = out_.blockHeight + 2 * fmt_.gapY;
    if (nLines == 0) out_.contentWidth = 2 * fmt_.gapX;

    const float availH = out_.frameHeight - 2 * fmt_.gapY + 0.01f;
    int fit = 0;
    while (fit < static_cast<int>(nLines) && out_.lines[static_cast<size_t>(fit)].top + lineHeight_ <= availH) ++fit;
    out_.fitLines = fit;
    if (fit < static_cast<int>(nLines)) {
      const LineSpan& sp = sc_.spans[static_cast<size_t>(fit)];
      const uint32_t from = out_.lines[static_cast<size_t>(fit)].sourceStart;
      if (fmt_.allowHtml && sp.start < chars.size()) out_.remainder = openingTags(sc_.styles[chars[sp.start].style], base_);
      out_.remainder.append(input_.substr(std::min<size_t>(from, input_.size())));
    }
  }

  std::string_view input_;
  const TextFormat& fmt_;
  TextLayout& out_;
  Scratch& sc_;
  FontRegistry& reg_;
  const FontFace& baseFace_;
  Style base_;
  bool verbatim_ = true;
  float lineHeight_ = 0;
  float avail_ = 0;  // the width lines wrap at
};

}  // namespace

void TextLayout::clear() {
  runs.clear();
  lines.clear();
  glyphs.clear();
  xs.clear();
  text.clear();
  plainText.clear();
  remainder.clear();
  lineHeight = blockHeight = contentHeight = contentWidth = frameWidth = frameHeight = 0;
  fitLines = 0;
}

float lineHeightOf(const TextFont& font) {
  const FontFace& f = FontRegistry::instance().face(font.face);
  return static_cast<float>(f.winAscent() + f.winDescent()) * font.sizePx / static_cast<float>(f.unitsPerEm());
}

float ascentOf(const TextFont& font) {
  const FontFace& f = FontRegistry::instance().face(font.face);
  return static_cast<float>(f.winAscent()) * font.sizePx / static_cast<float>(f.unitsPerEm());
}

void layoutText(std::string_view input, const TextFormat& fmt, float boxWidth, float boxHeight, TextLayout& out) {
  static thread_local Scratch sc;
  Layouter(input, fmt, boxWidth, boxHeight, out, sc).run();
}

TextLayout layoutText(std::string_view utf8, const TextFormat& format, float boxWidth, float boxHeight) {
  TextLayout out;
  layoutText(utf8, format, boxWidth, boxHeight, out);
  return out;
}

}  // namespace ventor::report
