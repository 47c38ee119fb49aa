// Menu files: the choices and captions the program offers in its own words ("menu.src",
// "menu_create.src", "menu_test.src" in the resource folder), read as menus or as numbered
// lines; the grammar of a menu's items, its options and the layout of its window.
//
// A menu file is a code page 1250 text of sections. A line beginning with "[" starts a section
// named by the text up to the first "]" (names ignore letter case); the rest of that line is the
// section's caption. Empty lines are skipped, of two sections with one name the first counts.
// Read as a menu, the body lines are joined into one item string ("/" lines are comments);
// read as numbered lines, each line carries its number in braces. Texts here are code page 1250,
// as in the files. Nothing here needs a window: Form_Menu shows what this reads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ventor::resources {

struct MenuSection {
  std::string caption;  // the header line without its bracketed name, not trimmed
  std::string items;    // the body lines joined without separators, comments left out
  bool found = false;   // items is not empty
};

// Reads a section as a menu. A missing or unreadable file is reported in a box ("Chyba").
MenuSection LoadMenuSection(const std::string& name, const std::string& fileName);

// The first body line of the section whose number in braces equals value, without the braces
// and their contents; empty when the file, the section or such a line is missing. Lines whose
// braces hold no integer are passed over. Shows nothing.
std::string FindMenuLine(const std::string& name, int value, const std::string& fileName);

// One item of a menu.
struct MenuItem {
  enum class Kind { Heading, Gap, Separator, CheckBox, Button };
  enum class Row { Full, LeftHalf, RightHalf };
  Kind kind = Kind::Button;
  std::string text;      // as shown: marks and colour removed
  std::string measured;  // as written, marks included: what the window's width is measured on
  std::string color;     // a heading's colour, as written between the two "×"
  Row row = Row::Full;
  char hotKey = 0;          // "^" + character; 0 for none
  bool focusFirst = false;  // "‡+"
  bool disabled = false;    // "‡-"
  bool checked = false;     // a check box's initial state
  std::string value;        // the value text: a button's number, a check box's returned text
  std::string returnText;   // a button's return text ("<" ... ">")
  std::string hint;         // "¤" ... the byte 0xA5 ("Ą" in code page 1250)
};

// Normalises and cuts an item string into its items; directives ("#") are dropped, an empty
// item ends the list.
std::vector<MenuItem> ParseMenuItems(const std::string& items);

struct MenuOptions {
  bool boldHeadings = false;     // 0x01: headings bold; headings and check boxes measured bold
  bool boldFocused = false;      // 0x02: the focused button or check box bold; check boxes 33 wider
  bool leftAligned = false;      // 0x0C: button captions left-aligned
  bool onlyFocusedBold = false;  // 0x0E: the focused button bold, until the focus leaves it
  int focusIndex = 0;            // the button to focus first, unless one has "‡+"
};
// Control bytes (the first of each of 1 to 27 taken out) followed by a decimal number.
MenuOptions ParseMenuOptions(const std::string& options);

// Where the controls of a menu stand in its window, in pixels.
struct MenuBox {
  int left = 0, top = 0, width = 0, height = 0;
};
struct MenuLayout {
  int width = 0;               // W: the width of a full-row button
  int halfWidth = 0;           // HW: the width of a half-row button
  std::vector<MenuBox> boxes;  // one per item; a gap's is empty
  int contentHeight = 0;       // the bottom edge of the last heading, check box or button
};
// Lays out the items from top to bottom. measure gives a text's width (bold or not);
// textHeight is a heading's height; scale multiplies the fixed sizes (1 at 96 dpi).
MenuLayout LayoutMenu(const std::vector<MenuItem>& items, const MenuOptions& options, const std::string& caption,
                      const std::function<int(const std::string& text, bool bold)>& measure, int textHeight,
                      double scale);

// What the user chose; the result of a menu window.
struct MenuChoice {
  int index = -1;          // the chosen button's index among the buttons, -1 for none
  int value = 0;           // its number
  std::string returnText;  // its return text, then "‡" + value of every ticked check box
};
// The choice of button `button` with the check boxes' states (one per check box, in order).
MenuChoice ChooseMenuButton(const std::vector<MenuItem>& items, int button, const std::vector<bool>& checked);

}  // namespace ventor::resources
