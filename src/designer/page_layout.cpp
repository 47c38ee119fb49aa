#include "designer/page_layout.h"

#include <algorithm>
#include <cmath>

#include "report/model/template_bands.h"

namespace ventor::designer {

RectD RectD::normalized() const {
  RectD r = *this;
  if (r.w < 0) r.x += r.w, r.w = -r.w;
  if (r.h < 0) r.y += r.h, r.h = -r.h;
  return r;
}

RectD RectD::united(const RectD& o) const {
  const double l = std::min(x, o.x), t = std::min(y, o.y);
  return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
}

const BandPlace* PageLayout::place(int band) const {
  for (const BandPlace& b : bands)
    if (b.band == band) return &b;
  return nullptr;
}

PointD PageLayout::origin(int band) const {
  if (const BandPlace* b = place(band)) return {b->body.x, b->body.y};
  return {printable.x, printable.y};
}

int PageLayout::bandAt(PointD p) const {
  for (const BandPlace& b : bands)
    if (b.body.contains(p) || b.caption.contains(p)) return b.band;
  return -1;
}

int PageLayout::bandBodyAt(PointD p) const {
  for (const BandPlace& b : bands)
    if (b.body.contains(p)) return b.band;
  return -1;
}

int PageLayout::bandEdgeAt(PointD p, double tolerance) const {
  for (const BandPlace& b : bands)
    if (p.x >= b.body.x && p.x <= b.body.right() && std::abs(p.y - b.body.bottom()) <= tolerance) return b.band;
  return -1;
}

PageLayout layoutPage(const report::ReportPage& page) {
  PageLayout l;
  l.paperWidth = page.paperWidth * kPxPerMm;
  l.paperHeight = page.paperHeight * kPxPerMm;
  l.printable = {page.leftMargin * kPxPerMm, page.topMargin * kPxPerMm,
                 std::max(0.0, page.printableWidthMm()) * kPxPerMm, std::max(0.0, page.printableHeightMm()) * kPxPerMm};
  double y = 0;  // below the previous band, from the printable area's top
  for (int idx : report::bandsInDesignOrder(page)) {
    const report::Band& b = page.bands[static_cast<size_t>(idx)];
    const double top = std::max(std::isfinite(b.top) ? b.top : 0.0, y + kCaptionHeight);
    const double width = b.width > 0 ? b.width : l.printable.w;
    const double height = std::isfinite(b.height) ? std::max(0.0, b.height) : 0.0;
    BandPlace place;
    place.band = idx;
    place.body = {l.printable.x + (std::isfinite(b.left) ? b.left : 0.0), l.printable.y + top, width, height};
    place.caption = {place.body.x, place.body.y - kCaptionHeight, width, kCaptionHeight};
    l.bands.push_back(place);
    y = top + height;
  }
  l.height = std::max(l.paperHeight, l.printable.y + y + page.bottomMargin * kPxPerMm);
  return l;
}

RectD objectRect(const PageLayout& layout, const ObjectRef& ref, const report::View& v) {
  const PointD o = layout.origin(ref.band);
  return RectD{o.x + v.left, o.y + v.top, v.width, v.height}.normalized();
}

namespace {

double distanceToSegment(PointD p, double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - x1) * dx + (p.y - y1) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (x1 + t * dx), p.y - (y1 + t * dy));
}

bool hits(const PageLayout& layout, const ObjectRef& ref, const report::View& v, PointD p, double tol) {
  if (v.kind == report::ObjectKind::Line) {
    const PointD o = layout.origin(ref.band);
    return distanceToSegment(p, o.x + v.left, o.y + v.top, o.x + v.left + v.width, o.y + v.top + v.height) <= tol;
  }
  RectD r = objectRect(layout, ref, v);
  r = {r.x - tol, r.y - tol, r.w + 2 * tol, r.h + 2 * tol};
  return r.contains(p);
}

// Every object of the page in drawing order: the bands' in design order, then the page's own.
template <class F>
void forEachObject(const report::ReportPage& page, int pageIndex, const PageLayout& layout, F f) {
  for (const BandPlace& b : layout.bands) {
    const auto& list = page.bands[static_cast<size_t>(b.band)].objects;
    for (size_t i = 0; i < list.size(); ++i) f(ObjectRef{pageIndex, b.band, static_cast<int>(i)}, list[i]);
  }
  for (size_t i = 0; i < page.objects.size(); ++i) f(ObjectRef{pageIndex, -1, static_cast<int>(i)}, page.objects[i]);
}

}  // namespace

std::optional<ObjectRef> hitObject(const report::Template& t, int page, const PageLayout& layout, PointD p,
                                   double tolerance) {
  if (page < 0 || page >= static_cast<int>(t.pages.size())) return std::nullopt;
  std::optional<ObjectRef> found;
  forEachObject(t.pages[static_cast<size_t>(page)], page, layout, [&](const ObjectRef& ref, const report::View& v) {
    if (hits(layout, ref, v, p, tolerance)) found = ref;  // the last one drawn is on top
  });
  return found;
}

std::vector<ObjectRef> objectsIn(const report::Template& t, int page, const PageLayout& layout, const RectD& r) {
  std::vector<ObjectRef> out;
  if (page < 0 || page >= static_cast<int>(t.pages.size())) return out;
  const RectD area = r.normalized();
  forEachObject(t.pages[static_cast<size_t>(page)], page, layout, [&](const ObjectRef& ref, const report::View& v) {
    if (objectRect(layout, ref, v).intersects(area)) out.push_back(ref);
  });
  return out;
}

std::vector<double> stackedTops(const std::vector<double>& heights, const std::vector<int>& designOrder) {
  std::vector<double> tops(heights.size(), 0);
  double y = 0;
  for (int idx : designOrder) {
    y += kCaptionHeight;
    tops[static_cast<size_t>(idx)] = y;
    y += std::max(0.0, heights[static_cast<size_t>(idx)]);
  }
  return tops;
}

double snapToGrid(double v, double step) { return step > 0 ? std::round(v / step) * step : v; }

}  // namespace ventor::designer
