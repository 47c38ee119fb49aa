#include "resources/menu_file.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "resources/presenter.h"
#include "util/U_String.h"
#include "util/text_file.h"

namespace ventor::resources {

namespace {

// The marks of the item grammar, in code page 1250.
constexpr char kFieldSep = util::kFieldSep;                  // "‡"
constexpr char kSeparatorMark = '\xAC';                      // "¬"
constexpr char kCheckMark = '\xB0';                          // "°"
constexpr char kLeftHalf = '\x9B';                           // "›"
constexpr char kRightHalf = '\xBB';                          // "»"
constexpr char kHintOpen = '\xA4', kHintClose = '\xA5';      // "¤" ... 0xA5
constexpr char kImagesOpen = '\x85';                         // "…"
constexpr char kImagesLeft = '\x86', kImagesRight = '\xAE';  // "†", "®"
constexpr char kColorMark = '\xD7';                          // "×"

struct Section {
  std::string caption;
  std::vector<std::string> body;  // non-empty lines
};

// The first section of that name in the lines, or nothing.
std::optional<Section> FindSection(const std::vector<std::string>& lines, const std::string& name) {
  const std::string wanted = util::UpperCaseCp1250(name);
  std::optional<Section> section;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (line[0] == '[') {
      if (section) break;
      std::string rest = line;
      const std::string header = util::ExtractBetween(rest, '[', ']', 0, 0);
      if (util::UpperCaseCp1250(header) == wanted) section = Section{rest, {}};
      continue;
    }
    if (section) section->body.push_back(line);
  }
  return section;
}

void ReportFile(const std::string& problem, const std::string& fileName) {
  CurrentMessagePresenter().ShowBox("Chyba", "\"Form_Menu\" " + problem + " datový soubor: " + fileName,
                                    MB_ICONWARNING | MB_OK);
}

// A whole decimal integer with an optional sign, nothing else.
std::optional<int> StrictInt(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  int value = 0;
  const auto [stop, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || stop != end || begin == end) return std::nullopt;
  return value;
}

// Cuts every "open ... close" part out of text; returns the first part's contents.
std::string TakeMarked(std::string& text, char open, char close) {
  const size_t from = text.find(open);
  if (from == std::string::npos) return {};
  const size_t to = text.find(close, from + 1);
  if (to == std::string::npos) return {};
  std::string inside = text.substr(from + 1, to - from - 1);
  text.erase(from, to - from + 1);
  return inside;
}

// The image marks "…numbers†" and "…numbers®": this window draws no images, so they only go.
void DropImageMarks(std::string& value) {
  for (size_t from = value.find(kImagesOpen); from != std::string::npos; from = value.find(kImagesOpen, from)) {
    const size_t to = value.find_first_of(std::string{kImagesLeft, kImagesRight}, from + 1);
    if (to == std::string::npos) break;
    value.erase(from, to - from + 1);
  }
}

// Underscores stand for padding in the caption: they go from the left as long as the first one
// stands at or before the place the first "‡" had.
void DropPadding(std::string& item) {
  const size_t sep = item.find(kFieldSep);
  if (sep == std::string::npos) return;
  for (size_t at = item.find('_'); at != std::string::npos && at <= sep; at = item.find('_')) item.erase(at, 1);
}

MenuItem ParseItem(std::string item) {
  MenuItem m;
  DropPadding(item);
  if (item[0] == '~') {
    m.kind = item.size() == 1 ? MenuItem::Kind::Gap : MenuItem::Kind::Heading;
    m.measured = item.substr(1);
    m.text = m.measured;
    m.color = TakeMarked(m.text, kColorMark, kColorMark);
    return m;
  }
  if (item[0] == kSeparatorMark) {
    m.kind = MenuItem::Kind::Separator;
    return m;
  }
  const size_t sep = item.find(kFieldSep);
  m.measured = item.substr(0, sep);
  std::string caption = m.measured;
  m.value = sep == std::string::npos ? item : item.substr(sep + 1);
  m.disabled = sep != std::string::npos && m.value.starts_with('-');
  if (item[0] == kCheckMark) {
    m.kind = MenuItem::Kind::CheckBox;
    m.text = caption.substr(1);
    if (sep == std::string::npos) m.value = m.text;
    if (m.value.find('<') != std::string::npos) m.checked = util::TextToBool(TakeMarked(m.value, '<', '>'));
    return m;
  }
  m.kind = MenuItem::Kind::Button;
  m.focusFirst = sep != std::string::npos && m.value.starts_with('+');
  if (!caption.empty() && (caption[0] == kLeftHalf || caption[0] == kRightHalf)) {
    m.row = caption[0] == kLeftHalf ? MenuItem::Row::LeftHalf : MenuItem::Row::RightHalf;
    caption.erase(0, 1);
  }
  if (const size_t hat = caption.find('^'); hat != std::string::npos) {
    if (hat + 1 < caption.size()) m.hotKey = caption[hat + 1];
    caption.erase(hat, 1);
  }
  m.text = caption;
  m.returnText = TakeMarked(m.value, '<', '>');
  m.hint = TakeMarked(m.value, kHintOpen, kHintClose);
  DropImageMarks(m.value);
  return m;
}

}  // namespace

MenuSection LoadMenuSection(const std::string& name, const std::string& fileName) {
  MenuSection result;
  if (!util::FileExists(fileName)) {
    ReportFile("nemohu najít", fileName);
    return result;
  }
  std::vector<std::string> lines;
  try {
    lines = util::ReadLines(fileName);
  } catch (const util::FileError&) {
    ReportFile("nemohu přečíst", fileName);
    return result;
  }
  const std::optional<Section> section = FindSection(lines, name);
  if (!section) return result;
  result.caption = section->caption;
  for (const std::string& line : section->body)
    if (line[0] != '/') result.items += line;
  result.found = !result.items.empty();
  return result;
}

std::string FindMenuLine(const std::string& name, int value, const std::string& fileName) {
  std::vector<std::string> lines;
  try {
    lines = util::ReadLinesIfExists(fileName);
  } catch (const util::FileError&) {
    return {};
  }
  const std::optional<Section> section = FindSection(lines, name);
  if (!section) return {};
  for (std::string line : section->body) {
    const std::string number = util::ExtractBetween(line, '{', '}', 0, 0);
    if (number.empty()) continue;
    // A number that is no integer is a fault of the file: that line is passed over.
    if (StrictInt(number) == value) return line;
  }
  return {};
}

std::vector<MenuItem> ParseMenuItems(const std::string& items) {
  std::string s = items;
  while (!s.empty() && s.back() == '~') s.pop_back();
  if (s.empty() || s[0] != '|') s.insert(s.begin(), '|');
  std::string normal;
  normal.reserve(s.size() * 2);
  for (char c : s) {
    if ((c == '~' || c == kSeparatorMark) && normal.back() != '|') normal += '|';
    normal += c;
  }
  std::vector<MenuItem> result;
  for (size_t from = 1; from <= normal.size();) {
    const size_t to = std::min(normal.find('|', from), normal.size());
    if (to == from) break;  // an empty item ends the list
    std::string item = normal.substr(from, to - from);
    if (item[0] != '#') result.push_back(ParseItem(std::move(item)));
    from = to + 1;
  }
  return result;
}

MenuOptions ParseMenuOptions(const std::string& options) {
  MenuOptions o;
  std::string rest = options;
  for (char b = 1; b <= 27; ++b) {
    const size_t at = rest.find(b);
    if (at == std::string::npos) continue;
    rest.erase(at, 1);
    if (b == 0x01) o.boldHeadings = true;
    if (b == 0x02) o.boldFocused = true;
    if (b == 0x0C) o.leftAligned = true;
    if (b == 0x0E) o.onlyFocusedBold = true;
  }
  o.focusIndex = util::TextToInt(rest);
  return o;
}

MenuLayout LayoutMenu(const std::vector<MenuItem>& items, const MenuOptions& options, const std::string& caption,
                      const std::function<int(const std::string& text, bool bold)>& measure, int textHeight,
                      double scale) {
  auto px = [scale](int designPixels) { return static_cast<int>(designPixels * scale + 0.5); };
  MenuLayout layout;
  int w = measure(caption, true) + px(20), hw = 0;
  for (const MenuItem& item : items) {
    switch (item.kind) {
      case MenuItem::Kind::Heading:
      case MenuItem::Kind::Gap: w = std::max(w, measure(item.measured, options.boldHeadings) + px(5)); break;
      case MenuItem::Kind::CheckBox: {
        const int tw = measure(item.measured, options.boldHeadings);
        if (tw > w) w = tw + (options.boldFocused ? px(33) : 0);
        break;
      }
      case MenuItem::Kind::Button: {
        const int tw = measure(item.measured, false) + px(30) +
                       (item.measured.find(kImagesOpen) != std::string::npos ? px(60) : 0);
        if (item.row == MenuItem::Row::Full)
          w = std::max(w, tw);
        else
          hw = std::max(hw, tw);
        break;
      }
      case MenuItem::Kind::Separator: break;
    }
  }
  if (hw > 0) {
    if (w == 0) {
      w = 2 * hw;
    } else {
      w -= w % 2;
      if (2 * hw > w)
        w = 2 * hw;
      else
        hw = w / 2;
    }
    w += 1;
  }
  layout.width = w;
  layout.halfWidth = hw;

  const int row = px(25);
  int y = px(4);
  bool leftWaiting = false;
  // A left half without its right half keeps its row to itself.
  auto closeRow = [&] {
    if (leftWaiting) y += row;
    leftWaiting = false;
  };
  for (const MenuItem& item : items) {
    MenuBox box;
    switch (item.kind) {
      case MenuItem::Kind::Heading:
        closeRow();
        y += px(20);
        box = {px(5), y - px(16), measure(item.text, options.boldHeadings), textHeight};
        layout.contentHeight = box.top + box.height;
        break;
      case MenuItem::Kind::Gap:
        closeRow();
        y += px(5);
        break;
      case MenuItem::Kind::CheckBox:
        closeRow();
        box = {px(15), y, w + px(36), px(17)};
        y += px(17);
        layout.contentHeight = box.top + box.height;
        break;
      case MenuItem::Kind::Separator:
        closeRow();
        box = {px(5), y + px(7), w + px(36), 2};
        y += px(13);
        break;
      case MenuItem::Kind::Button:
        if (item.row == MenuItem::Row::Full) {
          closeRow();
          box = {px(5), y, w, row};
          y += row;
        } else if (item.row == MenuItem::Row::LeftHalf) {
          closeRow();
          box = {px(5), y, hw, row};
          leftWaiting = true;
        } else {
          box = {hw + px(6), y, hw, row};
          y += row;
          leftWaiting = false;
        }
        layout.contentHeight = box.top + box.height;
        break;
    }
    layout.boxes.push_back(box);
  }
  return layout;
}

MenuChoice ChooseMenuButton(const std::vector<MenuItem>& items, int button, const std::vector<bool>& checked) {
  MenuChoice choice;
  int buttons = 0;
  for (const MenuItem& item : items) {
    if (item.kind != MenuItem::Kind::Button || buttons++ != button) continue;
    choice.index = button;
    choice.value = util::TextToInt(item.value);
    choice.returnText = item.returnText;
  }
  if (choice.index < 0) return choice;
  size_t boxes = 0;
  for (const MenuItem& item : items) {
    if (item.kind != MenuItem::Kind::CheckBox) continue;
    if (boxes < checked.size() && checked[boxes]) choice.returnText += kFieldSep + item.value;
    ++boxes;
  }
  return choice;
}

}  // namespace ventor::resources
