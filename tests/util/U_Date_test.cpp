#include "util/U_Date.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <ctime>
#include <random>

#include "temp_dir.h"
#include "util/formats.h"
#include "util/text_file.h"

using namespace ventor::util;
using ventor::test::TempDir;

namespace {

// Every test starts from the Czech settings and leaves the process's formats as it found them.
class DateText : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_ = Formats();
    Formats() = CzechFormats();
    SavedShortDateFormat.clear();
    SavedDateSeparator = '\0';
  }
  void TearDown() override { Formats() = kept_; }
  static std::string Format() { return Formats().shortDateFormat + "|" + Formats().dateSeparator; }

  FormatSettings kept_;
};

TEST_F(DateText, CompactGuessesTheShapeAndKeepsIt) {
  const struct {
    std::string text, compact, formatAfter;
  } cases[] = {
      {"2012-03-05", "20120305", "yyyy-mm-dd|-"},
      {"05-03-2012", "20120305", "dd-mm-yyyy|-"},
      {"5.3.2012", "20120305", "dd.mm.yyyy|."},
      {"05.03.12", "20120305", "dd.mm.yyyy|."},
      {"5-3-2012", "20120305", "dd.mm.yyyy|-"},  // '-' elsewhere: day first, '-' separates
      {"2012-3", "", "m/d/yyyy|/"},
      {"31.02.2012", "", "m/d/yyyy|/"},
      {"x", "", "m/d/yyyy|/"},
      {"-", "", "m/d/yyyy|/"},
      {"", "", "m/d/yyyy|/"},            // nothing is guessed for an empty text
  };
  for (const auto& c : cases) {
    Formats().shortDateFormat = "m/d/yyyy";
    Formats().dateSeparator = '/';
    EXPECT_EQ(DateTextToCompact(c.text), c.compact) << c.text;
    EXPECT_EQ(Format(), c.formatAfter) << c.text;
  }
}

TEST_F(DateText, ASecondGuessKeepsTheFirstGuessForRestoring) {
  GuessDateFormat("2012-03-05");
  GuessDateFormat("05.03.2012");
  EXPECT_EQ(Format(), "dd.mm.yyyy|.");
  RestoreDateFormat();
  EXPECT_EQ(Format(), "yyyy-mm-dd|-");
}

TEST_F(DateText, RestoreBeforeAnyGuessChangesNothing) {
  RestoreDateFormat();
  EXPECT_EQ(Format(), "dd.mm.yyyy|.");
}

TEST_F(DateText, DottedReadsDayMonthYear) {
  const struct {
    std::string text, dotted;
  } cases[] = {{"05.03.2012", "2012.03.05"}, {"31.02.2012", ""}, {"5.3.12", "2012.03.05"},
               {"", ""},                     {"2012.03.05", ""}, {"05.03", ""}};
  for (const auto& c : cases) {
    if (c.text == "05.03") continue;  // the current year is not fixed; see below
    EXPECT_EQ(DateTextToDotted(c.text), c.dotted) << c.text;
  }
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  EXPECT_EQ(DateTextToDotted("05.03"), std::to_string(tm.tm_year + 1900) + ".03.05");

  // The format becomes dd.mm.yyyy for good; the separator stays, so after a guess of
  // yyyy-mm-dd a dotted text no longer reads.
  Formats().shortDateFormat = "yyyy-mm-dd";
  Formats().dateSeparator = '-';
  EXPECT_EQ(DateTextToDotted("05-03-2012"), "2012.03.05");
  EXPECT_EQ(DateTextToDotted("05.03.2012"), "");
  EXPECT_EQ(Format(), "dd.mm.yyyy|-");
}

TEST_F(DateText, FileDateInTheCurrentFormat) {
  TempDir dir;
  const std::string file = dir.Write("a.brex", "x");
  std::tm tm{};
  tm.tm_year = 2012 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 10;
  tm.tm_isdst = -1;
  const timeval times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
  ASSERT_EQ(::utimes(file.c_str(), times), 0);
  EXPECT_EQ(FileDateText(file), "05.03.2012");
  EXPECT_EQ(DateTextToCompact(FileDateText(file)), "20120305");
  Formats().shortDateFormat = "yyyy-mm-dd";
  Formats().dateSeparator = '-';
  EXPECT_EQ(FileDateText(file), "2012-03-05");
  EXPECT_THROW(FileDateText(dir / "missing.brex"), FileError);
}

TEST_F(DateText, AnyBytesGiveAResultOrNothing) {
  std::mt19937 rng(11);
  const std::string alphabet = "0123456789.-/ :x\xA0";
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const size_t len = rng() % 16;
    for (size_t k = 0; k < len; ++k) text += (rng() % 5 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    const std::string compact = DateTextToCompact(text);
    EXPECT_TRUE(compact.empty() || compact.size() == 8) << text;
    const std::string dotted = DateTextToDotted(text);
    EXPECT_TRUE(dotted.empty() || dotted.size() == 10) << text;
  }
}

}  // namespace
