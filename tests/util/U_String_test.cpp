#include "util/U_String.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include "replace_rule.h"
#include "util/cp1250.h"
#include "util/text_file.h"

using namespace ventor::util;

namespace {

struct ExtractCase {
  std::string text;
  char open, close;
  int del, copy;
  std::string found, rest;
};

TEST(ExtractBetween, CombinationsOfModes) {
  const ExtractCase cases[] = {
      {"name[abc]rest", '[', ']', 0, 0, "abc", "namerest"},
      {"name[abc]rest", '[', ']', 0, 1, "[abc]", "namerest"},
      {"name[abc]rest", '[', ']', 0, 2, "abc", "namerest"},
      {"name[abc]rest", '[', ']', 1, 0, "abc", "name[rest"},
      {"name[abc]rest", '[', ']', 10, 0, "abc", "name]rest"},
      {"name[abc]rest", '[', ']', 11, 0, "abc", "name[]rest"},
      {"name[abc]rest", '[', ']', 255, 0, "abc", "name[abc]rest"},
      {"name[abc]rest", '[', ']', 0, 10, "abc]", "namerest"},
      {"name[abc]rest", '[', ']', 0, 255, "name[abc]rest", "namerest"},
      {"name[abc]rest", '[', ']', 7, 0, "abc", "namerest"},  // unknown delete mode acts as 0
      {"x]y[z]", '[', ']', 0, 0, "", "x]y[z]"},              // close before open
      {"ab|cd", '|', '|', 1, 0, "cd", "ab|"},                // piece runs to the end
      {"|a|b|c|", '|', '|', 1, 0, "a", "|b|c|"},
      {"[]", '[', ']', 0, 0, "", ""},
      {"[]", '[', ']', 11, 0, "", "[]"},
      {"no brackets", '[', ']', 0, 0, "", "no brackets"},
      {"open[only", '[', ']', 0, 0, "", "open[only"},
      {"", '[', ']', 0, 0, "", ""},
      {"a|", '|', '|', 0, 0, "", "a"},
      {"[x]", '[', ']', 0, 2, "x", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    std::string found = ExtractBetween(text, c.open, c.close, static_cast<uint8_t>(c.del), static_cast<uint8_t>(c.copy));
    EXPECT_EQ(found, c.found) << c.text << " " << c.del << "/" << c.copy;
    EXPECT_EQ(text, c.rest) << c.text << " " << c.del << "/" << c.copy;
  }
}

TEST(CutToken, SplitsAtFirstSeparator) {
  std::string t = "a\x87" "b\x87" "c";
  EXPECT_EQ(CutToken(t, "\x87"), "a");
  EXPECT_EQ(t, "b\x87" "c");
  t = "abc";
  EXPECT_EQ(CutToken(t, "\x87"), "abc");
  EXPECT_EQ(t, "");
  t = "a,b";
  EXPECT_EQ(CutToken(t, ""), "a,b");
  EXPECT_EQ(t, "");
  t = "key::value::x";
  EXPECT_EQ(CutToken(t, "::"), "key");
  EXPECT_EQ(t, "value::x");
}

TEST(ReplaceAll, StopsInsideInsertedText) {
  struct Case { std::string text, from, to, expected; bool ignoreCase; } cases[] = {
      {"a.brex.brex", ".brex", ".pdf", "a.pdf.pdf", false},
      {"abcb", "b", "bb", "abbcb", false},
      {"a.b.c", ".", "-", "a-b-c", false},       // one character by one: all at once
      {"aaa", "a", "a", "aaa", false},
      {"abc", "", "x", "abc", false},
      {"B.BREX", ".brex", ".pdf", "B.BREX", false},
      {"Ventor.EXE", ".exe", "", "Ventor", true},
      {"Ventor.exe.exe", ".EXE", "", "Ventor", true},
      {"%1 a %1", "%1", "x%1", "x%1 a %1", false},
  };
  for (auto& c : cases) {
    std::string t = c.text;
    if (c.ignoreCase) ReplaceAllText(t, c.from, c.to);
    else ReplaceAll(t, c.from, c.to);
    EXPECT_EQ(t, c.expected) << c.text;
  }
}

// Every word of the alphabet up to maxLength letters.
std::vector<std::string> Words(const std::string& alphabet, size_t minLength, size_t maxLength) {
  std::vector<std::string> out, layer = {""};
  for (size_t len = 0; len <= maxLength; ++len) {
    if (len >= minLength) out.insert(out.end(), layer.begin(), layer.end());
    std::vector<std::string> next;
    for (const auto& w : layer)
      for (char c : alphabet) next.push_back(w + c);
    layer = std::move(next);
  }
  return out;
}

TEST(ReplaceAll, AgreesWithTheRuleOnEveryShortText) {
  const auto texts = Words("abB", 0, 5), froms = Words("ab", 1, 3), tos = Words("abB", 0, 3);
  for (bool ignoreCase : {false, true})
    for (const auto& text : texts)
      for (const auto& from : froms)
        for (const auto& to : tos) {
          std::string t = text;
          if (ignoreCase) ReplaceAllText(t, from, to);
          else ReplaceAll(t, from, to);
          ASSERT_EQ(t, ventor::test::ReplaceByRule(text, from, to, ignoreCase))
              << "'" << text << "' '" << from << "' -> '" << to << "' ignoreCase=" << ignoreCase;
        }
}

TEST(Conversions, TextToIntAndBool) {
  struct Case { const char* text; int32_t value; } ints[] = {
      {"12 345", 12345}, {"12a", 0}, {"$1F", 31}, {"0x1f", 31}, {"X10", 16}, {"-5", -5}, {"+7", 7},
      {"", 0}, {"-", 0}, {"$", 0}, {"2147483647", 2147483647}, {"2147483648", 0},
      {"-2147483648", INT32_MIN}, {"\xA0" "42", 42}, {"1.5", 0}, {"-$1", 0},
  };
  for (auto& c : ints) EXPECT_EQ(TextToInt(c.text), c.value) << c.text;
  for (const char* t : {"true", "-1", "T", "t", "1x"}) EXPECT_TRUE(TextToBool(t)) << t;
  for (const char* t : {"0", "F", "", "ano", " t"}) EXPECT_FALSE(TextToBool(t)) << t;
}

TEST(Conversions, SmallHelpers) {
  EXPECT_EQ(PadLeft("7", 3, '0'), "007");
  EXPECT_EQ(PadLeft("1234", 3, '0'), "1234");
  EXPECT_EQ(RemoveSpaces(" 1\xA0" "2 3 "), "123");
  std::string z("ab\0cd", 5);
  TrimAtNull(z);
  EXPECT_EQ(z, "ab");
  EXPECT_EQ(FileNameNoExt("C:\\dir\\a.b.brex"), "a.b");
  EXPECT_EQ(FileNameNoExt("C:\\dir\\noext"), "noext");
  EXPECT_EQ(FileNameNoExt("/home/x/faktura.brex"), "faktura");
  EXPECT_EQ(FileNameNoExt("C:name.txt"), "name");
}

TEST(DigitCode, KnownValues) {
  EXPECT_EQ(DigitCode(3, "abc"), "00015033291358838912");
  EXPECT_EQ(DigitCode(3, ""), DigitCode(3, "anonym"));
  EXPECT_EQ(DigitCode(3, "ABCD1234").size(), 20u);
  // Only the first 20 digits count, so texts that differ late share a code.
  EXPECT_EQ(DigitCode(3, "ABCD1234"), DigitCode(3, "ABCD1235"));
  EXPECT_NE(DigitCode(3, "12"), DigitCode(3, "13"));
}

TEST(CaseFolding, Cp1250Letters) {
  // "žluťoučký kůň" in code page 1250
  EXPECT_EQ(UpperCaseCp1250("\x9El\x75\x9Do\x75\xE8k\xFD k\xF9\xF2"), "\x8EL\x55\x8DO\x55\xC8K\xDD K\xD9\xD2");
  EXPECT_EQ(LowerCaseCp1250("\xC8\xC1P"), "\xE8\xE1p");
  EXPECT_EQ(UpperCaseCp1250("\xF7"), "\xF7");  // the division sign has no case
  EXPECT_TRUE(SameTextCp1250("hlavi\xE8ka", "HLAVI\xC8KA"));
  EXPECT_FALSE(SameTextCp1250("abc", "abd"));
}

// Every letter pair of code page 1250, written as the letters themselves: a pair lost from
// the case table (one Czech letter that no longer folds) fails here by name.
TEST(CaseFolding, EveryPairOfCodePage1250) {
  static const char* const kPairs[] = {
      "aA", "bB", "cC", "dD", "eE", "fF", "gG", "hH", "iI", "jJ", "kK", "lL", "mM", "nN", "oO", "pP", "qQ", "rR",
      "sS", "tT", "uU", "vV", "wW", "xX", "yY", "zZ", "šŠ", "śŚ", "ťŤ", "žŽ", "źŹ", "łŁ", "ąĄ", "şŞ", "ľĽ",
      "żŻ", "ŕŔ", "áÁ", "âÂ", "ăĂ", "äÄ", "ĺĹ", "ćĆ", "çÇ", "čČ", "éÉ", "ęĘ", "ëË", "ěĚ", "íÍ", "îÎ", "ďĎ",
      "đĐ", "ńŃ", "ňŇ", "óÓ", "ôÔ", "őŐ", "öÖ", "řŘ", "ůŮ", "úÚ", "űŰ", "üÜ", "ýÝ", "ţŢ"};
  std::array<bool, 256> paired{};
  for (const char* pair : kPairs) {
    const std::string both = Utf8ToCp1250(pair);
    ASSERT_EQ(both.size(), 2u) << pair;
    SCOPED_TRACE(pair);
    EXPECT_EQ(UpperCaseCp1250(both.substr(0, 1)), both.substr(1, 1));
    EXPECT_EQ(LowerCaseCp1250(both.substr(1, 1)), both.substr(0, 1));
    EXPECT_EQ(UpperCaseCp1250(both.substr(1, 1)), both.substr(1, 1));
    EXPECT_EQ(LowerCaseCp1250(both.substr(0, 1)), both.substr(0, 1));
    EXPECT_TRUE(SameTextCp1250(both.substr(0, 1), both.substr(1, 1)));
    paired[static_cast<uint8_t>(both[0])] = paired[static_cast<uint8_t>(both[1])] = true;
  }
  // Every other byte has no case: ß, the signs, digits and the rest stay as they are.
  for (int b = 0; b < 256; ++b) {
    if (paired[static_cast<size_t>(b)]) continue;
    const std::string c(1, static_cast<char>(b));
    EXPECT_EQ(UpperCaseCp1250(c), c) << "byte " << b;
    EXPECT_EQ(LowerCaseCp1250(c), c) << "byte " << b;
  }
}

class KeyValueFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("ventor_kv_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    file = (dir / "settings").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Write(const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
  std::filesystem::path dir;
  std::string file;
};

TEST_F(KeyValueFile, ReadsFirstMatchingEntry) {
  Write(";FormLeft=1\r\nx\r\nFormLeft= 120\nformleft=5\rFormLeft = 9\r\nEq=a=b\r\n");
  EXPECT_EQ(ReadKeyValue("FORMLEFT", file), " 120");
  EXPECT_EQ(ReadKeyValue("FormLeft ", file), " 9");
  EXPECT_EQ(ReadKeyValue("Eq", file), "a=b");
  EXPECT_EQ(ReadKeyValue("", file), "");
  EXPECT_EQ(ReadKeyValue("Missing", file), "");
  EXPECT_EQ(ReadKeyValue("FormLeft", file + ".none"), "");
}

TEST_F(KeyValueFile, WriteReplacesKeepsAndAppends) {
  Write(";comment\r\nLeft=10\r\nx\r\n");
  EXPECT_TRUE(WriteKeyValues({"LEFT"}, {"20"}, file));
  EXPECT_EQ(ReadFileBytes(file), ";comment\r\nLEFT=20\r\nx\r\n");
  EXPECT_TRUE(WriteKeyValues({"Top", ""}, {"5", ""}, file));
  EXPECT_EQ(ReadFileBytes(file), ";comment\r\nLEFT=20\r\nx\r\nTop=5\r\n\r\n");
  EXPECT_FALSE(WriteKeyValues({}, {}, file));
  // No temporary file is left beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(KeyValueFile, WriteCreatesAndFailsLoudly) {
  const std::string fresh = (dir / "new.Program").string();
  EXPECT_TRUE(WriteKeyValues({""}, {}, fresh));
  EXPECT_EQ(ReadFileBytes(fresh), "\r\n");
  EXPECT_THROW(WriteKeyValues({"a"}, {"b"}, (dir / "missing" / "f").string()), FileError);
}

TEST_F(KeyValueFile, AStaleTemporaryOfAKilledWriterIsNoObstacle) {
  // A writer killed between writing its temporary file and the rename leaves it behind.
  Write("Left=10\r\n");
  const std::string stale = file + ".tmp0123456789ab";
  std::ofstream(stale, std::ios::binary) << "Left=half a fi";
  std::filesystem::create_directory(file + ".tmp0000000000ff");  // even a folder of that shape
  EXPECT_EQ(ReadKeyValue("Left", file), "10");
  EXPECT_TRUE(WriteKeyValues({"Left"}, {"20"}, file));
  EXPECT_EQ(ReadFileBytes(file), "Left=20\r\n");
  EXPECT_EQ(ReadFileBytes(stale), "Left=half a fi");
}

TEST_F(KeyValueFile, RefusesLineBreaksThatWouldForgeEntries) {
  // "Path" holding "x\r\nLeft=0" would come back as two lines, the second one an entry of
  // Left; nothing of such a call is written.
  Write("Left=10\r\n");
  for (auto [key, value] : {std::pair{"Path", "x\r\nLeft=0"}, {"Path", "x\nLeft=0"}, {"Path\rLeft", "0"}}) {
    EXPECT_THROW(WriteKeyValues({"Top", key}, {"5", value}, file), FileError) << key;
    EXPECT_EQ(ReadFileBytes(file), "Left=10\r\n");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

}  // namespace
