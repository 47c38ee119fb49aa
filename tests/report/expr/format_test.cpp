/*
 * Checks the report value formatters against a Czech and a US English locale: picture patterns
 * through formatFloat, printf-style patterns through formatValues, plain conversion through
 * defaultText, field display formats through formatDisplay, and date conversion through
 * toDateTimeMs and formatDateTime. Each parameterized suite holds one expected text per locale and
 * runs every case against both, so a case also shows which parts of the output follow the locale.
 * The helpers below build typed Value objects and the two locales that all tests share.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "report/expr/format.h"
#include "util/datetime.h"

namespace ventor::report {
namespace {

// Built once on first call as a function-local static and then shared by every test, so no test
// may depend on changing it.
const Locale& Cz() {
  static const Locale loc = Locale::fromSettings(util::CzechFormats());
  return loc;
}
const Locale& En() {
  static const Locale loc = Locale::fromSettings(*util::BuiltinFormats("en_US"));
  return loc;
}

const std::string NB = "\u00A0";  // the Czech thousands separator

// Currency keeps whole ten-thousandths, rounded half away from zero by llround: Cur(1.2345) holds
// 12345 and Cur(0.5) holds 5000.
Value Cur(double v) { return Currency{static_cast<int64_t>(std::llround(v * 10000))}; }
// The case at the end of the picture suite expects 1900-01-01 to print as 2 under "0", so that is
// the day number the formatter must see.
Value Day(int y, int m, int d) { return Date{util::EncodeDate(y, m, d)}; }
// Milliseconds from the same day origin; the cast comes before multiplying by kMsPerDay so the day
// part is computed in 64 bits. 14:05 adds (14*60+5)*60*1000 = 50,700,000 ms.
Value At(int y, int m, int d, int h, int n, int s = 0) {
  return DateTime{static_cast<int64_t>(util::EncodeDate(y, m, d)) * util::kMsPerDay + ((h * 60 + n) * 60 + s) * 1000};
}

// One picture pattern and value with the text expected under each locale.
struct FloatCase {
  std::string pattern;
  Value value;
  std::string cz;
  std::string en;
};

// Found by googletest through argument lookup to name a failing parameter; it prints only the
// pattern and the Czech text.
void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.pattern << " / " << c.cz; }

class FormatFloatTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloatTest, Formats) {
  const FloatCase& c = GetParam();
  EXPECT_EQ(formatFloat(c.pattern, c.value, Cz()), c.cz);
  EXPECT_EQ(formatFloat(c.pattern, c.value, En()), c.en);
}

// Sections split by ';' are positive;negative;zero. The negative section prints without its own
// minus, a value that rounds to zero under the first section picks the zero section (0.001 gives
// "nula"), and an empty negative section falls back to the first one with a minus. Quoted text is
// copied as it is, and only the decimal and grouping signs change between locales.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatFloatTest,
    ::testing::Values(
        FloatCase{"#,##0.00", 1234.5, "1" + NB + "234,50", "1,234.50"},
        FloatCase{"#,##0.00", -1234.5, "-1" + NB + "234,50", "-1,234.50"},
        FloatCase{"#,##0", int64_t{1234567}, "1" + NB + "234" + NB + "567", "1,234,567"},
        FloatCase{"#,##0", Cur(12345678.9), "12" + NB + "345" + NB + "679", "12,345,679"},
        FloatCase{"0.00", 2.675, "2,68", "2.68"},  // rounded as written, half away from zero
        FloatCase{"0.00", 1.005, "1,01", "1.01"},
        FloatCase{"0", 2.5, "3", "3"},
        FloatCase{"0", -0.5, "-1", "-1"},
        FloatCase{"0.00", -0.001, "0,00", "0.00"},  // no "-0,00"
        FloatCase{"0.0000", Cur(1.2345), "1,2345", "1.2345"},
        FloatCase{"#.##", 0.5, ",5", ".5"},
        FloatCase{"#.##", int64_t{1}, "1", "1"},
        FloatCase{"0.##", 1.5, "1,5", "1.5"},
        FloatCase{"000", int64_t{7}, "007", "007"},
        FloatCase{"#000", int64_t{7}, "007", "007"},
        FloatCase{"#", int64_t{0}, "", ""},
        FloatCase{"00", int64_t{12345}, "12345", "12345"},  // digits beyond the placeholders
        FloatCase{"0.00;(0.00);'nula'", -5.0, "(5,00)", "(5.00)"},
        FloatCase{"0.00;(0.00);'nula'", 0.001, "nula", "nula"},
        FloatCase{"0.00;;'nula'", -5.0, "-5,00", "-5.00"},
        FloatCase{"0.00E+00", 1234.5, "1,23E+03", "1.23E+03"},
        FloatCase{"0.0E-0", 0.00012, "1,2E-4", "1.2E-4"},
        FloatCase{"0.00E+00", 9.999, "1,00E+01", "1.00E+01"},
        // After the exponent everything is text: placeholders there once read outside the digits.
        FloatCase{"0E+0 #0", int64_t{1234}, "1E+3 #0", "1E+3 #0"},
        FloatCase{"'Kč' #,##0.00", int64_t{1500}, "Kč 1" + NB + "500,00", "Kč 1,500.00"},
        FloatCase{"#,##0.00 \"ks\"", int64_t{3}, "3,00 ks", "3.00 ks"},
        FloatCase{"", 1.5, "1,5", "1.5"},
        FloatCase{"0.00", 1e20, "100000000000000000000,00", "100000000000000000000.00"},
        FloatCase{"0", Day(1900, 1, 1), "2", "2"}));                 // dates are day numbers

// Text is parsed with the locale's decimal sign, so "12,5" is a number in Czech but an error in
// English.
TEST(FormatFloat, TextCountsInTheLocalesForm) {
  EXPECT_EQ(formatFloat("0.00", std::string("12,5"), Cz()), "12,50");
  EXPECT_EQ(formatFloat("0.00", std::string("12.5"), En()), "12.50");
  EXPECT_THROW(formatFloat("0.00", std::string("12,5"), En()), FormatError);
}

// Neither text that is no number nor an empty Value falls back to zero; both throw.
TEST(FormatFloat, RejectsWhatIsNoNumber) {
  EXPECT_THROW(formatFloat("0.00", std::string("abc"), Cz()), FormatError);
  EXPECT_THROW(formatFloat("0.00", Value{}, Cz()), FormatError);
}

struct FormatCase {
  std::string pattern;
  std::vector<Value> args;
  std::string cz;
  std::string en;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.pattern << " / " << c.cz; }

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, Formats) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(formatValues(c.pattern, c.args, Cz()), c.cz);
  EXPECT_EQ(formatValues(c.pattern, c.args, En()), c.en);
}

// %n groups thousands and %f does not. %m places the currency the locale's way, after the number
// in Czech and before it in English. A width smaller than the text never cuts it, %.4d pads digits
// after the sign, and %.2s counts characters, not UTF-8 bytes. An index such as %1: moves the
// argument position, so the next bare %s reads index 2 and wraps to "b", while %* takes the width
// from the next argument.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatTest,
    ::testing::Values(
        FormatCase{"%2.2n", {int64_t{1500}}, "1" + NB + "500,00", "1,500.00"},
        FormatCase{"%2.2n", {2.675}, "2,68", "2.68"},
        FormatCase{"%2.2f", {1500.0}, "1500,00", "1500.00"},
        FormatCase{"%2.0n", {Cur(1234567.5)}, "1" + NB + "234" + NB + "568", "1,234,568"},
        FormatCase{"%2.2m", {int64_t{1500}}, "1" + NB + "500,00 Kč", "$1,500.00"},
        FormatCase{"%2.2m", {-1500.0}, "-1" + NB + "500,00 Kč", "-$1,500.00"},
        FormatCase{"%m", {Cur(0.5)}, "0,50 Kč", "$0.50"},
        FormatCase{"%d", {int64_t{42}}, "42", "42"},
        FormatCase{"%5d|", {int64_t{42}}, "   42|", "   42|"},
        FormatCase{"%-5d|", {int64_t{42}}, "42   |", "42   |"},
        FormatCase{"%.4d", {int64_t{-42}}, "-0042", "-0042"},
        FormatCase{"%d", {2.5}, "3", "3"},
        FormatCase{"%g", {0.1}, "0,1", "0.1"},
        FormatCase{"%g", {1e20}, "1E20", "1E20"},
        FormatCase{"%.3g", {1234.5}, "1,23E3", "1.23E3"},
        FormatCase{"%e", {1234.5}, "1,23450000000000E+003", "1.23450000000000E+003"},
        FormatCase{"%.3e", {-0.00012}, "-1,20E-004", "-1.20E-004"},
        FormatCase{"%s-%s", {std::string("a"), int64_t{1}}, "a-1", "a-1"},
        FormatCase{"%.2s|%4s", {std::string("čšř"), std::string("ž")}, "čš|   ž", "čš|   ž"},
        FormatCase{"%x/%.4x/%p", {int64_t{255}, int64_t{255}, int64_t{1}}, "FF/00FF/00000001", "FF/00FF/00000001"},
        FormatCase{"%1:s %0:s %s", {std::string("a"), std::string("b")}, "b a b", "b a b"},
        FormatCase{"%*d|", {int64_t{4}, int64_t{7}}, "   7|", "   7|"},
        FormatCase{"100%%", {}, "100%", "100%"}));

// Missing arguments, unknown conversions, an unfinished specifier and text for %d throw. The
// oversized width shows a width is capped at 1000 characters.
TEST(Format, FaultsInThePattern) {
  EXPECT_THROW(formatValues("%d %d", std::vector<Value>{int64_t{1}}, Cz()), FormatError);
  EXPECT_THROW(formatValues("%q", std::vector<Value>{int64_t{1}}, Cz()), FormatError);
  EXPECT_THROW(formatValues("%5", std::vector<Value>{int64_t{1}}, Cz()), FormatError);
  EXPECT_THROW(formatValues("%d", std::vector<Value>{std::string("x")}, Cz()), FormatError);
  // A width from the text is limited instead of taken at its word.
  EXPECT_EQ(formatValues("%99999999999d", std::vector<Value>{int64_t{1}}, Cz()).size(), 1000u);
}

struct TextCase {
  Value value;
  std::string cz;
  std::string en;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.cz; }

class DefaultTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(DefaultTextTest, Converts) {
  EXPECT_EQ(defaultText(GetParam().value, Cz()), GetParam().cz);
  EXPECT_EQ(defaultText(GetParam().value, En()), GetParam().en);
}

// Doubles get at most 15 significant digits and switch to a bare exponent like 1E20 or 1.5E-7 only
// for large or tiny values. Currency drops trailing zeros, a DateTime at midnight shows only the
// date, and Bytes give empty text.
INSTANTIATE_TEST_SUITE_P(
    Values, DefaultTextTest,
    ::testing::Values(TextCase{Value{}, "", ""}, TextCase{true, "True", "True"}, TextCase{int64_t{-5}, "-5", "-5"},
                      TextCase{0.1, "0,1", "0.1"}, TextCase{1.0 / 3, "0,333333333333333", "0.333333333333333"},
                      TextCase{1e20, "1E20", "1E20"}, TextCase{1.5e-7, "1,5E-7", "1.5E-7"},
                      TextCase{0.0001, "0,0001", "0.0001"},
                      TextCase{123456789012345678.0, "1,23456789012346E17", "1.23456789012346E17"},
                      TextCase{Cur(1500), "1500", "1500"}, TextCase{Cur(-12.5), "-12,5", "-12.5"},
                      TextCase{Cur(0.0001), "0,0001", "0.0001"},
                      TextCase{Day(2024, 3, 15), "15.03.2024", "3/15/2024"},
                      TextCase{At(2024, 3, 15, 14, 5), "15.03.2024 14:05:00", "3/15/2024 2:05:00 PM"},
                      TextCase{At(2024, 3, 15, 0, 0), "15.03.2024", "3/15/2024"},
                      TextCase{Time{(14 * 60 + 5) * 60000}, "14:05:00", "2:05:00 PM"},
                      TextCase{std::string("žluť"), "žluť", "žluť"}, TextCase{Bytes{"\x89PNG"}, "", ""}));

// hideZeros asks formatDisplay to blank numeric zeros.
struct DisplayCase {
  DisplayFormat format;
  Value value;
  bool hideZeros;
  std::string cz;
  std::string en;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.format.formatStr << " / " << c.cz; }

class DisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayTest, Formats) {
  const DisplayCase& c = GetParam();
  EXPECT_EQ(formatDisplay(c.value, c.format, c.hideZeros, Cz()), c.cz);
  EXPECT_EQ(formatDisplay(c.value, c.format, c.hideZeros, En()), c.en);
}

// Empty separators mean the locale's own. The cases show the first overrides only the decimal sign
// and the second only the grouping sign.
DisplayFormat Num(std::string pattern, std::string dec = "", std::string th = "") {
  return {FormatKind::Numeric, std::move(pattern), std::move(dec), std::move(th)};
}
DisplayFormat Dt(std::string pattern) { return {FormatKind::DateTime, std::move(pattern), "", ""}; }
DisplayFormat Bool(std::string pattern) { return {FormatKind::Boolean, std::move(pattern), "", ""}; }

// Text values are never parsed here and come back unchanged even when they look numeric. hideZeros
// blanks a numeric zero of any kind but not the text "0" or 0.5. In a date pattern '/' becomes the
// locale's date separator, so Czech shows dots, and mmmm takes the locale's long month names. A
// Boolean pattern lists the false text, then the true text, and any nonzero number counts as true.
INSTANTIATE_TEST_SUITE_P(
    Formats, DisplayTest,
    ::testing::Values(
        DisplayCase{Num("%2.2n"), Cur(1500), false, "1" + NB + "500,00", "1,500.00"},
        DisplayCase{Num("%2.2m"), Cur(1500), false, "1" + NB + "500,00 Kč", "$1,500.00"},
        DisplayCase{Num("%2.2n", "."), Cur(1500), false, "1" + NB + "500.00", "1,500.00"},
        DisplayCase{Num("%2.2n", ","), Cur(1500), false, "1" + NB + "500,00", "1,500,00"},
        DisplayCase{Num("#,##0.00", "", "'"), 1500.0, false, "1'500,00", "1'500.00"},
        DisplayCase{Num("%2,2m"), Cur(1500), false, "1" + NB + "500,00 Kč", "$1,500,00"},  // inline "#n%2,2m"
        DisplayCase{Num("#000"), int64_t{7}, false, "007", "007"},
        DisplayCase{Num("%2.2f"), std::string("12,5"), false, "12,5", "12,5"},  // texts stay texts
        DisplayCase{Num("%2.2n"), std::string("abc"), false, "abc", "abc"},  // not a number: as it is
        DisplayCase{Num("%2.2n"), Value{}, false, "", ""},
        DisplayCase{Num("%d"), std::string(""), false, "", ""},
        DisplayCase{Num(""), 2.5, false, "2,5", "2.5"},
        DisplayCase{Num("%2.2n"), 0.0, true, "", ""},
        DisplayCase{Num("%2.2n"), Cur(0), true, "", ""},
        DisplayCase{DisplayFormat{}, int64_t{0}, true, "", ""},
        DisplayCase{DisplayFormat{}, std::string("0"), true, "0", "0"},
        DisplayCase{DisplayFormat{}, 0.5, true, "0,5", "0.5"},
        DisplayCase{Dt("dd.mm.yyyy"), Day(2024, 3, 15), false, "15.03.2024", "15.03.2024"},
        DisplayCase{Dt("yyyy-mm-dd"), At(2024, 3, 5, 10, 0), false, "2024-03-05", "2024-03-05"},
        DisplayCase{Dt("hh:mm"), Time{(14 * 60 + 5) * 60000}, false, "14:05", "14:05"},
        DisplayCase{Dt("d. mmmm yyyy"), Day(2024, 3, 15), false, "15. březen 2024", "15. March 2024"},
        DisplayCase{Dt("dd/mm/yyyy"), Day(2024, 3, 15), false, "15.03.2024", "15/03/2024"},
        DisplayCase{Dt("dd.mm.yyyy"), std::string("x"), false, "x", "x"},
        DisplayCase{Dt("dd/mm/yyyy"), std::string("15.03.2024"), false, "15.03.2024", "15.03.2024"},
        DisplayCase{Bool("Ne,Ano"), true, false, "Ano", "Ano"},
        DisplayCase{Bool("Ne,Ano"), false, false, "Ne", "Ne"},
        DisplayCase{Bool("0,1"), int64_t{5}, false, "1", "1"},
        DisplayCase{Bool("Ne,Ano"), std::string("maybe"), false, "maybe", "maybe"}));

// A lone "%w.pn" or "%w.pf" is formatted straight from the value's digits; the same pattern
// inside a longer one goes through the general formatter. Both must give the same text for
// every kind of number: rounding halves away from zero, carries into a new digit, negative
// values that round to zero, grouping, padding, the largest and the smallest values.
TEST(DisplayNumbers, ALonePatternFormatsAsInsideALongerOne) {
  // Fixed values cover halves, carries into a new digit such as 9.995 to 10.00, negatives that
  // round to zero, both zeros, and the int64 and Currency extremes.
  std::vector<Value> values = {0.0, -0.0, 0.005, -0.005, 0.0049999, 0.995, 9.995, -9.995, 999.995, 1234567.891,
                               -1234567.891, 1e-7, -1e-7, 1e15, 1.5e300, -2.5e-300, 0.125, 2.675, 1.005, 123456789012.5,
                               int64_t{0}, int64_t{-7}, int64_t{999}, int64_t{1000}, int64_t{-1234567},
                               std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(),
                               Currency{0}, Currency{5}, Currency{-5}, Currency{49}, Currency{50}, Currency{-50},
                               Currency{99995000}, Currency{-12345678}, Currency{std::numeric_limits<int64_t>::min()},
                               Currency{std::numeric_limits<int64_t>::max()}};
  // A fixed seed keeps the 300 random pairs the same each run. Doubles span scales 10^-6 to 10^9
  // and are divided by 997 to leave long fractions; currencies stay within ±1,000,000,000
  // ten-thousandths.
  std::mt19937_64 rng(20);
  for (int i = 0; i < 300; ++i) {
    const double scale = std::pow(10.0, static_cast<int>(rng() % 16) - 6);
    values.emplace_back((static_cast<double>(rng() % 2000001) - 1000000.0) * scale / 997.0);
    values.emplace_back(Currency{static_cast<int64_t>(rng() % 2000000001) - 1000000000});
  }
  // Appending "|" makes the pattern longer than a lone specifier, so the right side always goes
  // through the general formatter.
  for (const char* pattern : {"%2.2n", "%.0n", "%.2f", "%10.3f", "%1.4n", "%.9f", "%20.1n", "%0.5N"}) {
    for (const Locale* loc : {&Cz(), &En()}) {
      for (const Value& v : values) {
        const std::string alone = formatDisplay(v, Num(pattern), false, *loc);
        EXPECT_EQ(alone + "|", formatDisplay(v, Num(std::string(pattern) + "|"), false, *loc))
            << pattern << " " << defaultText(v, En());
      }
    }
  }
  // Exact anchors: 999.995 carries into a new thousands group, -0.004 prints with no minus, and
  // Currency{-12345678} is -1234.5678, rounded to nine characters and padded to width 10 with one
  // leading space.
  EXPECT_EQ(formatDisplay(999.995, Num("%2.2n"), false, Cz()), "1" + NB + "000,00");
  EXPECT_EQ(formatDisplay(-0.004, Num("%.2f"), false, Cz()), "0,00");
  EXPECT_EQ(formatDisplay(Currency{-12345678}, Num("%10.2n"), false, En()), " -1,234.57");
}

// The locale copies its separators, currency and month names from the settings; longMonthNames is
// zero-based, so index 2 is March. floatToStr never groups.
TEST(Locale, FollowsTheProcessFormats) {
  const Locale cz = Locale::fromSettings(util::CzechFormats());
  EXPECT_EQ(cz.thousandSeparator, NB);
  EXPECT_EQ(cz.currencyString, "Kč");
  EXPECT_EQ(cz.dates.longMonthNames[2], "březen");
  EXPECT_EQ(floatToStr(1234.5, cz), "1234,5");
  auto ms = toDateTimeMs(std::string("15.03.2024 14:05"), cz);
  ASSERT_TRUE(ms);
  EXPECT_EQ(*ms, std::get<DateTime>(At(2024, 3, 15, 14, 5)).ms);
}

TEST(Dates, NumbersBeyondAnyCalendarAreNoDates) {
  // Days times milliseconds would overflow: such numbers are no dates, in every numeric kind.
  const Locale cz = Locale::fromSettings(util::CzechFormats());
  // Integers count as days, and Currency{453665000} is 45366.5 days, so it adds half a day of
  // milliseconds.
  EXPECT_EQ(toDateTimeMs(int64_t{45366}, cz), int64_t{45366} * util::kMsPerDay);
  EXPECT_EQ(toDateTimeMs(Currency{453665000}, cz), int64_t{45366} * util::kMsPerDay + util::kMsPerDay / 2);
  // Each of these is rejected rather than wrapped; 3000001 days is already past the accepted
  // range.
  for (const Value& v : {Value{INT64_MIN}, Value{INT64_MAX}, Value{int64_t{3000001}}, Value{Currency{INT64_MIN}},
                         Value{Currency{INT64_MAX}}, Value{1e300}})
    EXPECT_FALSE(toDateTimeMs(v, cz)) << defaultText(v, cz);
  // formatDateTime also yields nothing for such a value instead of formatting a wrapped time.
  EXPECT_FALSE(formatDateTime("dd.mm.yyyy", Value{INT64_MIN}, cz));
}

}  // namespace
}  // namespace ventor::report
