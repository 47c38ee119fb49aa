// The progress window of long operations: at most one at a time, with one or two bars.
//
// These functions keep the window's state (open or not, ranges, positions) and hand what is
// to be shown to the installed ProgressPresenter, which is a window, a terminal line or
// nothing at all.
#pragma once

#include <cstdint>
#include <string>

namespace ventor::resources {

// Opens the window with the first bar at 0 of 0..max and, unless max2 is -1, a second bar of
// 0..max2. Does nothing when a window is already open. Caption in UTF-8.
void ShowMess2(const std::string& caption, int max, int max2);
// ShowMess2 without a second bar, then the first bar back to 0 (also when a window was open).
void ShowMess(const std::string& caption, int max);
// Advances the first bar by one, not past its maximum.
void StepMess();
// Moves the first bar to position (kept within 0..max); shown only when it changes.
void SetMessPosition(int position);
// Recolours the first bar (0xRRGGBB) while the window is open.
void SetMessColor(uint32_t rgb);
// Closes the window, if one is open.
void CloseMess();
// Whether a progress window is open.
bool MessOpen();
// Offers a cancel button in the open window, for work that looks at MessCancelled and stops.
void OfferMessCancel();
// Whether the user pressed the cancel button of the open window.
bool MessCancelled();

}  // namespace ventor::resources
