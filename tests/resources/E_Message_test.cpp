#include "resources/E_Message.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "scripted_presenter.h"
#include "temp_dir.h"
#include "util/cp1250.h"

using namespace ventor::resources;
using ventor::test::ScriptedMessages;
using ventor::test::TempDir;

namespace {

class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override { MessageFileName = dir_ / "message.src"; }
  // Writes the catalogue from UTF-8 lines, in code page 1250 with the given line end.
  void Write(const std::string& utf8, const std::string& eol = "\r\n") {
    std::string bytes;
    for (char c : ventor::util::Utf8ToCp1250(utf8)) {
      if (c == '\n') bytes += eol;
      else bytes += c;
    }
    dir_.Write("message.src", bytes);
  }
  MessageSection Read(const std::string& key) { return ReadMessageSection(key, MessageFileName, true); }

  TempDir dir_;
  ScriptedMessages boxes_;
};

TEST_F(Catalogue, SectionsAndTheirLines) {
  const struct {
    std::string file, key, text, caption;
  } cases[] = {
      {"[NoFile]\n‡Titulek\nSoubor\n\n%1\n", "NOFILE", "Soubor\n%1", "Titulek"},
      {"[NoFile]\nA\n", "nofile", "A", ""},
      {"[ NoFile ]\nA\n", "NoFile", "", ""},
      {"[ NoFile ]\nA\n", " NoFile ", "A", ""},
      {"[NoFile] poznámka\nA\n", "NoFile", "A", ""},
      {"[NoFile]\nprvní\n[NoFile]\ndruhý\n", "NoFile", "první", ""},
      {"[NoFile]\n‡Jen titulek\n", "NoFile", "", "Jen titulek"},
      {"[NoFile]\n‡první\n‡druhý\nA\n", "NoFile", "A", "druhý"},
      {"[NoFile]\nA\n~ zahozeno\nB\n", "NoFile", "A\n\nB", ""},
      {"[NoFile]\n~\nA\n", "NoFile", "\n\nA", ""},  // the break, then the separator of A
      {"[NoFile]\nA\n~\n~\n", "NoFile", "A\n\n", ""},
      {"A\n‡cizí\n[NoFile]\nB\n[Other]\nC\n", "NoFile", "B", ""},
      {"[Other]\nC\n", "NoFile", "", ""},
      {"[Žluťoučký kůň]\nÚpěl\n", "žluťoučký KŮŇ", "Úpěl", ""},
      {"[bez závorky\nA\n", "", "A", ""},
      {"[]\nA\n", "", "A", ""},
      {"[NoFile]\n ~ mezera\n", "NoFile", " ~ mezera", ""},
      {"", "NoFile", "", ""},
  };
  for (const auto& c : cases) {
    for (const char* eol : {"\r\n", "\n", "\r"}) {
      Write(c.file, eol);
      const MessageSection m = Read(ventor::util::Utf8ToCp1250(c.key));
      EXPECT_EQ(m.text, ventor::util::Utf8ToCp1250(c.text)) << c.file;
      EXPECT_EQ(m.caption, ventor::util::Utf8ToCp1250(c.caption)) << c.file;
    }
  }
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(Catalogue, ShowsWithArgumentsAndCurrency) {
  Write("[OkSave]\n‡Uložit za $$? %2\nUložit %1\ndo %2 (%1)\ncena $$\n");
  boxes_.answer = IDCANCEL;
  EXPECT_EQ(ShowMessageKey("OkSave", {"a", "b$$"}, MB_ICONWARNING | MB_OKCANCEL), IDCANCEL);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Uložit za Kč? bKč");
  EXPECT_EQ(boxes_.boxes[0].text, "Uložit a\ndo bKč (a)\ncena Kč");
  EXPECT_EQ(boxes_.boxes[0].flags, MB_ICONWARNING | MB_OKCANCEL);
}

TEST_F(Catalogue, TenArgumentsMeetTheFirstOneFirst) {
  Write("[Many]\n%1|%2|%10\n");
  ShowMessageKey("Many", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, MB_ICONWARNING);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "a|b|a0");
}

TEST_F(Catalogue, ArgumentsAreNotReadAgain) {
  Write("[Args]\n%1 %2\n");
  ShowMessageKey("Args", {"%2", "x"}, MB_ICONWARNING);
  ShowMessageKey("Args", {"50%", ""}, MB_ICONWARNING);
  ASSERT_EQ(boxes_.boxes.size(), 2u);
  EXPECT_EQ(boxes_.boxes[0].text, "x x");  // the replacement goes on after the inserted text only
  EXPECT_EQ(boxes_.boxes[1].text, "50% ");
}

TEST_F(Catalogue, NoTextShowsNothing) {
  Write("[Caption]\n‡Jen titulek\n[Other]\nText\n");
  EXPECT_EQ(ShowMessageKey("Caption", {}, MB_ICONWARNING), 0);
  EXPECT_EQ(ShowMessageKey("Missing", {}, MB_ICONWARNING | MB_OKCANCEL), 0);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(Catalogue, AMissingOrUnreadableFileIsReported) {
  EXPECT_EQ(ShowMessageKey("NoFile", {"x"}, MB_ICONWARNING | MB_OKCANCEL), 0);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Chyba");
  // The message that could not be shown is named, with its arguments.
  EXPECT_EQ(boxes_.boxes[0].text, "\"E_Message\" nemohu najít datový soubor: " + MessageFileName +
                                      "\n\nHlášení, které nelze zobrazit: NoFile (x)");
  EXPECT_EQ(boxes_.boxes[0].flags, MB_ICONWARNING | MB_OK);

  EXPECT_EQ(ReadMessageSection("NoFile", MessageFileName, false).text, "");
  EXPECT_EQ(boxes_.boxes.size(), 1u) << "reported only when asked";

  std::filesystem::create_directory(MessageFileName);  // a folder is no catalogue either
  EXPECT_EQ(ShowMessageKey("NoFile", {}, MB_ICONWARNING), 0);
  EXPECT_EQ(boxes_.boxes.size(), 2u);
  std::filesystem::remove(MessageFileName);

  std::filesystem::create_symlink("/proc/self/mem", MessageFileName);  // exists, but cannot be read
  EXPECT_EQ(ShowMessageKey("NoFile", {}, MB_ICONWARNING), 0);
  ASSERT_EQ(boxes_.boxes.size(), 3u);
  EXPECT_EQ(boxes_.boxes[2].text, "\"E_Message\" nemohu přečíst datový soubor: " + MessageFileName +
                                      "\n\nHlášení, které nelze zobrazit: NoFile");
  // Arguments in code page 1250 are shown in the box's UTF-8, several separated by commas.
  std::filesystem::remove(MessageFileName);
  ShowMessageKey("NoCreateDir", {"/tmp/\xE8", "b"}, MB_ICONWARNING);
  ASSERT_EQ(boxes_.boxes.size(), 4u);
  EXPECT_TRUE(boxes_.boxes[3].text.ends_with("NoCreateDir (/tmp/č, b)")) << boxes_.boxes[3].text;
}

TEST_F(Catalogue, AnyBytesReadWithoutHarm) {
  std::mt19937 rng(3);
  const std::string alphabet = "[]~\x87%$1 \r\nAbc";
  for (int round = 0; round < 500; ++round) {
    std::string bytes;
    const size_t len = rng() % 300;
    for (size_t k = 0; k < len; ++k) bytes += (rng() % 4 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    dir_.Write("message.src", bytes);
    for (const char* key : {"A", "", "ABC", "\x87"}) {
      Read(key);
      ShowMessageKey(key, {"$$", "%1", ""}, MB_ICONWARNING);
    }
  }
  for (const auto& box : boxes_.boxes) EXPECT_FALSE(box.text.empty());
}

}  // namespace
