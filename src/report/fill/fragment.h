// Moving finished output between pages: the fill's kept blocks and subreports.
//
// A prepared page only ever grows at its end, so the output since some moment is a tail of
// each of its arrays. A PageMark remembers where those tails begin; cutTail() takes them off
// the page into a fragment (a PreparedPage of its own, indices starting at 0) and
// appendFragment() places a fragment on a page, moved by (dx, dy). A kept block that does
// not fit moves to the next page this way, without being filled again; a subreport is
// filled into a fragment and then placed inside its band.
#pragma once

#include <cstdint>

#include "report/pages/prepared.h"

namespace ventor::report::fill {

struct PageMark {
  uint32_t objects = 0, runs = 0, glyphs = 0, strings = 0, deferred = 0, outline = 0;
};

PageMark markOf(const PreparedPage& page);
// Moves everything after the mark into `tail` (cleared first).
void cutTail(PreparedPage& page, const PageMark& mark, PreparedPage& tail);
// Appends the fragment's objects moved by (dx, dy); band numbers of its texts are raised
// by bandOffset.
void appendFragment(PreparedPage& page, const PreparedPage& fragment, float dx, float dy, int32_t bandOffset);

}  // namespace ventor::report::fill
