// Turning values into report text: the default conversions, the platform's FormatFloat,
// Format and FormatDateTime patterns, and a memo's DisplayFormat.
//
// Everything follows a Locale: number and date formats (util/formats.h) in the engine's
// UTF-8, which the host chooses (the fill takes them in its options), so Czech settings give "1 500,00" (no-break space between the
// thousands), "15.03.2024" and "1 500,00 Kč". Numbers are rounded on their shortest
// decimal form, half away from zero, so 2.675 with two decimals gives 2.68 as a person
// expects; Currency values are exact.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "report/data/dataset.h"
#include "report/model/template.h"
#include "util/formats.h"

namespace ventor::report {

struct Locale {
  std::string decimalSeparator = ",";
  std::string thousandSeparator = "\u00A0";
  std::string currencyString = "Kč";
  int currencyFormat = 3;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  int negCurrFormat = 8;   // Delphi's NegCurrFormat 0..15
  int currencyDecimals = 2;
  // Date and time patterns and names, the names in UTF-8; for util::FormatDateTime and the
  // parsing functions of util/datetime.h.
  util::FormatSettings dates;

  // The UTF-8 form of the given settings.
  static Locale fromSettings(const util::FormatSettings& fs);
};

// The platform's conversions of a value to text: integers as digits; floating-point numbers
// with up to 15 significant digits (scientific beyond); Currency with up to four decimals;
// dates in the short date format, date-times with the time unless it is midnight, times in
// the long time format; booleans "True"/"False"; null and binary data as "".
std::string defaultText(const Value& v, const Locale& loc);
// FloatToStr: 15 significant digits, the locale's decimal separator.
std::string floatToStr(double v, const Locale& loc);

// formatFloat(pattern, number): 0 # . , E+00 E-00 'literal' "literal" and sections
// positive;negative;zero. An empty pattern gives FloatToStr. Currency and integers are
// formatted exactly. Throws FormatError (declared below) for a value that is no number.
std::string formatFloat(std::string_view pattern, const Value& number, const Locale& loc);

// formatValues(pattern, args): %[index:][-][width][.precision]type with the types d u e f g n m p
// s x and %%. Throws FormatError on a pattern that does not fit its arguments.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
std::string formatValues(std::string_view pattern, std::span<const Value> args, const Locale& loc);

// formatDateTime(pattern, value) for a date, time or date-time value (numbers count days).
// Nullopt when the value is not a date.
std::optional<std::string> formatDateTime(std::string_view pattern, const Value& v, const Locale& loc);

// A value in the milliseconds-since-1899-12-30 form of util/datetime.h: dates, times and
// date-times, numbers (days), texts in the locale's date-time form. Nullopt otherwise.
std::optional<int64_t> toDateTimeMs(const Value& v, const Locale& loc);

// The text of one expression result under a memo's display format. `hideZeros` prints a
// numeric zero as nothing. A numeric or date format applied to something that is not a
// number or date (texts included, even when they spell one), or a pattern that cannot be
// applied, prints the value's default text.
std::string formatDisplay(const Value& v, const DisplayFormat& format, bool hideZeros, const Locale& loc);

}  // namespace ventor::report
