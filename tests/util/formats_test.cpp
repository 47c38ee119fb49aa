#include "util/formats.h"

#include <gtest/gtest.h>

#include "util/cp1250.h"

using namespace ventor::util;

TEST(ParseNumbers, FollowTheDecimalSeparator) {
  FormatSettings cz = CzechFormats();
  FormatSettings en = *BuiltinFormats("en_US");
  EXPECT_DOUBLE_EQ(*ParseFloat("12,50", cz), 12.5);
  EXPECT_FALSE(ParseFloat("12.50", cz));
  EXPECT_DOUBLE_EQ(*ParseFloat("12.50", en), 12.5);
  EXPECT_FALSE(ParseFloat("12,50", en));
  EXPECT_DOUBLE_EQ(*ParseFloat(" -1,5E3 ", cz), -1500);
  EXPECT_DOUBLE_EQ(*ParseFloat(",5", cz), 0.5);
  for (const char* bad : {"", " ", "1 500,00", "1e", "abc", "1,2,3", "-", "1e999"})
    EXPECT_FALSE(ParseFloat(bad, cz)) << bad;
}

TEST(ParseNumbers, CurrencyIsExact) {
  FormatSettings cz = CzechFormats();
  struct Case { const char* text; int64_t scaled; } cases[] = {
      {"1500,00", 15000000}, {"350,50", 3505000}, {"0,00005", 0}, {"0,00015", 2}, {"0,000151", 2},
      {"-12,3456", -123456}, {"922337203685477,5807", INT64_MAX}, {"1,5E2", 1500000}, {"0", 0},
      // Around the plain amounts read digit by digit: at most 14 whole digits and 4 decimals.
      {"99999999999999,9999", 999999999999999999}, {"-99999999999999,9999", -999999999999999999},
      {"123456789012345", 1234567890123450000}, {"000000000000000012,5", 125000}, {",5", 5000},
      {"7,", 70000}, {"-0,0001", -1}, {" 42,1 ", 421000},
  };
  for (auto& c : cases) EXPECT_EQ(ParseCurrency(c.text, cz), c.scaled) << c.text;
  EXPECT_FALSE(ParseCurrency("922337203685477,5808", cz));
  EXPECT_FALSE(ParseCurrency("1e30", cz));
  EXPECT_FALSE(ParseCurrency("12.5", cz));
}

TEST(Cp1250, RoundTripsCzechAndReplacesTheRest) {
  const std::string utf8 = "Příliš žluťoučký kůň úpěl ďábelské ódy – €";
  const std::string cp = Utf8ToCp1250(utf8);
  EXPECT_EQ(cp.size(), 42u);
  EXPECT_EQ(Cp1250ToUtf8(cp), utf8);
  EXPECT_EQ(Utf8ToCp1250("a中b"), "a?b");
  EXPECT_EQ(Utf8ToCp1250("a\xC3" "b"), "a?b");  // a broken sequence loses only its lead byte
  EXPECT_EQ(Cp1250ToUtf8("\x98"), "\xEF\xBF\xBD");  // 0x98 is unassigned
}
