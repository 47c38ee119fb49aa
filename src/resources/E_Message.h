// The message catalogue: message texts looked up by key in message.src, so that they can be
// changed without changing the program.
//
// The catalogue is a code page 1250 text file of sections. A line beginning with '[' starts a
// section named by the text up to the first ']' (keys ignore letter case); within a section a
// line beginning with "‡" (0x87) is the caption, a line beginning with '~' is a line break
// (the rest of it is dropped), empty lines are skipped and every other line is a line of the
// text. In texts and captions %1, %2 ... stand for the caller's arguments and "$$" for the
// currency text "Kč". The file is read again for every message.
#pragma once

#include <string>
#include <vector>

namespace ventor::resources {

// The catalogue's path (native), set at start-up: resource folder + "message.src".
extern std::string MessageFileName;

struct MessageSection {
  std::string text;     // lines joined by LF; code page 1250
  std::string caption;  // code page 1250
};

// The section of that key; both parts empty when the file or the key is missing. A missing
// (or unreadable) file is reported in a box of its own when reportMissing is set.
MessageSection ReadMessageSection(const std::string& key, const std::string& fileName, bool reportMissing);

// Shows the message of that key with the arguments (code page 1250; the first replaces %1)
// and the message-box flags (presenter.h) through the installed MessagePresenter, and returns
// the button pressed. Returns 0 without showing anything when the key gives no text.
int ShowMessageKey(const std::string& key, const std::vector<std::string>& args, unsigned flags);

}  // namespace ventor::resources
