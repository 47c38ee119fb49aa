#include "resources/menu_file.h"

#include <gtest/gtest.h>

#include "scripted_presenter.h"
#include "temp_dir.h"
#include "util/U_String.h"
#include "util/cp1250.h"

using namespace ventor::resources;
using ventor::test::ScriptedMessages;
using ventor::test::TempDir;
using ventor::util::Utf8ToCp1250;

namespace {

const std::string kShipped = VENTOR_SOURCE_DIR "/home/SOURCEVENTOR/";

// Writes a menu file from UTF-8 lines, in code page 1250 with CR LF.
std::string WriteMenu(const TempDir& dir, const std::string& utf8) {
  std::string bytes;
  for (char c : Utf8ToCp1250(utf8)) {
    if (c == '\n')
      bytes += "\r\n";
    else
      bytes += c;
  }
  return dir.Write("menu.src", bytes);
}

TEST(LoadMenuSection, Sections) {
  const struct {
    std::string file, name;
    std::string caption, items;
    bool found;
  } cases[] = {
      {"úvod\n[DeleteFile]Mazání\n/ poznámka\n|~Smazat\n\n|A‡1\n[Other]\n|B\n", "deletefile", "Mazání", "|~Smazat|A‡1",
       true},
      {"[X]  Titulek \n|A\n", "X", "  Titulek ", "|A", true},
      {"[ X ]\n|A\n", "X", "", "", false},
      {"[X]první\n|A\n[X]druhý\n|B\n", "x", "první", "|A", true},
      {"[X]Jen poznámky\n/ nic\n", "X", "Jen poznámky", "", false},
      {"[Žluť]\n|Kůň\n", "žLUŤ", "", "|Kůň", true},
      {"[X\n|A\n", "X", "", "", false},
      {"", "X", "", "", false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ScriptedMessages boxes;
    const MenuSection s = LoadMenuSection(Utf8ToCp1250(c.name), WriteMenu(dir, c.file));
    EXPECT_EQ(s.caption, Utf8ToCp1250(c.caption)) << c.file;
    EXPECT_EQ(s.items, Utf8ToCp1250(c.items)) << c.file;
    EXPECT_EQ(s.found, c.found) << c.file;
    EXPECT_TRUE(boxes.boxes.empty());
  }
}

TEST(LoadMenuSection, AMissingFileIsReported) {
  TempDir dir;
  ScriptedMessages boxes;
  const std::string path = dir / "menu.src";
  EXPECT_FALSE(LoadMenuSection("DeleteFile", path).found);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, "Chyba");
  EXPECT_EQ(boxes.boxes[0].text, "\"Form_Menu\" nemohu najít datový soubor: " + path);
  EXPECT_EQ(boxes.boxes[0].flags, MB_ICONWARNING);
  // The numbered lines stay silent.
  EXPECT_EQ(FindMenuLine("Dir", 1, path), "");
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST(FindMenuLine, NumberedLines) {
  TempDir dir;
  const std::string path =
      WriteMenu(dir,
                "{1}mimo oddíl\n[Dir]\n{1}DAVoda\n{2}ZUZire\na{3}b\n{x}špatně\n{}prázdné\n"
                "{ 4}mezera\n{-5}záporné\n{+6}plus\n{2}druhé\n{99999999999}velké\n[Jiný]\n{7}cizí\n");
  const struct {
    int value;
    std::string line;
  } cases[] = {
      {1, "DAVoda"}, {2, "ZUZire"}, {3, "ab"}, {4, ""}, {-5, "záporné"}, {6, "plus"}, {7, ""}, {0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FindMenuLine("dir", c.value, path), Utf8ToCp1250(c.line)) << c.value;
  EXPECT_EQ(FindMenuLine("Nic", 1, path), "");
}

// An item in short: kind, text and whatever else it carries.
std::string Describe(const MenuItem& m) {
  const char* kinds = "HGSCB";
  std::string d(1, kinds[static_cast<int>(m.kind)]);
  d += "[" + ventor::util::Cp1250ToUtf8(m.text) + "]";
  if (!m.value.empty()) d += " v=" + ventor::util::Cp1250ToUtf8(m.value);
  if (!m.returnText.empty()) d += " r=" + ventor::util::Cp1250ToUtf8(m.returnText);
  if (!m.hint.empty()) d += " h=" + ventor::util::Cp1250ToUtf8(m.hint);
  if (!m.color.empty()) d += " c=" + m.color;
  if (m.hotKey) d += std::string(" k=") + m.hotKey;
  if (m.row == MenuItem::Row::LeftHalf) d += " left";
  if (m.row == MenuItem::Row::RightHalf) d += " right";
  if (m.focusFirst) d += " first";
  if (m.disabled) d += " off";
  if (m.checked) d += " on";
  return d;
}

TEST(ParseMenuItems, Grammar) {
  using V = std::vector<std::string>;
  const struct {
    std::string items;
    V described;
  } cases[] = {
      {"~Nadpis|Jedna‡1|Dva‡2", {"H[Nadpis]", "B[Jedna] v=1", "B[Dva] v=2"}},
      {"A‡1||B‡2", {"B[A] v=1"}},
      {"~~~", {}},
      {"", {}},
      {"A‡1~~", {"B[A] v=1"}},
      {"A‡1~Nadpis¬B‡2", {"B[A] v=1", "H[Nadpis]", "S[]"}},  // the rest of a separator's item goes with it
      {"A‡1~Nadpis¬|B‡2", {"B[A] v=1", "H[Nadpis]", "S[]", "B[B] v=2"}},
      {"A‡1|~|B‡2", {"B[A] v=1", "G[]", "B[B] v=2"}},
      {"|^Ze včerejška‡1<sestavy ze včerejška>", {"B[Ze včerejška] v=1 r=sestavy ze včerejška k=Z"}},
      {"Z ^předvčerejška‡2", {"B[Z předvčerejška] v=2 k=p"}},
      {"Konec^", {"B[Konec] v=Konec^"}},
      {"›Levá‡1|»Pravá‡2", {"B[Levá] v=1 left", "B[Pravá] v=2 right"}},
      {"Tlačítko‡+3", {"B[Tlačítko] v=+3 first"}},
      {"Vypnuto‡-4", {"B[Vypnuto] v=-4 off"}},
      {"°Kontrola‡x<1>|°Bez‡y|°Vyp‡-z<t>", {"C[Kontrola] v=x on", "C[Bez] v=y", "C[Vyp] v=-z off on"}},
      {"°Jen", {"C[Jen] v=Jen"}},
      {"#adresář|A‡1|#", {"B[A] v=1"}},
      {"~Nadpis ×clRed×červeně", {"H[Nadpis červeně] c=clRed"}},
      {"A‡5¤nápověda\xC4\x84<ret>…1,2†…3®", {"B[A] v=5 r=ret h=nápověda"}},
      {"Jen text", {"B[Jen text] v=Jen text"}},
      {"Jedna___‡1", {"B[Jedna] v=1"}},
      {"a_b‡_c", {"B[ab] v=c"}},
      {"~_nadpis_", {"H[_nadpis_]"}},
  };
  for (const auto& c : cases) {
    V described;
    for (const MenuItem& m : ParseMenuItems(Utf8ToCp1250(c.items))) described.push_back(Describe(m));
    EXPECT_EQ(described, c.described) << c.items;
  }
}

TEST(ParseMenuOptions, BytesAndNumber) {
  MenuOptions o = ParseMenuOptions(
      "\x01\x02\x0E"
      "3");
  EXPECT_TRUE(o.boldHeadings);
  EXPECT_TRUE(o.boldFocused);
  EXPECT_TRUE(o.onlyFocusedBold);
  EXPECT_FALSE(o.leftAligned);
  EXPECT_EQ(o.focusIndex, 3);
  o = ParseMenuOptions("\x0C");
  EXPECT_TRUE(o.leftAligned);
  EXPECT_EQ(o.focusIndex, 0);
  EXPECT_EQ(ParseMenuOptions("12").focusIndex, 12);
  EXPECT_EQ(ParseMenuOptions("\x01\x01"
                             "5")
                .focusIndex,
            0);  // the second byte stays: no number
  EXPECT_EQ(ParseMenuOptions("").focusIndex, 0);
}

// Six pixels a character, seven in bold.
int Measure(const std::string& text, bool bold) { return static_cast<int>(text.size()) * (bold ? 7 : 6); }

MenuLayout Layout(const std::string& items, const std::string& options = "", const std::string& caption = "Menu") {
  return LayoutMenu(ParseMenuItems(Utf8ToCp1250(items)), ParseMenuOptions(options), caption, Measure, 13, 1.0);
}

TEST(LayoutMenu, HeadingAndTwoButtons) {
  const MenuLayout l = Layout("~Nadpis|Jedna‡1|Dva‡2");
  // The widest: the caption in bold + 20, a heading + 5, a button's text + 30.
  EXPECT_EQ(l.width, std::max({4 * 7 + 20, 6 * 6 + 5, 5 * 6 + 30}));
  ASSERT_EQ(l.boxes.size(), 3u);
  EXPECT_EQ(l.boxes[0].top, 4 + 20 - 16);
  EXPECT_EQ(l.boxes[0].left, 5);
  EXPECT_EQ(l.boxes[1].top, 24);
  EXPECT_EQ(l.boxes[1].width, l.width);
  EXPECT_EQ(l.boxes[1].height, 25);
  EXPECT_EQ(l.boxes[2].top, 49);
  EXPECT_EQ(l.contentHeight, 74);
}

TEST(LayoutMenu, HalfRows) {
  MenuLayout l = Layout("›Levá‡1|»Pravá‡2|Celý řádek‡3");
  EXPECT_EQ(l.width, 2 * l.halfWidth + 1);
  EXPECT_EQ(l.boxes[0].left, 5);
  EXPECT_EQ(l.boxes[1].left, l.halfWidth + 6);
  EXPECT_EQ(l.boxes[0].top, l.boxes[1].top);
  EXPECT_EQ(l.boxes[2].top, l.boxes[1].top + 25);
  // A heading after a lone left half starts below that row.
  l = Layout("›Levá‡1|~Nadpis");
  EXPECT_EQ(l.boxes[1].top, 4 + 25 + 20 - 16);
  // So does a full button, and a check box.
  l = Layout("›Levá‡1|Celý‡2|›L‡3|°Volba‡x");
  EXPECT_EQ(l.boxes[1].top, 4 + 25);
  EXPECT_EQ(l.boxes[3].top, 4 + 25 + 25 + 25);
  // A wide full row makes the halves wider: W even, then W = 2 HW + 1.
  l = Layout("›A‡1|»B‡2|Velmi dlouhý nápis tlačítka‡3");
  EXPECT_EQ(l.width % 2, 1);
  EXPECT_EQ(l.width, 2 * l.halfWidth + 1);
}

TEST(LayoutMenu, CheckBoxesSeparatorsAndGaps) {
  const MenuLayout l = Layout("°Volba‡x|¬|~|A‡1", "\x01\x02");
  EXPECT_EQ(l.boxes[0].left, 15);
  EXPECT_EQ(l.boxes[0].top, 4);
  EXPECT_EQ(l.boxes[0].width, l.width + 36);
  EXPECT_EQ(l.boxes[0].height, 17);
  EXPECT_EQ(l.boxes[1].top, 4 + 17 + 7);
  EXPECT_EQ(l.boxes[1].height, 2);
  EXPECT_EQ(l.boxes[3].top, 4 + 17 + 13 + 5);
  EXPECT_EQ(l.contentHeight, 4 + 17 + 13 + 5 + 25);
  // Measured bold and 33 wider with 0x02 when the check box is the widest.
  const MenuLayout wide = Layout("°Velmi dlouhá volba‡x", "\x01\x02", "M");
  EXPECT_EQ(wide.width, static_cast<int>(Utf8ToCp1250("°Velmi dlouhá volba").size()) * 7 + 33);
  // A menu that ends with a separator is as high as its last check box or button.
  EXPECT_EQ(Layout("A‡1|¬").contentHeight, 29);
}

TEST(ChooseMenuButton, ValueReturnAndTickedBoxes) {
  const std::vector<MenuItem> items = ParseMenuItems(Utf8ToCp1250("~Nadpis|Jedna‡1|Dva‡2"));
  MenuChoice c = ChooseMenuButton(items, 1, {});
  EXPECT_EQ(c.index, 1);
  EXPECT_EQ(c.value, 2);
  EXPECT_EQ(c.returnText, "");
  const std::vector<MenuItem> boxes = ParseMenuItems(Utf8ToCp1250("°A‡x|°B‡z|Ano‡1<y>|°C‡w"));
  c = ChooseMenuButton(boxes, 0, {true, false, true});
  EXPECT_EQ(c.returnText, Utf8ToCp1250("y‡x‡w"));
  EXPECT_EQ(ChooseMenuButton(boxes, 5, {true}).index, -1);
  EXPECT_EQ(ChooseMenuButton(boxes, 5, {true}).returnText, "");
}

TEST(ShippedMenuFiles, ReadThroughTheGrammar) {
  ScriptedMessages boxes;
  const MenuSection del = LoadMenuSection("DeleteFile", kShipped + "menu.src");
  ASSERT_TRUE(del.found);
  EXPECT_EQ(del.caption, Utf8ToCp1250("Mazání starých tiskových sestav"));
  std::vector<int> values;
  std::string hotKeys;
  int headings = 0, separators = 0;
  for (const MenuItem& m : ParseMenuItems(del.items)) {
    if (m.kind == MenuItem::Kind::Button) {
      values.push_back(ventor::util::TextToInt(m.value));
      hotKeys += m.hotKey;
      EXPECT_FALSE(m.text.empty());
    }
    headings += m.kind == MenuItem::Kind::Heading;
    separators += m.kind == MenuItem::Kind::Separator;
  }
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 98, 99, 100, 0}));
  EXPECT_EQ(hotKeys, "Zp6JVTN");
  EXPECT_EQ(headings, 2);
  EXPECT_EQ(separators, 2);
  EXPECT_EQ(FindMenuLine("Caption", 2, kShipped + "menu.src"), "ZUZire");
  EXPECT_EQ(FindMenuLine("AllCaption", 1, kShipped + "menu.src"), "Zobrazit jen sestavy programu &DAVoda");

  for (const char* file : {"menu_create.src", "menu_test.src"}) {
    const MenuSection m = LoadMenuSection("edit_menu", kShipped + file);
    EXPECT_TRUE(m.found) << file;
    int buttons = 0;
    for (const MenuItem& item : ParseMenuItems(m.items)) buttons += item.kind == MenuItem::Kind::Button;
    EXPECT_GE(buttons, 1) << file;
    EXPECT_FALSE(FindMenuLine("Dir", 1, kShipped + file).empty()) << file;
    EXPECT_FALSE(FindMenuLine("provateCaption", 1, kShipped + file).empty()) << file;
  }
  EXPECT_EQ(FindMenuLine("Dir", 1, kShipped + "menu_create.src"), "fr3_DAVoda");
  EXPECT_EQ(FindMenuLine("Dir", 1, kShipped + "menu_test.src"), "TEST_fr3");
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
