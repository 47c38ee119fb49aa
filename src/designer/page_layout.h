// Where the designer shows the bands and objects of a report page.
//
// The designer draws a page at true size: the sheet, its margins, and the bands stacked in
// design order inside the printable area, each with a caption strip above it, at the design
// position its Top gives (pushed down where an earlier band would overlap it). Objects sit
// in their band at Left/Top, or on the printable area when placed on the page itself.
//
// Coordinates are page px (96 dpi) from the sheet's top-left corner; the canvas scales them
// to the screen. Hit testing and the rubber band work on these rectangles, so they can be
// tested without a window.
#pragma once

#include <optional>
#include <vector>

#include "designer/document.h"

namespace ventor::designer {

constexpr double kPxPerMm = 96.0 / 25.4;
// The caption strip above each band: the gap the engine's designer leaves for it.
constexpr double kCaptionHeight = 18.89765;
// A new band's height, and a new memo's size (6 mm; 25 x 5 mm).
constexpr double kNewBandHeight = 22.67717;
constexpr double kNewObjectWidth = 94.48819, kNewObjectHeight = 18.89765;

struct PointD {
  double x = 0, y = 0;
};

struct RectD {
  double x = 0, y = 0, w = 0, h = 0;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
  // With a positive width and height (lines may have negative ones).
  RectD normalized() const;
  bool contains(PointD p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  bool intersects(const RectD& o) const { return x <= o.right() && o.x <= right() && y <= o.bottom() && o.y <= bottom(); }
  RectD united(const RectD& o) const;
  bool operator==(const RectD&) const = default;
};

struct BandPlace {
  int band = -1;  // index in ReportPage::bands
  RectD caption;  // the strip above the band
  RectD body;     // the band itself
};

struct PageLayout {
  double paperWidth = 0, paperHeight = 0;  // px
  RectD printable;                         // the area inside the margins
  double height = 0;                       // the sheet as drawn: taller when the bands need it
  std::vector<BandPlace> bands;            // in design order

  // The place of a band (by index in ReportPage::bands); null for none.
  const BandPlace* place(int band) const;
  // The top-left corner objects of the band (or of the page, -1) are placed from.
  PointD origin(int band) const;
  // The band whose body or caption holds the point; -1 when none.
  int bandAt(PointD p) const;
  // The band whose body holds the point; -1 when none.
  int bandBodyAt(PointD p) const;
  // The band whose lower edge lies within tolerance of the point; -1 when none.
  int bandEdgeAt(PointD p, double tolerance) const;
};

PageLayout layoutPage(const report::ReportPage& page);

// The object's rectangle on the page, normalised.
RectD objectRect(const PageLayout& layout, const ObjectRef& ref, const report::View& v);
// The object drawn topmost at the point (lines within the tolerance), nothing when none.
std::optional<ObjectRef> hitObject(const report::Template& t, int page, const PageLayout& layout, PointD p,
                                   double tolerance);
// The objects of the page that the rectangle touches, in drawing order.
std::vector<ObjectRef> objectsIn(const report::Template& t, int page, const PageLayout& layout, const RectD& r);

// The Top of every band (heights by index in ReportPage::bands) when the bands are stacked in
// the given design order with a caption strip above each: what the designer stores after a
// band was added, removed or changed its height.
std::vector<double> stackedTops(const std::vector<double>& heights, const std::vector<int>& designOrder);

// The value on the grid nearest to v; v itself when step is not positive.
double snapToGrid(double v, double step);

}  // namespace ventor::designer
