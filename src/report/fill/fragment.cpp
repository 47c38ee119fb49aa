#include "report/fill/fragment.h"

#include <variant>
#include <vector>

namespace ventor::report::fill {

namespace {

void moveBy(RectF& r, float dx, float dy) {
  r.x += dx;
  r.y += dy;
}

// Shifts an object's geometry and its indices into the page's shared arrays.
struct Relocate {
  float dx, dy;
  int64_t runDelta, stringDelta;
  int32_t bandDelta;

  void operator()(TextItem& t) const {
    moveBy(t.box, dx, dy);
    t.runStart = static_cast<uint32_t>(t.runStart + runDelta);
    t.textStart = static_cast<uint32_t>(t.textStart + stringDelta);
    if (t.band >= 0) t.band += bandDelta;
  }
  void operator()(RectItem& r) const { moveBy(r.rect, dx, dy); }
  void operator()(LineItem& l) const {
    l.x1 += dx;
    l.x2 += dx;
    l.y1 += dy;
    l.y2 += dy;
  }
  void operator()(ShapeItem& s) const { moveBy(s.rect, dx, dy); }
  void operator()(PictureItem& p) const { moveBy(p.dest, dx, dy); }
};

template <class T>
void appendRange(std::vector<T>& to, const std::vector<T>& from, size_t start) {
  to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(start), from.end());
}

}  // namespace

PageMark markOf(const PreparedPage& page) {
  return {static_cast<uint32_t>(page.objects.size()), static_cast<uint32_t>(page.runs.size()),
          static_cast<uint32_t>(page.glyphs.size()), static_cast<uint32_t>(page.strings.size()),
          static_cast<uint32_t>(page.deferred.size()), static_cast<uint32_t>(page.outline.size())};
}

void cutTail(PreparedPage& page, const PageMark& mark, PreparedPage& tail) {
  tail.objects.clear();
  tail.runs.clear();
  tail.glyphs.clear();
  tail.glyphX.clear();
  tail.strings.clear();
  tail.deferred.clear();
  tail.outline.clear();
  tail.widthMm = page.widthMm;
  tail.heightMm = page.heightMm;

  const Relocate rel{0, 0, -static_cast<int64_t>(mark.runs), -static_cast<int64_t>(mark.strings), 0};
  for (size_t i = mark.objects; i < page.objects.size(); ++i) {
    tail.objects.push_back(std::move(page.objects[i]));
    std::visit(rel, tail.objects.back());
  }
  for (size_t i = mark.runs; i < page.runs.size(); ++i) {
    GlyphRun r = page.runs[i];
    r.glyphStart -= mark.glyphs;
    r.textStart -= mark.strings;
    tail.runs.push_back(r);
  }
  appendRange(tail.glyphs, page.glyphs, mark.glyphs);
  appendRange(tail.glyphX, page.glyphX, mark.glyphs);
  tail.strings.assign(page.strings, mark.strings, std::string::npos);
  for (size_t i = mark.deferred; i < page.deferred.size(); ++i) tail.deferred.push_back(std::move(page.deferred[i]));
  appendRange(tail.outline, page.outline, mark.outline);

  page.objects.resize(mark.objects);
  page.runs.resize(mark.runs);
  page.glyphs.resize(mark.glyphs);
  page.glyphX.resize(mark.glyphs);
  page.strings.resize(mark.strings);
  page.deferred.resize(mark.deferred);
  page.outline.resize(mark.outline);
}

void appendFragment(PreparedPage& page, const PreparedPage& fragment, float dx, float dy, int32_t bandOffset) {
  const PageMark at = markOf(page);
  const Relocate rel{dx, dy, at.runs, at.strings, bandOffset};
  page.objects.reserve(page.objects.size() + fragment.objects.size());
  for (const PageObject& o : fragment.objects) {
    page.objects.push_back(o);
    std::visit(rel, page.objects.back());
  }
  page.runs.reserve(page.runs.size() + fragment.runs.size());
  for (GlyphRun r : fragment.runs) {
    r.glyphStart += at.glyphs;
    r.textStart += at.strings;
    page.runs.push_back(r);
  }
  appendRange(page.glyphs, fragment.glyphs, 0);
  appendRange(page.glyphX, fragment.glyphX, 0);
  page.strings += fragment.strings;
  for (DeferredText d : fragment.deferred) {
    moveBy(d.box, dx, dy);
    if (d.band >= 0) d.band += bandOffset;
    page.deferred.push_back(std::move(d));
  }
  for (OutlineEntry e : fragment.outline) {
    e.y += dy;
    page.outline.push_back(std::move(e));
  }
}

}  // namespace ventor::report::fill
