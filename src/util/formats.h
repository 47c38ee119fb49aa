// The process-wide number and date formats: two sets, for two purposes.
//
// Formats() are the display formats: the default display of numbers and dates in reports and
// windows follows them. They start out as the user's locale (see platform/locale.h), and the
// date guessing of U_Date may change them for the whole process.
//
// PackageFormats() are the formats in which the source programs write the values of a
// package's data area (decimal comma, dd.mm.yyyy, hh:nn:ss): Czech, whatever the desk's
// locale, unless a setting names those of another locale (package/load_settings.h). Reading
// a package never depends on the display formats.
//
// Texts here are code page 1250 bytes, like every text of the text layer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ventor::util {

struct FormatSettings {
  char decimalSeparator = ',';
  char thousandSeparator = '\xA0';        // no-break space in code page 1250
  std::string shortDateFormat = "dd.mm.yyyy";  // d, m and y letters; '/' stands for the separator
  char dateSeparator = '.';
  std::string longTimeFormat = "hh:nn:ss";     // h, n (minutes) and s letters; ':' is the separator
  std::string shortTimeFormat = "hh:nn";
  char timeSeparator = ':';
  std::string currencyString = "K\xE8";  // "Kč"
  int currencyDecimals = 2;
  // Delphi's CurrencyFormat: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
  int currencyFormat = 3;
  // Delphi's NegCurrFormat: 5 "-1 $" and 8 "-1 $" are the Czech forms.
  int negCurrFormat = 8;
  std::string longDateFormat = "d. mmmm yyyy";
  std::string timeAMString = "dop.";
  std::string timePMString = "odp.";
  // Names for date-time patterns; index 0 is January, and Sunday for the days.
  std::array<std::string, 12> shortMonthNames;
  std::array<std::string, 12> longMonthNames;
  std::array<std::string, 7> shortDayNames;
  std::array<std::string, 7> longDayNames;
};

// The process-wide instances. Not synchronised: set them before work starts on other threads.
FormatSettings& Formats();
FormatSettings& PackageFormats();

// Czech settings, the fallback for the C/POSIX locale.
FormatSettings CzechFormats();
// Settings for a locale name such as "cs_CZ", "sk_SK", "en_US" or "de_DE"; unknown names give
// nullopt. Used where no Qt locale database is at hand; platform/locale.h has the full form.
std::optional<FormatSettings> BuiltinFormats(std::string_view localeName);

// A floating-point number in the settings' format: optional blanks around it, an optional
// sign, digits with the decimal separator, an optional exponent; no thousands separators.
std::optional<double> ParseFloat(std::string_view text, const FormatSettings& fs);
// The same, exact to four decimals (rounded half to even beyond them), as a scaled integer:
// 12.5 gives 125000. Out of the 64-bit range gives nullopt.
std::optional<int64_t> ParseCurrency(std::string_view text, const FormatSettings& fs);

}  // namespace ventor::util
