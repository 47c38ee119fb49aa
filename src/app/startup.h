// The print manager's start-up and exit logic, free of windows: the command line, the
// caption, the window's stored place, the settings of the main window and the install-path
// check. The main window (hlavni.h) calls these and shows what they decide.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ventor::app {

// The switches of a run. Each is found anywhere inside any argument, in any letter case,
// several in one argument: "x/mojey" switches the author mode on, "/MOJE/ERRORS" sets both.
struct Switches {
  bool stop = false;    // "/STOP": the exit sequence right after the first activation
  bool mem = false;     // "/MEM": the free memory in the caption
  bool moje = false;    // "/MOJE": the author mode
  bool errors = false;  // "/ERRORS": the errors commands shown
};
Switches ParseSwitches(const std::vector<std::string>& args);

// The command line of the program: "--home DIR" (or "--home=DIR") names the program folder;
// packages (existing files ending in ".brex") are opened; everything else is left to the
// switches, which look at every argument.
struct ProgramArguments {
  std::string home;
  std::vector<std::string> packages;
  std::vector<std::string> all;  // every argument but the program's name and "--home DIR"
  std::string screenshot;        // "--screenshot FILE": a picture of the window, then the end
  bool help = false;             // "--help" or "-h"
  bool version = false;          // "--version"
};
ProgramArguments ParseProgramArguments(const std::vector<std::string>& argv);
// The usage text of "ventor --help".
const char* UsageText();

// 1234567890 gives "1 234 567 890": the separator (a blank unless given) before the third,
// sixth and ninth digit from the right (and so on).
std::string GroupDigits(uint64_t value, const std::string& separator = " ");
// "Tiskový manažer Ventor " + version, with " (free mem = F Byte)" when showFreeMemory; "?"
// stands for a figure the system does not give. UTF-8.
std::string CaptionText(const std::string& version, bool showFreeMemory, std::optional<uint64_t> freeBytes);

// The main window's settings of the section "Program", read at start-up.
struct WindowSettings {
  int formLeft = 0, formTop = 0, formHeight = 380;
  int viewSeznam = 0, viewSeznamDate = 0;
  // The settings file exists but cannot be read: the defaults are used, and nothing is
  // written over the file at exit.
  bool unreadable = false;
};
inline constexpr int kDesignedWidth = 570;
inline constexpr int kDesignedHeight = 380;
inline constexpr int kMaxHeight = 800;
WindowSettings ReadWindowSettings();
// Stores the window's place at exit; false (nothing written) when the settings file cannot
// be written.
bool WriteWindowPlace(int left, int top, int height);
// The top edge the window starts at: the stored one unless it lies at or below the bottom of
// the work area.
int StartTop(int formTop, int workAreaBottom);

// The install-path check at exit. programDir is the program folder without its trailing
// '/'; ask shows a question (caption and text, UTF-8) with OK and Cancel and returns true on
// OK. Writes "InstallVersion", and "InstallPath" when the stored path equals the program
// folder (letter case of ASCII letters aside) or the user answered OK. Throws what the
// settings store throws when it cannot write.
using Question = std::function<bool(const std::string& caption, const std::string& text)>;
void CheckInstallPath(const std::string& programDir, const std::string& version, const Question& ask);
// The caption and text of the question when the stored path S differs from the program folder P.
inline constexpr const char* kInstallQuestionCaption = "Ventor instalovaný vícekrát...";
std::string InstallPathQuestion(const std::string& p, const std::string& s);

// The states of the mode-dependent items of the main window, for the author mode or the user
// mode. `showChecked` is the check mark of "Show for user" as it stands. The menu
// "Soukro&mé" exists only in a run started with "/MOJE", and there it stays in the user mode
// too, so that the author who looked at the user's page can go back to the author mode.
struct ModePresentation {
  bool privatePage;            // Notebook1 shows "Private" (else "User")
  bool mmPrivateVisible;       // the menu "Soukro&mé"
  std::optional<bool> mmCreateChecked;  // nothing: unchanged
  std::optional<bool> mmShowChecked;
  bool authorItemsVisible;     // mmSave, mmAllSave, mmOpenfr3, mmOpenbrex, mmDesign, mmPreview
  bool openfr3Shortcut;        // Ctrl+O on "Open fr3" (else on "Otevřít seznam")
  bool userItemsVisible;       // mmOpen, mmAktualne, mmView, mmSeznamDelete
  bool listFiltersVisible;     // mmSeznamTyp, mmSeznamDate: the check mark of mmShow
  bool emptyInfoLabels;        // LabelTable ... LabelNote emptied
};
ModePresentation PresentMode(bool privateMode, bool showChecked, bool startedPrivate);

// The first argument of "YesPrint": the printers the system knows, one a line, the default
// one marked "(výchozí)". UTF-8.
std::string PrinterListText(const std::vector<std::string>& names, const std::string& defaultName);

// What Enter does on the main window (the key is passed on to the focused control as well).
enum class EnterAction { None, Design, Preview, OpenSelected };
EnterAction EnterKeyAction(bool privateMode, bool ctrl, bool otherModifiers);

}  // namespace ventor::app
