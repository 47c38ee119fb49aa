#include "report/fill/objects.h"

#include <algorithm>
#include <cmath>

#include "report/fill/fragment.h"
#include "report/fill/rich_text.h"
#include "report/pages/picture.h"
#include "util/U_String.h"

namespace ventor::report::fill {

namespace {

constexpr double kEps = 0.01;
constexpr float kHuge = 1e6f;

PenStyle penStyle(LineStyle s) {
  switch (s) {
    case LineStyle::Solid: return PenStyle::Solid;
    case LineStyle::Dash: return PenStyle::Dash;
    case LineStyle::Dot:
    case LineStyle::AltDot:
    case LineStyle::Square: return PenStyle::Dot;
    case LineStyle::DashDot: return PenStyle::DashDot;
    case LineStyle::DashDotDot: return PenStyle::DashDotDot;
    case LineStyle::Double: return PenStyle::Double;
  }
  return PenStyle::Solid;
}

Pen penOf(const FrameLine& line) {
  return Pen{line.color.isNone() ? kNoArgb : toArgb(line.color), static_cast<float>(line.width), penStyle(line.style)};
}

int16_t rightAngle(double degrees) {
  long r = std::lround(degrees / 90.0) % 4;
  if (r < 0) r += 4;
  return static_cast<int16_t>(r * 90);
}

TextFormat textFormat(const View& v, const MemoProps& m) {
  TextFormat f;
  f.font = textFont(v.font);
  f.hAlign = m.hAlign;
  f.vAlign = m.vAlign;
  f.wordWrap = m.wordWrap && !m.autoWidth;
  f.wordBreak = m.wordBreak;
  f.allowHtml = m.allowHtmlTags;
  f.underlines = m.underlines;
  f.clip = m.clipped;
  f.gapX = static_cast<float>(m.gapX);
  f.gapY = static_cast<float>(m.gapY);
  f.lineSpacing = static_cast<float>(m.lineSpacing);
  f.charSpacing = static_cast<float>(m.charSpacing);
  f.paragraphGap = static_cast<float>(m.paragraphGap);
  f.rotation = rightAngle(v.rotation);
  return f;
}

uint8_t channel(Argb c, int shift) { return static_cast<uint8_t>((c >> shift) & 0xFF); }

Argb mix(Argb a, Argb b, double t) {
  auto lerp = [&](int shift) {
    return static_cast<uint8_t>(std::lround(channel(a, shift) + (channel(b, shift) - channel(a, shift)) * t));
  };
  return rgbColor(lerp(16), lerp(8), lerp(0));
}

// Clips the segment to the rectangle (Liang-Barsky); false when nothing of it is inside.
bool clipSegment(const RectF& r, float& x1, float& y1, float& x2, float& y2) {
  const float dx = x2 - x1, dy = y2 - y1;
  float t0 = 0, t1 = 1;
  const float p[4] = {-dx, dx, -dy, dy};
  const float q[4] = {x1 - r.x, r.x + r.w - x1, y1 - r.y, r.y + r.h - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const float t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  const float ox = x1, oy = y1;
  x1 = ox + t0 * dx;
  y1 = oy + t0 * dy;
  x2 = ox + t1 * dx;
  y2 = oy + t1 * dy;
  return true;
}

void drawHatch(PreparedPage& page, const RectF& r, BrushStyle style, Argb color) {
  constexpr float kStep = 8;
  const Pen pen{color, 0.5f, PenStyle::Solid};
  auto segment = [&](float x1, float y1, float x2, float y2) {
    if (clipSegment(r, x1, y1, x2, y2)) page.addLine(x1, y1, x2, y2, pen);
  };
  const bool horizontal = style == BrushStyle::Horizontal || style == BrushStyle::Cross;
  const bool vertical = style == BrushStyle::Vertical || style == BrushStyle::Cross;
  const bool fdiag = style == BrushStyle::FDiagonal || style == BrushStyle::DiagCross;
  const bool bdiag = style == BrushStyle::BDiagonal || style == BrushStyle::DiagCross;
  if (horizontal)
    for (float y = r.y + kStep / 2; y < r.y + r.h; y += kStep) page.addLine(r.x, y, r.x + r.w, y, pen);
  if (vertical)
    for (float x = r.x + kStep / 2; x < r.x + r.w; x += kStep) page.addLine(x, r.y, x, r.y + r.h, pen);
  // Diagonals: lines at 45 degrees spaced kStep apart, clipped to the rectangle.
  if (fdiag)
    for (float c = -r.h; c < r.w; c += kStep) segment(r.x + c, r.y, r.x + c + r.h, r.y + r.h);
  if (bdiag)
    for (float c = 0; c < r.w + r.h; c += kStep) segment(r.x + c, r.y, r.x + c - r.h, r.y + r.h);
}

}  // namespace

void drawPaint(PreparedPage& page, const RectF& r, const Paint& paint) {
  if (!paint.fill) {
    page.addRect(r, paint.color);
    return;
  }
  const Fill& f = *paint.fill;
  switch (f.type) {
    case FillType::Brush:
      page.addRect(r, toArgb(f.backColor));
      if (f.brushStyle != BrushStyle::Solid && f.brushStyle != BrushStyle::Clear && !f.foreColor.isNone())
        drawHatch(page, r, f.brushStyle, toArgb(f.foreColor));
      return;
    case FillType::Glass: {
      const Argb base = f.glassColor.isNone() ? kNoArgb : toArgb(f.glassColor);
      if (base == kNoArgb) return;
      page.addRect(r, base);
      // The glass look: the upper half lightened toward white.
      page.addRect({r.x, r.y, r.w, r.h / 2}, mix(base, rgbColor(255, 255, 255), std::clamp(f.glassBlend, 0.0, 1.0) * 0.5));
      return;
    }
    case FillType::Gradient: {
      const Argb a = toArgb(f.startColor.isNone() ? kWhite : f.startColor);
      const Argb b = toArgb(f.endColor.isNone() ? kWhite : f.endColor);
      constexpr int kStrips = 32;
      const auto style = f.gradientStyle;
      if (style == GradientStyle::Elliptic || style == GradientStyle::Rectangle) {
        // Concentric rectangles from the edge (start colour) to the centre (end colour).
        for (int i = 0; i < kStrips; ++i) {
          const float t = static_cast<float>(i) / kStrips;
          page.addRect({r.x + r.w * t / 2, r.y + r.h * t / 2, r.w * (1 - t), r.h * (1 - t)}, mix(a, b, t));
        }
        return;
      }
      const bool alongX = style == GradientStyle::Horizontal || style == GradientStyle::HorizCenter;
      const bool centred = style == GradientStyle::VertCenter || style == GradientStyle::HorizCenter;
      const float len = alongX ? r.w : r.h;
      for (int i = 0; i < kStrips; ++i) {
        const float s0 = len * i / kStrips, s1 = len * (i + 1) / kStrips + 0.2f;
        double t = (i + 0.5) / kStrips;
        if (centred) t = 1 - std::abs(2 * t - 1);
        const RectF strip = alongX ? RectF{r.x + s0, r.y, std::min(s1, r.w) - s0, r.h}
                                   : RectF{r.x, r.y + s0, r.w, std::min(s1, r.h) - s0};
        page.addRect(strip, mix(a, b, t));
      }
      return;
    }
  }
}

void drawFrame(PreparedPage& page, const RectF& r, const FrameStyle& f, bool top, bool bottom) {
  if (f.sides & kFrameLeft && f.left.color != kNoArgb) page.addLine(r.x, r.y, r.x, r.y + r.h, f.left);
  if (f.sides & kFrameRight && f.right.color != kNoArgb) page.addLine(r.x + r.w, r.y, r.x + r.w, r.y + r.h, f.right);
  if (top && f.sides & kFrameTop && f.top.color != kNoArgb) page.addLine(r.x, r.y, r.x + r.w, r.y, f.top);
  if (bottom && f.sides & kFrameBottom && f.bottom.color != kNoArgb)
    page.addLine(r.x, r.y + r.h, r.x + r.w, r.y + r.h, f.bottom);
}

namespace {

void drawShadow(PreparedPage& page, const RectF& r, const FrameStyle& f) {
  if (!f.shadow || f.shadowWidth <= 0) return;
  const float s = f.shadowWidth;
  page.addRect({r.x + r.w, r.y + s, s, r.h}, f.shadowColor);
  page.addRect({r.x + s, r.y + r.h, r.w - s, s}, f.shadowColor);
}

bool isText(ObjectKind k) { return k == ObjectKind::Memo || k == ObjectKind::SysMemo || k == ObjectKind::Rich; }

// Stores the image of bytes in the report's pictures and gives its id and size; a picture
// that cannot be shown is named in a warning (it would be missing from every output) and
// gives UINT32_MAX.
uint32_t storePicture(std::string_view bytes, const View& view, ObjectHost& host, int& width, int& height) {
  width = height = 0;
  const std::string_view image = findImage(bytes);
  PictureStore& store = host.pictures();
  const uint32_t id = image.empty() ? UINT32_MAX : store.add(std::string(image));
  const auto pic = store.get(id);
  if (pic && pic->problem == PictureProblem::None) {
    width = pic->width;
    height = pic->height;
    return id;
  }
  if (pic && pic->problem == PictureProblem::TooLarge) {
    host.warn("Obrázek objektu " + view.name + " je větší, než dovoluje limit " +
              std::to_string(PictureStore::limitMegabytes()) + " MB pro obrázky; netiskne se.");
  } else {
    host.warn("Obrázek objektu " + view.name + " nelze přečíst (poškozená data nebo neznámý formát); netiskne se.");
  }
  return UINT32_MAX;
}

}  // namespace

Argb toArgb(Color c) { return c.isNone() ? kNoArgb : 0xFF000000u | c.rgb(); }

TextFont textFont(const Font& font) {
  FontRegistry& reg = FontRegistry::instance();
  TextFont f;
  f.face = reg.resolve(font.name, font.bold(), font.italic());
  f.sizePx = emSizeFromHeight(font.height, reg.face(f.face));
  f.color = font.color.isNone() ? kArgbBlack : toArgb(font.color);
  f.underline = font.underline();
  f.strikeOut = font.strikeOut();
  return f;
}

FrameStyle frameStyle(const Frame& frame) {
  FrameStyle f;
  f.sides = frame.sides & kFrameAll;
  f.left = penOf(frame.line(kFrameLeft));
  f.right = penOf(frame.line(kFrameRight));
  f.top = penOf(frame.line(kFrameTop));
  f.bottom = penOf(frame.line(kFrameBottom));
  f.shadow = frame.dropShadow;
  f.shadowWidth = static_cast<float>(frame.shadowWidth);
  f.shadowColor = toArgb(frame.shadowColor);
  return f;
}

Paint paintOf(const Fill& fill) {
  Paint p;
  if (fill.type == FillType::Brush) {
    if (fill.brushStyle == BrushStyle::Clear) return p;
    p.color = toArgb(fill.backColor);
    if (fill.brushStyle != BrushStyle::Solid) p.fill = &fill;
    return p;
  }
  p.fill = &fill;
  return p;
}

void compileObjects(const std::vector<View>& views, const std::vector<ViewExpressions>& exprs, const CompileInput& in,
                    std::vector<CompiledView>& out) {
  out.clear();
  out.reserve(views.size());
  for (size_t i = 0; i < views.size(); ++i) {
    const View& v = views[i];
    CompiledView c;
    c.view = &v;
    c.expr = i < exprs.size() ? &exprs[i] : nullptr;
    c.kind = v.kind;
    c.visible = v.visible;
    c.printable = v.printable;
    c.left = v.left;
    c.top = v.top;
    c.width = v.width;
    c.height = v.height;
    c.paint = paintOf(v.fill);
    c.frame = frameStyle(v.frame);
    if (c.expr) {
      c.literalOnly = c.expr->text.expressionCount == 0;
      if (c.literalOnly)
        for (const TextPart& part : c.expr->text.parts) c.literal += part.literal;
    }
    switch (v.kind) {
      case ObjectKind::Memo:
      case ObjectKind::SysMemo: {
        const MemoProps& m = *v.memo();
        c.format = textFormat(v, m);
        c.underlinePen = Pen{toArgb(v.frame.color), static_cast<float>(v.frame.width), penStyle(v.frame.style)};
        if (!c.expr) c.literal = m.text;
        for (size_t h = 0; h < m.highlights.size(); ++h) {
          const Highlight& hl = m.highlights[h];
          CompiledHighlight ch;
          ch.condition = c.expr && h < c.expr->highlights.size() ? c.expr->highlights[h] : -1;
          if (ch.condition < 0) continue;
          ch.applyFont = hl.applyFont;
          ch.applyFill = hl.applyFill;
          ch.applyFrame = hl.applyFrame;
          ch.visible = hl.visible;
          ch.font = textFont(hl.font);
          ch.paint = paintOf(hl.fill);
          ch.frame = frameStyle(hl.frame);
          c.highlights.push_back(ch);
        }
        break;
      }
      case ObjectKind::Rich: {
        MemoProps plain;
        c.format = textFormat(v, plain);
        c.literalOnly = true;
        c.literal = rtfToText(v.rich()->rtf);
        break;
      }
      case ObjectKind::Picture: {
        const PictureProps& p = *v.picture();
        auto store = [&](std::string_view bytes) {
          if (!bytes.empty()) c.embedded = storePicture(bytes, v, *in.host, c.embeddedWidth, c.embeddedHeight);
        };
        if (!p.image.empty()) store(p.image.data);
        // A fixed file link is read once; one with expressions per instance.
        const bool bound = c.expr && c.expr->value >= 0;
        if (c.embedded == UINT32_MAX && !bound && c.literalOnly && !c.literal.empty()) store(in.host->pictureFile(c.literal));
        break;
      }
      case ObjectKind::Subreport:
        c.subreportPage = in.pageIndex(v.subreport()->page);
        if (c.subreportPage < 0)
          in.host->warn("Podsestava " + v.name + " odkazuje na stránku " + v.subreport()->page + ", která neexistuje.");
        break;
      case ObjectKind::Barcode:
      case ObjectKind::Barcode2D: {
        const BarcodeProps& b = *v.barcode();
        if (!barcodeTypeFromName(b.barType, c.barcode)) {
          in.host->warn("Čárový kód " + v.name + " je druhu " + b.barType + ", který se netiskne.");
          c.skip = true;
          break;
        }
        BarcodeOptions& o = c.barcodeOptions;
        o.checksum = b.calcCheckSum;
        o.showText = b.showText;
        o.rotation = rightAngle(v.rotation);
        o.moduleWidth = b.autoSize && !isTwoDimensional(c.barcode) ? static_cast<float>(std::max(b.zoom, 0.1)) : 0;
        o.hAlign = b.hAlign;
        o.font = textFont(v.font);
        o.color = toArgb(b.barColor.isNone() ? kBlack : b.barColor);
        for (const Attribute& a : b.properties) {
          if (!util::SameTextAscii(a.name, "ErrorLevels")) continue;
          if (util::SameTextAscii(a.value, "ecM")) o.qrErrorLevel = 2;
          else if (util::SameTextAscii(a.value, "ecQ")) o.qrErrorLevel = 3;
          else if (util::SameTextAscii(a.value, "ecH")) o.qrErrorLevel = 4;
        }
        break;
      }
      case ObjectKind::Unknown:
        if (v.visible && v.printable)
          in.host->warn("Objekt " + v.name + " (" + v.elementName + ") se netiskne, tento druh objektu není podporován.");
        break;
      case ObjectKind::CheckBox:
      case ObjectKind::Line:
      case ObjectKind::Shape: break;
    }
    out.push_back(std::move(c));
  }
}

void compileBand(const Band& band, const BandExpressions& exprs, const CompileInput& in, CompiledBand& out) {
  out.band = &band;
  out.visible = band.visible;
  out.expr = &exprs;
  out.width = band.width;
  out.height = band.height;
  out.paint = paintOf(band.fill);
  out.frame = frameStyle(band.frame);
  compileObjects(band.objects, exprs.objects, in, out.objects);
  out.byTop.resize(out.objects.size());
  for (size_t i = 0; i < out.byTop.size(); ++i) out.byTop[i] = static_cast<int>(i);
  auto topOf = [&](int i) {
    const CompiledView& c = out.objects[static_cast<size_t>(i)];
    return std::min(c.top, c.top + c.height);
  };
  std::stable_sort(out.byTop.begin(), out.byTop.end(), [&](int a, int b) { return topOf(a) < topOf(b); });
}

namespace {

// Align places objects by the band's edges as the designer does. A baLeft object goes to
// the band's left edge or to the right edge of the baLeft objects left of it in its row (the
// objects its design extent overlaps vertically), a baRight one likewise from the right: a
// band of two rows, labels above and values below, aligns each row on its own. baWidth and
// baClient objects then fill the width left between the band's baLeft and baRight objects,
// and baCenter objects sit in the middle of the band.
void alignAcross(std::vector<CompiledView>& objects, double width) {
  auto sameRow = [](const CompiledView& a, const CompiledView& b) {
    const double a0 = std::min(a.top, a.top + a.height), a1 = std::max(a.top, a.top + a.height);
    const double b0 = std::min(b.top, b.top + b.height), b1 = std::max(b.top, b.top + b.height);
    return a0 < b1 - kEps && b0 < a1 - kEps;
  };
  static thread_local std::vector<CompiledView*> lefts, rights;
  lefts.clear();
  rights.clear();
  for (CompiledView& c : objects) {
    if (!c.inst.visible) continue;
    if (c.view->align == Align::Left) lefts.push_back(&c);
    else if (c.view->align == Align::Right) rights.push_back(&c);
  }
  // From the edge inwards, each after the ones nearer the edge in its row.
  std::stable_sort(lefts.begin(), lefts.end(), [](const CompiledView* a, const CompiledView* b) { return a->left < b->left; });
  std::stable_sort(rights.begin(), rights.end(),
                   [](const CompiledView* a, const CompiledView* b) { return a->left + a->width > b->left + b->width; });
  double left = 0, right = width;
  for (size_t i = 0; i < lefts.size(); ++i) {
    ObjectInstance& I = lefts[i]->inst;
    I.x = 0;
    for (size_t k = 0; k < i; ++k)
      if (sameRow(*lefts[k], *lefts[i])) I.x = std::max(I.x, lefts[k]->inst.x + lefts[k]->inst.w);
    left = std::max(left, I.x + I.w);
  }
  for (size_t i = 0; i < rights.size(); ++i) {
    ObjectInstance& I = rights[i]->inst;
    I.x = width - I.w;
    for (size_t k = 0; k < i; ++k)
      if (sameRow(*rights[k], *rights[i])) I.x = std::min(I.x, rights[k]->inst.x - I.w);
    right = std::min(right, I.x);
  }
  for (CompiledView& c : objects) {
    ObjectInstance& I = c.inst;
    if (!I.visible) continue;
    switch (c.view->align) {
      case Align::Width:
      case Align::Client:
        I.x = left;
        I.w = std::max(0.0, right - left);
        break;
      case Align::Center: I.x = (width - I.w) / 2; break;
      default: break;
    }
  }
}

// The same downward once the band's height is final: baBottom objects stack up from the
// bottom edge, baClient objects fill the height above them.
void alignDown(std::vector<CompiledView>& objects, double height) {
  double bottom = height;
  for (CompiledView& c : objects) {
    ObjectInstance& I = c.inst;
    if (!I.visible || c.view->align != Align::Bottom) continue;
    I.y = bottom - I.h;
    bottom -= I.h;
  }
  for (CompiledView& c : objects) {
    ObjectInstance& I = c.inst;
    if (!I.visible || c.view->align != Align::Client) continue;
    I.y = 0;
    I.h = std::max(0.0, bottom);
  }
}

// Lays out the instance's text; a text that shows the total page count is measured with
// `pageCount` in its place.
void measureText(CompiledView& c, const std::string& text, const std::string& pageCount) {
  ObjectInstance& I = c.inst;
  const std::string* measured = &text;
  static thread_local std::string withNumber;
  if (I.deferred) {
    withNumber = text;
    util::ReplaceAll(withNumber, std::string(kTotalPagesMarkUtf8), pageCount);
    measured = &withNumber;
  }
  layoutText(*measured, I.format, static_cast<float>(I.w), static_cast<float>(I.h), I.layout);
  if (c.view->memo() && c.view->memo()->autoWidth) {
    const double newWidth = I.layout.contentWidth;
    if (c.format.hAlign == HAlign::Right) I.x += I.w - newWidth;
    else if (c.format.hAlign == HAlign::Center) I.x += (I.w - newWidth) / 2;
    I.w = newWidth;
  }
  if (c.view->stretchMode == StretchMode::ActualHeight && (I.format.rotation == 0 || I.format.rotation == 180))
    I.h = I.layout.contentHeight;
}

void layoutText(CompiledView& c, ObjectHost& host, uint64_t epoch) {
  ObjectInstance& I = c.inst;
  const View& v = *c.view;
  const MemoProps* m = v.memo();
  if (c.scriptText) {
    host.render(c.scriptText->text, m, I.text, &I.self);
  } else if (c.literalOnly) {
    I.text = c.literal;
    I.self = Value();
  } else {
    host.render(c.expr->text, m, I.text, &I.self);
  }
  if (c.scriptAfterData >= 0) {
    host.afterData(c);
    if (!I.visible) return;
  }

  I.format = c.format;
  I.paint = c.paint;
  I.frame = &c.frame;
  if (m) {
    if (m->suppressRepeated || m->duplicates != Duplicates::Show) {
      const bool repeated = c.lastEpoch == epoch && c.lastText == I.text;
      c.lastEpoch = epoch;
      c.lastText = I.text;
      if (repeated) {
        if (m->duplicates == Duplicates::Hide) {
          I.visible = false;
          return;
        }
        I.text.clear();
      }
    }
    for (const CompiledHighlight& h : c.highlights) {
      if (!host.test(h.condition, &I.self)) continue;
      if (!h.visible) {
        I.visible = false;
        return;
      }
      if (h.applyFont) I.format.font = h.font;
      if (h.applyFill) I.paint = h.paint;
      if (h.applyFrame) I.frame = &h.frame;
    }
  }
  I.deferred = I.text.find(kTotalPagesMarkUtf8) != std::string::npos;
  measureText(c, I.text, I.deferred ? host.pageCountForMeasuring() : std::string());
}

void layoutPicture(CompiledView& c, ObjectHost& host) {
  ObjectInstance& I = c.inst;
  I.picture = c.embedded;
  I.pictureWidth = c.embeddedWidth;
  I.pictureHeight = c.embeddedHeight;
  std::string_view bytes;
  std::string file;
  Value blob;
  if (c.expr && c.expr->value >= 0 && !c.scriptText) {
    // A bound picture shows the field, even when it is empty; a file link the script set
    // comes first.
    blob = host.evaluate(c.expr->value);
    if (const Bytes* b = std::get_if<Bytes>(&blob)) bytes = b->data;
    else if (const std::string* s = std::get_if<std::string>(&blob)) bytes = *s;
    I.picture = UINT32_MAX;
  } else if (c.scriptText || !c.literalOnly) {
    host.render(c.scriptText ? c.scriptText->text : c.expr->text, nullptr, I.text, nullptr);
    if (!I.text.empty()) file = host.pictureFile(I.text);
    bytes = file;
    I.picture = UINT32_MAX;
  }
  if (!bytes.empty()) I.picture = storePicture(bytes, *c.view, host, I.pictureWidth, I.pictureHeight);
  if (c.view->picture()->autoSize && I.picture != UINT32_MAX && I.pictureWidth > 0) {
    I.w = I.pictureWidth;
    I.h = I.pictureHeight;
  }
}

// The instance as designed, before its content is known.
void resetObject(CompiledView& c) {
  ObjectInstance& I = c.inst;
  I.x = c.left;
  I.y = c.top;
  I.w = c.width;
  I.h = c.height;
  I.growth = I.shift = 0;
  I.deferred = false;
  I.paint = c.paint;
  I.frame = &c.frame;
  I.visible = c.visible && c.printable;
}

void layoutObject(CompiledView& c, ObjectHost& host, uint64_t epoch) {
  ObjectInstance& I = c.inst;
  const View& v = *c.view;
  if (!I.visible) return;
  switch (c.kind) {
    case ObjectKind::Memo:
    case ObjectKind::SysMemo:
    case ObjectKind::Rich: layoutText(c, host, epoch); break;
    case ObjectKind::Picture: layoutPicture(c, host); break;
    case ObjectKind::CheckBox:
      I.checked = c.expr && c.expr->value >= 0 ? host.test(c.expr->value) : v.checkBox()->checked;
      break;
    case ObjectKind::Barcode:
    case ObjectKind::Barcode2D:
      if (c.skip) {
        I.visible = false;
      } else if (c.expr && c.expr->value >= 0) {
        I.text = defaultText(host.evaluate(c.expr->value), host.locale());
      } else if (c.scriptText) {
        host.render(c.scriptText->text, nullptr, I.text, nullptr);
      } else if (c.literalOnly) {
        I.text = c.literal;
      } else {
        host.render(c.expr->text, nullptr, I.text, nullptr);
      }
      break;
    case ObjectKind::Subreport:
      if (c.subreportPage < 0) break;
      if (!I.fragment) I.fragment = std::make_shared<PreparedPage>();
      I.h = host.subreport(c.subreportPage, I.w, *I.fragment);
      I.fragmentBands = 0;
      for (const PageObject& o : I.fragment->objects)
        if (const TextItem* t = std::get_if<TextItem>(&o)) I.fragmentBands = std::max(I.fragmentBands, t->band + 1);
      for (const DeferredText& d : I.fragment->deferred) I.fragmentBands = std::max(I.fragmentBands, d.band + 1);
      break;
    case ObjectKind::Unknown: I.visible = false; break;
    case ObjectKind::Line:
    case ObjectKind::Shape: break;
  }
  I.growth = I.h - c.height;
}

double top(const CompiledView& c) { return std::min(c.top, c.top + c.height); }
double bottom(const CompiledView& c) { return std::max(c.top, c.top + c.height); }
double instTop(const CompiledView& c) { return std::min(c.inst.y, c.inst.y + c.inst.h); }
double instBottom(const CompiledView& c) { return std::max(c.inst.y, c.inst.y + c.inst.h); }
bool overlapsHorizontally(const CompiledView& a, const CompiledView& b) {
  const double a0 = std::min(a.left, a.left + a.width), a1 = std::max(a.left, a.left + a.width);
  const double b0 = std::min(b.left, b.left + b.width), b1 = std::max(b.left, b.left + b.width);
  return a0 < b1 - kEps && b0 < a1 - kEps;
}

// Moves objects down below the objects above them that grew, by their ShiftMode.
void shiftObjects(CompiledBand& band) {
  static thread_local std::vector<const CompiledView*> movers;
  movers.clear();
  for (int idx : band.byTop) {
    CompiledView& o = band.objects[static_cast<size_t>(idx)];
    ObjectInstance& I = o.inst;
    if (!I.visible) continue;
    const ShiftMode mode = o.view->shiftMode;
    double shift = 0;
    if (mode != ShiftMode::DontShift) {
      for (const CompiledView* a : movers) {
        if (bottom(*a) > top(o) + kEps || !overlapsHorizontally(*a, o)) continue;
        const double moved = a->inst.shift + a->inst.growth;
        if (mode == ShiftMode::WhenOverlapped && instBottom(*a) <= top(o) + kEps) continue;
        shift = std::max(shift, moved);
      }
    }
    if (shift != 0) {
      I.shift = shift;
      I.y += shift;
    }
    if (I.shift + I.growth != 0) movers.push_back(&o);
  }
}

void finishLayout(std::vector<CompiledView>& objects, double height) {
  for (CompiledView& c : objects) {
    ObjectInstance& I = c.inst;
    if (!I.visible) continue;
    if (c.view->stretchMode == StretchMode::MaxHeight) {
      if (I.h < 0) {
        // Drawn upward from its lower end: that end moves to the band's bottom.
        const double upper = I.y + I.h;
        if (height > I.y) {
          I.y = height;
          I.h = upper - height;
        }
      } else {
        I.h = std::max(I.h, height - I.y);
      }
    }
  }
  alignDown(objects, height);
}

void layoutAll(std::vector<CompiledView>& objects, double width, ObjectHost& host, uint64_t epoch) {
  for (CompiledView& c : objects) resetObject(c);
  alignAcross(objects, width);
  for (CompiledView& c : objects) layoutObject(c, host, epoch);
}

}  // namespace

double layoutBand(CompiledBand& band, ObjectHost& host, uint64_t epoch) {
  layoutAll(band.objects, band.width, host, epoch);
  bool grew = false;
  for (const CompiledView& c : band.objects)
    if (c.inst.visible && c.inst.growth != 0) grew = true;
  if (grew) shiftObjects(band);
  double height = band.height;
  if (band.band->stretched) {
    for (const CompiledView& c : band.objects) {
      if (!c.inst.visible || c.view->stretchMode == StretchMode::MaxHeight) continue;
      height = std::max(height, instBottom(c));
    }
  }
  finishLayout(band.objects, height);
  band.instHeight = height;
  return height;
}

void layoutObjects(std::vector<CompiledView>& objects, double width, double height, ObjectHost& host, uint64_t epoch) {
  layoutAll(objects, width, host, epoch);
  finishLayout(objects, height);
}

void layoutAsDesigned(std::vector<CompiledView>& objects, ObjectHost& host) {
  for (CompiledView& c : objects) {
    resetObject(c);
    c.inst.visible = true;
    layoutObject(c, host, 0);
    ObjectInstance& I = c.inst;
    I.x = c.left;
    I.y = c.top;
    I.w = c.width;
    I.h = c.height;
  }
}

namespace {

RectF boxOf(const ObjectInstance& I, float x, float y) {
  return {x + static_cast<float>(I.x), y + static_cast<float>(I.y), static_cast<float>(I.w), static_cast<float>(I.h)};
}

void drawPicture(const CompiledView& c, PreparedPage& page, const RectF& box) {
  const ObjectInstance& I = c.inst;
  if (I.picture == UINT32_MAX || I.pictureWidth <= 0 || I.pictureHeight <= 0 || box.w <= 0 || box.h <= 0) return;
  const PictureProps& p = *c.view->picture();
  const PictureItem item =
      placePicture(box, I.picture, I.pictureWidth, I.pictureHeight, {p.stretched, p.keepAspectRatio, p.center});
  if (item.dest.w > 0 && item.dest.h > 0) page.addPicture(item);
}

void drawCheckBox(const CompiledView& c, PreparedPage& page, const RectF& r) {
  const CheckBoxProps& p = *c.view->checkBox();
  const Pen pen{toArgb(p.checkColor.isNone() ? kBlack : p.checkColor), std::max(1.0f, std::min(r.w, r.h) / 10), PenStyle::Solid};
  const float l = r.x + r.w * 0.2f, t = r.y + r.h * 0.2f, rr = r.x + r.w * 0.8f, b = r.y + r.h * 0.8f;
  const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  auto cross = [&] {
    page.addLine(l, t, rr, b, pen);
    page.addLine(l, b, rr, t, pen);
  };
  if (c.inst.checked) {
    switch (p.checkStyle) {
      case CheckStyle::Cross: cross(); break;
      case CheckStyle::LineCross:
        cross();
        page.addLine(l, cy, rr, cy, pen);
        break;
      case CheckStyle::Check:
        page.addLine(l, cy, r.x + r.w * 0.42f, b, pen);
        page.addLine(r.x + r.w * 0.42f, b, rr, t, pen);
        break;
      case CheckStyle::Plus:
        page.addLine(cx, t, cx, b, pen);
        page.addLine(l, cy, rr, cy, pen);
        break;
    }
  } else {
    switch (p.uncheckStyle) {
      case UncheckStyle::Empty: break;
      case UncheckStyle::Cross: cross(); break;
      case UncheckStyle::LineCross:
        cross();
        page.addLine(l, cy, rr, cy, pen);
        break;
      case UncheckStyle::Minus: page.addLine(l, cy, rr, cy, pen); break;
    }
  }
}

void drawShape(const CompiledView& c, PreparedPage& page, const RectF& r) {
  const ShapeProps& s = *c.view->shape();
  // A shape's outline is its frame's pen, whether or not frame sides are set.
  const Pen pen = c.frame.top;
  switch (s.shape) {
    case ShapeKind::Diagonal1: page.addLine(r.x, r.y + r.h, r.x + r.w, r.y, pen); return;
    case ShapeKind::Diagonal2: page.addLine(r.x, r.y, r.x + r.w, r.y + r.h, pen); return;
    default: break;
  }
  ShapeItem item;
  item.rect = r;
  item.pen = pen;
  item.brush = c.inst.paint.color;
  switch (s.shape) {
    case ShapeKind::RoundRectangle:
      item.kind = ShapeType::RoundRectangle;
      // Curve is the corner's size in tenths of the shorter side; 0 takes the designer's default.
      item.radius = std::min(r.w, r.h) * static_cast<float>(s.curve > 0 ? std::min(s.curve, 5.0) : 2.0) / 10.0f;
      break;
    case ShapeKind::Ellipse: item.kind = ShapeType::Ellipse; break;
    case ShapeKind::Triangle: item.kind = ShapeType::Triangle; break;
    case ShapeKind::Diamond: item.kind = ShapeType::Diamond; break;
    default: item.kind = ShapeType::Rectangle; break;
  }
  page.addShape(item);
}

void drawObject(const CompiledView& c, PreparedPage& page, float x, float y, int32_t bandId, int32_t& nextBand,
                ObjectHost& host) {
  const ObjectInstance& I = c.inst;
  if (!I.visible) return;
  const RectF box = boxOf(I, x, y);
  switch (c.kind) {
    case ObjectKind::Memo:
    case ObjectKind::SysMemo:
    case ObjectKind::Rich:
      drawShadow(page, box, *I.frame);
      drawPaint(page, box, I.paint);
      if (I.deferred) page.addDeferred({box, I.format, I.text, bandId});
      else page.addText(box, I.format, I.layout, bandId, -1, c.underlinePen);
      drawFrame(page, box, *I.frame);
      return;
    case ObjectKind::Line: {
      const Pen pen = c.frame.top;
      page.addLine(box.x, box.y, box.x + box.w, box.y + box.h, pen);
      const LineProps& lp = *c.view->line();
      if (lp.arrowStart || lp.arrowEnd) {
        const float len = std::hypot(box.w, box.h);
        if (len > 0) {
          const float ux = box.w / len, uy = box.h / len;
          const float al = static_cast<float>(lp.arrowLength), aw = static_cast<float>(lp.arrowWidth);
          auto head = [&](float tx, float ty, float dx, float dy) {
            const float bx = tx - dx * al, by = ty - dy * al;
            const float lx = bx - dy * aw, ly = by + dx * aw, rx = bx + dy * aw, ry = by - dx * aw;
            page.addLine(tx, ty, lx, ly, pen);
            page.addLine(tx, ty, rx, ry, pen);
            if (lp.arrowSolid) page.addLine(lx, ly, rx, ry, pen);
          };
          if (lp.arrowEnd) head(box.x + box.w, box.y + box.h, ux, uy);
          if (lp.arrowStart) head(box.x, box.y, -ux, -uy);
        }
      }
      return;
    }
    case ObjectKind::Shape:
      drawShadow(page, box, c.frame);
      drawShape(c, page, box);
      return;
    case ObjectKind::Picture:
      drawShadow(page, box, c.frame);
      drawPaint(page, box, c.paint);
      drawPicture(c, page, box);
      drawFrame(page, box, c.frame);
      return;
    case ObjectKind::CheckBox:
      drawShadow(page, box, c.frame);
      drawPaint(page, box, c.paint);
      drawCheckBox(c, page, box);
      drawFrame(page, box, c.frame);
      return;
    case ObjectKind::Barcode:
    case ObjectKind::Barcode2D: {
      drawShadow(page, box, c.frame);
      drawPaint(page, box, c.paint);
      std::string error;
      if (!I.text.empty() && !addBarcode(page, box, c.barcode, I.text, c.barcodeOptions, &error))
        host.warn("Čárový kód " + c.view->name + " nelze vytvořit: " + error);
      drawFrame(page, box, c.frame);
      return;
    }
    case ObjectKind::Subreport:
      if (I.fragment) {
        appendFragment(page, *I.fragment, box.x, box.y, nextBand);
        nextBand += I.fragmentBands;
      }
      return;
    default: return;
  }
}

}  // namespace

void drawObjects(const std::vector<CompiledView>& objects, PreparedPage& page, float x, float y, int32_t& nextBand,
                 ObjectHost& host) {
  const int32_t id = nextBand++;
  for (const CompiledView& c : objects) drawObject(c, page, x, y, id, nextBand, host);
}

void drawBand(const CompiledBand& band, PreparedPage& page, float x, float y, int32_t& nextBand, ObjectHost& host) {
  const RectF r{x, y, static_cast<float>(band.width), static_cast<float>(band.instHeight)};
  if (!band.paint.none()) drawPaint(page, r, band.paint);
  drawObjects(band.objects, page, x, y, nextBand, host);
  if (band.frame.sides) drawFrame(page, r, band.frame);
}

// ---------------------------------------------------------------------------------------------
// Splitting a band over pages

namespace {

// How an object of a band fares at a cut.
enum class Part : uint8_t {
  Above,      // wholly above: drawn now
  Below,      // wholly below: moves up to the rest
  SplitText,  // a text whose first lines fit above: they are drawn, the other lines go on
  CutLine,    // a line, or an object stretched to the band's bottom: cut in two
  MoveWhole,  // crosses the cut and cannot be cut: moves whole to the rest
};

struct SplitPlan {
  std::vector<Part> parts;        // per object
  std::vector<TextLayout> heads;  // per SplitText object: its lines above the cut
};

// The part of every object; false when nothing would be drawn above the cut.
bool planSplit(CompiledBand& band, double cut, SplitPlan& plan) {
  plan.parts.assign(band.objects.size(), Part::Below);
  plan.heads.resize(band.objects.size());
  bool anything = false;
  for (size_t i = 0; i < band.objects.size(); ++i) {
    CompiledView& c = band.objects[i];
    ObjectInstance& I = c.inst;
    if (!I.visible) continue;
    Part& part = plan.parts[i];
    const double t = instTop(c), b = instBottom(c);
    if (b <= cut + kEps) {
      part = Part::Above;
      anything = true;
    } else if (t >= cut - kEps) {
      part = Part::Below;
    } else if (isText(c.kind) && !I.deferred && I.format.rotation == 0) {
      layoutText(I.text, I.format, static_cast<float>(I.w), static_cast<float>(cut - I.y), plan.heads[i]);
      part = plan.heads[i].fitLines > 0 ? Part::SplitText : Part::MoveWhole;
      anything = anything || part == Part::SplitText;
    } else if (c.kind == ObjectKind::Line || c.view->stretchMode == StretchMode::MaxHeight) {
      part = Part::CutLine;
    } else {
      part = Part::MoveWhole;
    }
  }
  return anything;
}

// Draws the band's part above the cut at (x, y): its background and frame without the
// bottom side, the objects above, the first lines of split texts, the upper parts of cut
// lines and stretched objects.
void drawHead(CompiledBand& band, double cut, const SplitPlan& plan, PreparedPage& page, float x, float y,
              int32_t id, int32_t& nextBand, ObjectHost& host) {
  const RectF r{x, y, static_cast<float>(band.width), static_cast<float>(cut)};
  if (!band.paint.none()) drawPaint(page, r, band.paint);
  for (size_t i = 0; i < band.objects.size(); ++i) {
    CompiledView& c = band.objects[i];
    ObjectInstance& I = c.inst;
    switch (plan.parts[i]) {
      case Part::Above: drawObject(c, page, x, y, id, nextBand, host); break;
      case Part::SplitText: {
        const RectF box{x + static_cast<float>(I.x), y + static_cast<float>(I.y), static_cast<float>(I.w),
                        static_cast<float>(cut - I.y)};
        drawShadow(page, box, *I.frame);
        drawPaint(page, box, I.paint);
        page.addText(box, I.format, plan.heads[i], id, plan.heads[i].fitLines, c.underlinePen);
        drawFrame(page, box, *I.frame, true, false);
        break;
      }
      case Part::CutLine: {
        float x1 = x + static_cast<float>(I.x), y1 = y + static_cast<float>(I.y);
        float x2 = x1 + static_cast<float>(I.w), y2 = y1 + static_cast<float>(I.h);
        if (c.kind == ObjectKind::Line) {
          if (clipSegment({x - kHuge, y, 2 * kHuge, static_cast<float>(cut)}, x1, y1, x2, y2))
            page.addLine(x1, y1, x2, y2, c.frame.top);
        } else {
          const RectF box{x1, std::min(y1, y2), static_cast<float>(I.w), static_cast<float>(cut - instTop(c))};
          drawPaint(page, box, I.paint);
          if (I.frame) drawFrame(page, box, *I.frame, true, false);
        }
        break;
      }
      default: break;
    }
  }
  if (band.frame.sides) drawFrame(page, r, band.frame, true, false);
}

// Turns the instance into its rest below the cut: the objects above are gone, the others
// move up by the cut, split texts keep their remaining lines; returns the rest's height.
double keepRest(CompiledBand& band, double cut, const SplitPlan& plan) {
  double rest = band.instHeight - cut;
  for (size_t i = 0; i < band.objects.size(); ++i) {
    CompiledView& c = band.objects[i];
    ObjectInstance& I = c.inst;
    switch (plan.parts[i]) {
      case Part::Above: I.visible = false; break;
      case Part::Below: I.y -= cut; break;
      case Part::MoveWhole: I.y = I.h < 0 ? -I.h : 0; break;
      case Part::SplitText: {
        const double oldBottom = I.y + I.h;
        I.text = plan.heads[i].remainder;
        I.y = 0;
        I.h = std::max(0.0, oldBottom - cut);
        measureText(c, I.text, std::string());  // a text that shows the page count is never split
        break;
      }
      case Part::CutLine: {
        if (c.kind == ObjectKind::Line) {
          float x1 = static_cast<float>(I.x), y1 = static_cast<float>(I.y);
          float x2 = x1 + static_cast<float>(I.w), y2 = y1 + static_cast<float>(I.h);
          if (clipSegment({-kHuge, static_cast<float>(cut), 2 * kHuge, kHuge}, x1, y1, x2, y2)) {
            I.x = x1;
            I.y = y1 - cut;
            I.w = x2 - x1;
            I.h = y2 - y1;
          } else {
            I.visible = false;
          }
        } else {
          const double b = instBottom(c);
          I.y = 0;
          I.h = b - cut;
        }
        break;
      }
    }
    if (I.visible) rest = std::max(rest, instBottom(c));
  }
  for (CompiledView& c : band.objects) {
    if (c.inst.visible && c.view->stretchMode == StretchMode::MaxHeight && c.inst.h >= 0)
      c.inst.h = std::max(c.inst.h, rest - c.inst.y);
  }
  return rest;
}

}  // namespace

bool splitBand(CompiledBand& band, double cut, PreparedPage* page, float x, float y, int32_t& nextBand, ObjectHost& host) {
  static thread_local SplitPlan plan;
  if (!planSplit(band, cut, plan)) return false;
  const int32_t id = nextBand++;
  if (page) drawHead(band, cut, plan, *page, x, y, id, nextBand, host);
  band.instHeight = keepRest(band, cut, plan);
  return true;
}

}  // namespace ventor::report::fill
