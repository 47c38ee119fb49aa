// Copy and paste as .fr3 fragments: the clipboard holds a small template (one page with the
// copied bands or objects), so that two designer windows, also of two programs, exchange
// parts of templates through it, and a fragment pasted into a text editor is plain .fr3.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "designer/commands.h"

namespace ventor::designer {

// The clipboard format of fragments; the same text is offered as plain text too.
inline constexpr const char* kFragmentMimeType = "application/x-ventor-fr3-fragment";

// The selection as a fragment: the selected objects (placed as in the band of the first of
// them) or the selected band with its objects. Empty when nothing is selected.
std::string copyFragment(const report::Template& t, const Selection& s);

// Pastes a fragment into the page: its objects into `band` (or onto the page, -1) at their
// places, moved up as far as the band needs to hold them; its bands as new bands where their
// type goes. Names already taken are replaced by free ones. Null when the text is no
// template fragment (anything else on the clipboard is ignored).
std::unique_ptr<Command> pasteFragment(const report::Template& t, int page, int band, std::string_view text);

}  // namespace ventor::designer
