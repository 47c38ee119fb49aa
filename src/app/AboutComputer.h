// The computer window "O tvém počítači": facts about the computer, the system and where the
// program keeps its files, with the captions the users know. Facts that Linux does not have
// (a registered owner, a Windows version record) are named as such.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace ventor::app {

// The screen's logical resolution in dots per inch, as the fonts of a new window see it.
int GetScreenDpi();

// One row of the window: its caption (empty for the computer's name at the bottom) and its
// value, UTF-8. A separator row has neither and draws a line.
struct FactRow {
  std::string name;     // the value label's name, e.g. "UserWindows"
  std::string caption;  // e.g. "Operační systém:"
  std::string value;
};
using ComputerFacts = std::vector<FactRow>;

// The facts, in the window's order. temporaryFolder is what the row of the temporary files
// shows.
ComputerFacts CollectComputerFacts(const std::string& programDir, const std::string& temporaryFolder);
// The value of the row with that name; empty when there is none.
std::string FactValue(const ComputerFacts& facts, const std::string& name);

// "1 234 kB": the figure with the pattern #,### and the unit; nothing for 0, as the pattern writes it.
std::string KiloBytesText(uint64_t bytes);
// "2 000 000 bytů,  1 MB": the byte count and whole megabytes.
std::string DiskSizeText(uint64_t bytes);

// Shows the window modally and destroys it when it closes; Esc closes it.
void ShowComputerWindow(const ComputerFacts& facts, QWidget* parent);

}  // namespace ventor::app
