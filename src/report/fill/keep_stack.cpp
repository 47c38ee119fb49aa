#include "report/fill/keep_stack.h"

#include <algorithm>

#include "report/fill/units.h"

namespace ventor::report::fill {

int KeepStack::open(bool active, int64_t flowSeq) {
  Keep k;
  k.id = nextId_++;
  k.active = active;
  k.flowSeq = flowSeq;
  keeps_.push_back(k);
  return k.id;
}

void KeepStack::close(int id) {
  auto it = std::find_if(keeps_.begin(), keeps_.end(), [&](const Keep& k) { return k.id == id; });
  if (it != keeps_.end()) keeps_.erase(it);
}

Keep* KeepStack::find(int id) {
  for (Keep& k : keeps_)
    if (k.id == id) return &k;
  return nullptr;
}

void KeepStack::place(const FlowMark& at) {
  for (Keep& k : keeps_) {
    if (k.placed) continue;
    k.placed = true;
    k.at = at;
  }
}

Keep* KeepStack::toMove(int64_t sheet, int column, double bodyTop) {
  for (Keep& k : keeps_) {
    if (!k.active || !k.placed) continue;
    if (k.at.sheet != sheet || k.at.column != column) continue;
    if (k.at.y <= bodyTop + kEps) continue;  // already at the top: moving does not help
    return &k;
  }
  return nullptr;
}

void KeepStack::moved(const Keep& moving, const FlowMark& to, double dy, int32_t bandShift) {
  auto it = std::find_if(keeps_.begin(), keeps_.end(), [&](const Keep& k) { return &k == &moving; });
  if (it == keeps_.end()) return;
  const Keep& first = *it;  // updated first: the blocks after it are compared with its new place
  const PageMark old = first.at.mark;
  for (; it != keeps_.end(); ++it) {
    Keep& k = *it;
    if (!k.placed || k.at.sheet != first.at.sheet || k.at.column != first.at.column) continue;
    const PageMark m = k.at.mark;
    k.at.mark = {to.mark.objects + (m.objects - old.objects), to.mark.runs + (m.runs - old.runs),
                 to.mark.glyphs + (m.glyphs - old.glyphs), to.mark.strings + (m.strings - old.strings),
                 to.mark.deferred + (m.deferred - old.deferred), to.mark.outline + (m.outline - old.outline)};
    k.at.y += dy;
    k.at.band += bandShift;
    k.at.column = to.column;
    k.at.sheet = to.sheet;
  }
}

}  // namespace ventor::report::fill
