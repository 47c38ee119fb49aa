// Kept blocks: the bands that KeepChild, KeepTogether, KeepHeader and KeepFooter hold together.
//
// A block is opened before its first band prints and placed where that band's output begins:
// on which sheet and column, at what height, at which end of the page's arrays (a PageMark)
// and with which band number. When a band inside an active block does not fit, the fill cuts
// the block's output since its mark off the page, breaks the page, and places the output
// again at the top of the next one, without filling it again; the blocks inside the moved one
// move with it. Blocks nest: the stack holds them outermost first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "report/fill/fragment.h"

namespace ventor::report::fill {

// Where output begins on the page being filled.
struct FlowMark {
  PageMark mark;          // the ends of the page's arrays
  double y = 0;           // px from the top of the printable area
  int column = 0;         // page column
  int64_t sheet = 0;      // serial number of the sheet
  size_t reprints = 0;    // headers reprinted on a new page that were open there
  int32_t band = 0;       // the page's band counter
};

struct Keep {
  int id = 0;
  bool active = true;   // a break inside it may move it (KeepFooter's record block waits for its footer)
  bool placed = false;  // its first band has begun
  FlowMark at;          // where its output begins, once placed
  int64_t flowSeq = 0;  // contributions to page totals from here on belong to the block
};

class KeepStack {
 public:
  // Opens a block; it is placed with the next band. Its id is unique within the stack.
  int open(bool active, int64_t flowSeq);
  void close(int id);
  Keep* find(int id);
  size_t size() const { return keeps_.size(); }

  // The blocks opened since the last band begin at `at`.
  void place(const FlowMark& at);
  // The outermost active block that began on this sheet and column below its top (moving a
  // block already at the top does not help); null when there is none.
  Keep* toMove(int64_t sheet, int column, double bodyTop);
  // `moving` (in this stack) was cut off its page and placed again at `to` on another sheet,
  // moved down by dy with its band numbers raised by bandShift: it and the blocks inside it
  // now begin there.
  void moved(const Keep& moving, const FlowMark& to, double dy, int32_t bandShift);

 private:
  std::vector<Keep> keeps_;  // outermost first
  int nextId_ = 1;
};

}  // namespace ventor::report::fill
