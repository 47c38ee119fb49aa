#include "preview/page_text.h"

#include <QList>

#include <algorithm>
#include <cmath>

#include "report/text/fonts.h"

namespace ventor::preview {

namespace {

using report::GlyphRun;
using report::PreparedPage;
using report::TextItem;

// A text object's shown characters, each tied to its run and glyph (-1 for a line break).
struct ShownText {
  QString text;
  std::vector<int> run;    // per UTF-16 unit: index into page.runs, -1 for a line break
  std::vector<int> glyph;  // per UTF-16 unit: glyph within its run
};

ShownText shown(const PreparedPage& page, const TextItem& t) {
  ShownText s;
  const GlyphRun* previous = nullptr;
  for (uint32_t k = t.runStart; k < t.runStart + t.runCount && k < page.runs.size(); ++k) {
    const GlyphRun& r = page.runs[k];
    const std::string_view bytes = page.str(r.textStart, r.textLength);
    const QString chars = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (chars.isEmpty()) continue;
    if (previous && std::abs(previous->baseline - r.baseline) > 0.01f) {
      s.text += QLatin1Char('\n');
      s.run.push_back(-1);
      s.glyph.push_back(0);
    }
    previous = &r;
    // Glyphs follow characters one to one in the common case; where shaping merged or split
    // them, a character's glyph is taken in proportion.
    const qsizetype codePoints = static_cast<qsizetype>(chars.toUcs4().size());
    qsizetype cp = 0;
    for (qsizetype i = 0; i < chars.size(); ++i) {
      const qsizetype glyph =
          r.glyphCount == 0 ? 0
          : codePoints == static_cast<qsizetype>(r.glyphCount) ? cp
                                                               : cp * static_cast<qsizetype>(r.glyphCount) / codePoints;
      s.text += chars[i];
      s.run.push_back(static_cast<int>(k));
      s.glyph.push_back(static_cast<int>(std::min<qsizetype>(glyph, std::max<qsizetype>(0, r.glyphCount - 1))));
      if (!chars[i].isHighSurrogate()) ++cp;
    }
  }
  return s;
}

// The rectangle on the page of glyphs [g0, g1] of run k of the text.
QRectF glyphsRect(const PreparedPage& page, const TextItem& t, const GlyphRun& r, int g0, int g1) {
  const report::FontFace& face = report::FontRegistry::instance().face(r.face);
  const float scale = r.sizePx / static_cast<float>(std::max(1, face.unitsPerEm()));
  const float runX = page.glyphX[r.glyphStart];
  const float x0 = r.glyphCount ? page.glyphX[r.glyphStart + static_cast<uint32_t>(g0)] : runX;
  const float x1 = static_cast<uint32_t>(g1) + 1 < r.glyphCount ? page.glyphX[r.glyphStart + static_cast<uint32_t>(g1) + 1]
                                                                 : runX + r.width;
  const float y0 = r.baseline - static_cast<float>(face.winAscent()) * scale;
  const float y1 = r.baseline + static_cast<float>(face.winDescent()) * scale;
  const report::Affine m = report::textTransform(t);
  const auto map = [&m](float x, float y) { return QPointF(m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f); };
  const QPointF corners[] = {map(x0, y0), map(x1, y0), map(x0, y1), map(x1, y1)};
  qreal left = corners[0].x(), right = left, top = corners[0].y(), bottom = top;
  for (const QPointF& c : corners) {
    left = std::min(left, c.x());
    right = std::max(right, c.x());
    top = std::min(top, c.y());
    bottom = std::max(bottom, c.y());
  }
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

}  // namespace

QString shownText(const PreparedPage& page, const TextItem& text) { return shown(page, text).text; }

std::vector<TextMatch> findOnPage(const PreparedPage& page, const QString& term, Qt::CaseSensitivity cs) {
  std::vector<TextMatch> matches;
  if (term.isEmpty()) return matches;
  for (size_t o = 0; o < page.objects.size(); ++o) {
    const auto* t = std::get_if<TextItem>(&page.objects[o]);
    if (!t || t->runCount == 0) continue;
    const ShownText s = shown(page, *t);
    for (qsizetype at = s.text.indexOf(term, 0, cs); at >= 0; at = s.text.indexOf(term, at + term.size(), cs)) {
      TextMatch m{static_cast<int>(o), static_cast<int>(at), static_cast<int>(term.size()), {}};
      // One rectangle per stretch of the match within one run.
      qsizetype i = at;
      const qsizetype end = at + term.size();
      while (i < end) {
        const int run = s.run[static_cast<size_t>(i)];
        if (run < 0) {
          ++i;
          continue;
        }
        const int g0 = s.glyph[static_cast<size_t>(i)];
        int g1 = g0;
        while (i < end && s.run[static_cast<size_t>(i)] == run) g1 = std::max(g1, s.glyph[static_cast<size_t>(i++)]);
        m.rects.push_back(glyphsRect(page, *t, page.runs[static_cast<size_t>(run)], g0, g1));
      }
      matches.push_back(std::move(m));
    }
  }
  return matches;
}

}  // namespace ventor::preview
