#include "util/formats.h"

#include <charconv>
#include <cmath>
#include <string>

#include "util/cp1250.h"

namespace ventor::util {

FormatSettings& Formats() {
  static FormatSettings settings = CzechFormats();
  return settings;
}

FormatSettings& PackageFormats() {
  static FormatSettings settings = CzechFormats();
  return settings;
}

namespace {

template <size_t N>
std::array<std::string, N> Names(const char* const (&utf8)[N]) {
  std::array<std::string, N> out;
  for (size_t i = 0; i < N; ++i) out[i] = Utf8ToCp1250(utf8[i]);
  return out;
}

}  // namespace

FormatSettings CzechFormats() {
  FormatSettings fs;
  fs.shortMonthNames = Names({"led", "úno", "bře", "dub", "kvě", "čvn", "čvc", "srp", "zář", "říj", "lis", "pro"});
  fs.longMonthNames = Names({"leden", "únor", "březen", "duben", "květen", "červen", "červenec", "srpen", "září",
                             "říjen", "listopad", "prosinec"});
  fs.shortDayNames = Names({"ne", "po", "út", "st", "čt", "pá", "so"});
  fs.longDayNames = Names({"neděle", "pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota"});
  return fs;
}

std::optional<FormatSettings> BuiltinFormats(std::string_view name) {
  std::string lang(name.substr(0, 2));
  if (lang == "cs") return CzechFormats();
  if (lang == "sk") {
    FormatSettings fs = CzechFormats();
    fs.currencyString = "\x80";  // euro sign in code page 1250
    return fs;
  }
  if (lang == "de") {
    FormatSettings fs = CzechFormats();
    fs.thousandSeparator = '.';
    fs.currencyString = "\x80";
    return fs;
  }
  if (lang == "en") {
    FormatSettings fs;
    fs.shortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    fs.longMonthNames = {"January", "February", "March", "April", "May", "June", "July", "August",
                         "September", "October", "November", "December"};
    fs.shortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    fs.longDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    fs.longDateFormat = "dddd, mmmm d, yyyy";
    fs.timeAMString = "AM";
    fs.timePMString = "PM";
    fs.decimalSeparator = '.';
    fs.thousandSeparator = ',';
    fs.shortDateFormat = "m/d/yyyy";
    fs.dateSeparator = '/';
    fs.longTimeFormat = "h:nn:ss AMPM";
    fs.shortTimeFormat = "h:nn AMPM";
    fs.currencyString = "$";
    fs.currencyFormat = 0;
    fs.negCurrFormat = 1;
    return fs;
  }
  return std::nullopt;
}

namespace {

__extension__ typedef __int128 Int128;

// The parts of a number text: sign, digits before and after the separator (views into the
// text), exponent.
struct NumberParts {
  bool negative = false;
  std::string_view intDigits;
  std::string_view fracDigits;
  int exponent = 0;
};

std::optional<NumberParts> SplitNumber(std::string_view t, char decimalSeparator) {
  size_t i = 0, n = t.size();
  while (i < n && t[i] == ' ') ++i;
  while (n > i && t[n - 1] == ' ') --n;
  if (i == n) return std::nullopt;
  NumberParts parts;
  if (t[i] == '+' || t[i] == '-') {
    parts.negative = t[i] == '-';
    ++i;
  }
  const size_t intStart = i;
  while (i < n && t[i] >= '0' && t[i] <= '9') ++i;
  parts.intDigits = t.substr(intStart, i - intStart);
  if (i < n && t[i] == decimalSeparator) {
    const size_t fracStart = ++i;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i;
    parts.fracDigits = t.substr(fracStart, i - fracStart);
  }
  if (parts.intDigits.empty() && parts.fracDigits.empty()) return std::nullopt;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool expNeg = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) expNeg = t[i++] == '-';
    if (i == n) return std::nullopt;
    long e = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') {
      e = e * 10 + (t[i++] - '0');
      if (e > 100000) return std::nullopt;
    }
    parts.exponent = static_cast<int>(expNeg ? -e : e);
  }
  if (i != n) return std::nullopt;
  return parts;
}

}  // namespace

std::optional<double> ParseFloat(std::string_view text, const FormatSettings& fs) {
  auto parts = SplitNumber(text, fs.decimalSeparator);
  if (!parts) return std::nullopt;
  std::string s(parts->intDigits.empty() ? std::string_view("0") : parts->intDigits);
  if (!parts->fracDigits.empty()) s.append(".").append(parts->fracDigits);
  if (parts->exponent != 0) s += "e" + std::to_string(parts->exponent);
  double v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return parts->negative ? -v : v;
}

std::optional<int64_t> ParseCurrency(std::string_view text, const FormatSettings& fs) {
  auto parts = SplitNumber(text, fs.decimalSeparator);
  if (!parts) return std::nullopt;
  // The usual amount, such as "1500,25", scales without rounding or overflow.
  if (parts->exponent == 0 && parts->intDigits.size() <= 14 && parts->fracDigits.size() <= 4) {
    int64_t value = 0;
    for (char c : parts->intDigits) value = value * 10 + (c - '0');
    size_t k = 0;
    for (; k < parts->fracDigits.size(); ++k) value = value * 10 + (parts->fracDigits[k] - '0');
    for (; k < 4; ++k) value *= 10;
    return parts->negative ? -value : value;
  }
  // All digits with the decimal point moved by the exponent; then scale to four decimals.
  std::string digits(parts->intDigits);
  digits += parts->fracDigits;
  long point = static_cast<long>(parts->intDigits.size()) + parts->exponent;  // digits before the point
  size_t firstNonZero = digits.find_first_not_of('0');
  if (firstNonZero == std::string::npos) return int64_t{0};
  if (point - static_cast<long>(firstNonZero) > 19) return std::nullopt;  // far beyond the range
  Int128 value = 0;
  const long keep = point + 4;  // digits that form the scaled integer
  for (long k = 0; k < keep; ++k) {
    int d = (k >= 0 && k < static_cast<long>(digits.size())) ? digits[static_cast<size_t>(k)] - '0' : 0;
    value = value * 10 + d;
    if (value > static_cast<Int128>(INT64_MAX) + 1) return std::nullopt;
  }
  // Round half to even on the dropped digits.
  if (keep < static_cast<long>(digits.size())) {
    long first = std::max<long>(keep, 0);
    int dropped = first < static_cast<long>(digits.size()) && keep >= 0 ? digits[static_cast<size_t>(first)] - '0' : 0;
    if (keep < 0) dropped = 0;  // the number is far below a ten-thousandth
    bool restNonZero = false;
    for (size_t k = static_cast<size_t>(first) + 1; k < digits.size(); ++k)
      if (digits[k] != '0') restNonZero = true;
    if (dropped > 5 || (dropped == 5 && (restNonZero || (value & 1)))) value += 1;
  }
  if (parts->negative) value = -value;
  if (value > INT64_MAX || value < INT64_MIN) return std::nullopt;
  return static_cast<int64_t>(value);
}

}  // namespace ventor::util
