/*
 * Turns report values into display text. Any numeric value is first read into a Decimal (a sign, a
 * digit string and a decimal exponent), rounded half away from zero, and then laid out in one of
 * three ways: by FormatFloat-style section patterns, by printf-like "%" patterns (formatValues),
 * or in the general 15-digit form. Currency values are placed with the symbol according to the
 * locale. formatDisplay picks the path from a DisplayFormat's kind, tries the fixedPattern
 * shortcut first, and falls back to defaultText when formatting throws a FormatError.
 * Locale::fromSettings must build the Locale first, converting single-byte CP1250 settings to
 * UTF-8 text.
 */
#include "report/expr/format.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "util/cp1250.h"
#include "util/datetime.h"

namespace ventor::report {

namespace {

// ---------------------------------------------------------------------------------------------
// Decimal digits of a number

// value = (negative ? -1 : 1) * 0.d1d2d3... * 10^exponent; no leading or trailing zeros in
// `digits`; zero has no digits.
struct Decimal {
  bool negative = false;
  std::string digits;
  // Position of the decimal point relative to the first digit. For example, 123.45 is digits
  // "12345" with exponent 3, and 0.05 is digits "5" with exponent -1.
  int exponent = 0;
  bool zero() const { return digits.empty(); }
};

// Each stripped leading zero moves the point, so the exponent drops by one per zero. Trailing
// zeros do not change the value and are dropped as they are. Example: "00120" with exponent 5
// (120) becomes "12" with exponent 3. All zeros resets to the zero Decimal, which also clears the
// sign.
void normalise(Decimal& d) {
  size_t lead = d.digits.find_first_not_of('0');
  if (lead == std::string::npos) {
    d = Decimal{};
    return;
  }
  d.digits.erase(0, lead);
  d.exponent -= static_cast<int>(lead);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
}

// Zero, NaN and the infinities all give the zero Decimal. std::to_chars in scientific form yields
// the shortest digits that read back to the same double. For example, 1234.5 prints as
// "1.2345e+03", which gives digits "12345" and exponent 3 + 1 = 4, because a Decimal's point sits
// before its first digit.
Decimal fromDouble(double v) {
  Decimal d;
  if (v == 0 || !std::isfinite(v)) return d;
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view s(buf, static_cast<size_t>(p - buf));
  if (s[0] == '-') d.negative = true, s.remove_prefix(1);
  const size_t e = s.find('e');
  for (char c : s.substr(0, e))
    if (c != '.') d.digits += c;
  int exp = 0;
  // The '+' of the exponent is stepped over, since std::from_chars does not accept a leading plus
  // sign.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  d.exponent = exp + 1;
  normalise(d);
  return d;
}

// Reads value = scaled / 10^scale. For example, scaled 12345 with scale 4 gives digits "12345" and
// exponent 5 - 4 = 1, which is 1.2345.
Decimal fromScaled(int64_t scaled, int scale) {
  Decimal d;
  d.negative = scaled < 0;
  // The magnitude as text, safe for INT64_MIN.
  uint64_t mag = d.negative ? static_cast<uint64_t>(0) - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  d.digits = std::to_string(mag);
  d.exponent = static_cast<int>(d.digits.size()) - scale;
  normalise(d);
  if (d.zero()) d.negative = false;
  return d;
}

// Keeps `keep` leading digits, rounding half away from zero.
void roundDigits(Decimal& d, long keep) {
  // When keep is at least the digit count, nothing is cut. A negative keep means the value lies
  // more than one place below the rounding position, so it rounds to zero; 0.006 rounded to 0
  // places has keep -2.
  if (keep >= static_cast<long>(d.digits.size())) return;
  if (keep < 0) {
    d = Decimal{};
    return;
  }
  // Only the first dropped digit decides the rounding, which gives half away from zero on the
  // magnitude whatever the sign.
  const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    long i = keep - 1;
    for (; i >= 0; --i) {
      char& c = d.digits[static_cast<size_t>(i)];
      if (c == '9') {
        c = '0';
      } else {
        ++c;
        break;
      }
    }
    // The carry ran through every kept digit, so a new leading 1 is added. For example, "995" kept
    // to 2 digits becomes "100" with the exponent one higher, and normalise then leaves "1". The
    // case keep == 0 also ends here: 0.6 rounded to an integer becomes 1.
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    }
  }
  // normalise resets a zero result to an unsigned zero, so the sign is saved and put back, but
  // never on zero.
  const bool negative = d.negative;
  normalise(d);
  d.negative = negative && !d.zero();
}

// Fraction places become a count of significant digits. For example, 1.2345 (exponent 1) rounded
// to 2 places keeps 3 digits, giving 1.23.
void roundFraction(Decimal& d, int fractionDigits) { roundDigits(d, static_cast<long>(d.exponent) + fractionDigits); }

// The digits before the point ("" for none) and `count` digits after it.
std::string integerDigits(const Decimal& d) {
  // Zeros pad the result when the exponent exceeds the digit count. For example, digits "12" with
  // exponent 4 give "1200".
  if (d.exponent <= 0) return {};
  std::string s = d.digits.substr(0, static_cast<size_t>(d.exponent));
  s.append(static_cast<size_t>(d.exponent) - s.size(), '0');
  return s;
}

// Positions before the first digit or past the last one read as '0'. For example, 0.05 (digits
// "5", exponent -1) with count 3 reads positions -1, 0 and 1 and gives "050".
std::string fractionDigits(const Decimal& d, int count) {
  std::string s;
  for (int k = 0; k < count; ++k) {
    const long pos = static_cast<long>(d.exponent) + k;
    s += pos >= 0 && pos < static_cast<long>(d.digits.size()) ? d.digits[static_cast<size_t>(pos)] : '0';
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// Values as numbers

std::optional<Decimal> toDecimal(const Value& v, const Locale& loc) {
  switch (v.index()) {
    case 1: return fromScaled(std::get<bool>(v) ? -1 : 0, 0);
    case 2: return fromScaled(std::get<int64_t>(v), 0);
    case 3: return fromDouble(std::get<double>(v));
    case 4: return fromScaled(std::get<Currency>(v).scaled, 4);
    case 5: return fromScaled(std::get<Date>(v).days, 0);
    case 6: return fromDouble(static_cast<double>(std::get<Time>(v).ms) / util::kMsPerDay);
    case 7: return fromDouble(static_cast<double>(std::get<DateTime>(v).ms) / util::kMsPerDay);
    case 8: {
      const std::string& s = std::get<std::string>(v);
      if (auto c = util::ParseCurrency(s, loc.dates)) return fromScaled(*c, 4);
      if (auto f = util::ParseFloat(s, loc.dates)) return fromDouble(*f);
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

// Both members are views, so the strings they point at must outlive every call that uses them.
// Callers pass locale strings, format strings or literals.
struct Separators {
  std::string_view decimal;
  std::string_view thousand;
};

// A separator goes before each digit whose count of remaining digits is a multiple of three. For
// example, "1234567" becomes "1" sep "234" sep "567". An empty separator leaves the digits
// ungrouped.
std::string groupThousands(const std::string& digits, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return out;
}

// Fixed notation with `decimals` places, optionally grouped.
std::string fixed(Decimal d, int decimals, bool group, const Separators& sep, bool* negativeOut = nullptr) {
  roundFraction(d, decimals);
  std::string intPart = integerDigits(d);
  if (intPart.empty()) intPart = "0";
  std::string out = group ? groupThousands(intPart, sep.thousand) : intPart;
  if (decimals > 0) {
    out += sep.decimal;
    out += fractionDigits(d, decimals);
  }
  if (negativeOut) *negativeOut = d.negative;
  else if (d.negative) out.insert(0, "-");
  return out;
}

// The general format of FloatToStr and %g: `precision` significant digits, fixed while the
// number has at most `precision` integer digits and is at least 0.00001, else scientific.
std::string general(Decimal d, int precision, const Separators& sep) {
  roundDigits(d, precision);
  if (d.zero()) return "0";
  std::string out = d.negative ? "-" : "";
  if (d.exponent > precision || d.exponent < -4) {
    out += d.digits[0];
    if (d.digits.size() > 1) {
      out += sep.decimal;
      out += d.digits.substr(1);
    }
    out += "E" + std::to_string(d.exponent - 1);
    return out;
  }
  std::string intPart = integerDigits(d);
  out += intPart.empty() ? "0" : intPart;
  const int fracLen = static_cast<int>(d.digits.size()) - d.exponent;
  if (fracLen > 0) {
    out += sep.decimal;
    out += fractionDigits(d, fracLen);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// FormatFloat patterns

std::vector<std::string_view> sectionsOf(std::string_view pattern) {
  // Splits on ';' outside single or double quotes, so the result holds at least one section, and
  // empty sections stay in place. For example, "0;;0" gives three sections with an empty middle
  // one. An unclosed quote takes the rest of the pattern.
  std::vector<std::string_view> out;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      out.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(pattern.substr(start));
  return out;
}

struct SectionInfo {
  // Counts of '0' and '#' placeholders before and after the first point.
  int intPlaceholders = 0, fracPlaceholders = 0;
  int firstIntZero = -1;  // index among the integer placeholders
  int lastFracZero = -1;  // index among the fraction placeholders
  // Whether a point was seen, a comma appeared before the point, and an E+ or E- marker was found.
  bool point = false, thousands = false, scientific = false;
};

// Counting stops at the first E+ or E- outside quotes, so the zeros of an exponent are not counted
// as placeholders. A second point and any comma after the point are ignored.
SectionInfo analyse(std::string_view s) {
  SectionInfo info;
  char quote = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      info.scientific = true;
      break;
    } else if (c == '0' || c == '#') {
      if (info.point) {
        if (c == '0') info.lastFracZero = info.fracPlaceholders;
        ++info.fracPlaceholders;
      } else {
        if (c == '0' && info.firstIntZero < 0) info.firstIntZero = info.intPlaceholders;
        ++info.intPlaceholders;
      }
    } else if (c == '.' && !info.point) {
      info.point = true;
    } else if (c == ',' && !info.point) {
      info.thousands = true;
    }
  }
  return info;
}

std::string formatSection(std::string_view s, Decimal d, const Separators& sep, bool withSign) {
  const SectionInfo info = analyse(s);
  std::string intDigits, fracDigits;
  int exponentValue = 0;
  // The mantissa is given m integer digits by moving the difference into the printed exponent. For
  // example, 12345 (exponent 5) with "0.00E+00" gives m = 1, exponentValue 4 and mantissa digits
  // "123", which prints as 1.23E+04.
  if (info.scientific) {
    const int m = std::max(info.intPlaceholders, 1);
    if (!d.zero()) {
      exponentValue = d.exponent - m;
      d.exponent = m;
      roundFraction(d, info.fracPlaceholders);
      // For example, 9.996 with "0.00E+0" rounds to 10.00, which has exponent 2. The surplus digit
      // moves into the exponent, giving 1.00E+1.
      if (d.exponent > m) {  // rounding carried into a new digit
        exponentValue += d.exponent - m;
        d.exponent = m;
      }
    }
  } else {
    roundFraction(d, info.fracPlaceholders);
  }
  intDigits = integerDigits(d);
  // Integer digits are forced from the first '0' placeholder rightwards. For example, "#0#" gives
  // minInt 2, so 5 prints as "05". Without any '0', a zero integer part prints nothing.
  const int minInt = info.firstIntZero < 0 ? 0 : info.intPlaceholders - info.firstIntZero;
  if (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(0, static_cast<size_t>(minInt) - intDigits.size(), '0');
  fracDigits = fractionDigits(d, info.fracPlaceholders);
  // Trailing fraction zeros past the last '0' placeholder are dropped. For example, "0.0##" on 1.5
  // takes fracDigits "500" down to "5", which prints as 1.5.
  const size_t minFrac = static_cast<size_t>(info.lastFracZero + 1);
  while (fracDigits.size() > minFrac && fracDigits.back() == '0') fracDigits.pop_back();

  std::string out;
  // The sign comes from the rounded value. The second and third sections are called without it, so
  // their pattern must spell any sign.
  if (withSign && d.negative) out += '-';
  const int n = info.intPlaceholders;
  const int len = static_cast<int>(intDigits.size());
  // posFromRight counts from the units digit. The thousands separator follows each digit whose
  // position is a nonzero multiple of three, which places it between groups.
  auto emitDigit = [&](int posFromRight) {
    out += intDigits[static_cast<size_t>(len - 1 - posFromRight)];
    if (info.thousands && posFromRight > 0 && posFromRight % 3 == 0) out += sep.thousand;
  };
  int intIndex = 0, fracIndex = 0;
  bool pointSeen = false, exponentDone = false;
  char quote = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
      else out += c;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (exponentDone) {
      // Analyse stops at the exponent: what follows it is text, placeholders included.
      out += c;
    } else if (info.scientific && (c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      // A '+' after E forces a sign on the exponent, while '-' shows one only for negative
      // exponents. The zeros that follow set the minimum exponent width, and i moves past them.
      const bool alwaysSign = s[i + 1] == '+';
      size_t j = i + 2;
      int minDigits = 0;
      while (j < s.size() && s[j] == '0') ++minDigits, ++j;
      out += c;
      if (exponentValue < 0) out += '-';
      else if (alwaysSign) out += '+';
      std::string e = std::to_string(std::abs(exponentValue));
      if (static_cast<int>(e.size()) < minDigits) e.insert(0, static_cast<size_t>(minDigits) - e.size(), '0');
      out += e;
      i = j - 1;
      exponentDone = true;
    } else if (c == '0' || c == '#') {
      if (!pointSeen) {
        // Integer placeholders match digits right-aligned. The first placeholder also prints every
        // digit beyond the placeholder count, and a placeholder with no digit to match prints
        // nothing. For example, "#,##0" on 1234567 gives n 4 and len 7, so the first placeholder
        // prints 1, 2, 3 and 4, giving "1,234,567".
        const int pos = n - 1 - intIndex;
        if (intIndex == 0)
          for (int p = len - 1; p > pos; --p) emitDigit(p);  // digits beyond the placeholders
        if (pos < len) emitDigit(pos);
        ++intIndex;
      } else {
        // Fraction placeholders past the trimmed fraction digits print nothing.
        if (fracIndex < static_cast<int>(fracDigits.size())) out += fracDigits[static_cast<size_t>(fracIndex)];
        ++fracIndex;
      }
    } else if (c == '.' && !pointSeen) {
      pointSeen = true;
      // A pattern with no integer placeholders prints all integer digits at the point. The decimal
      // separator appears only when some fraction digit is left.
      if (n == 0)
        for (int p = len - 1; p >= 0; --p) emitDigit(p);
      if (!fracDigits.empty()) out += sep.decimal;
    } else if (c == ',' && !pointSeen) {
      // the thousands switch; not printed
    } else {
      out += c;
    }
  }
  // A pattern with neither integer placeholders nor a point gets the integer digits appended at
  // its end.
  if (n == 0 && !info.point)
    for (int p = len - 1; p >= 0; --p) emitDigit(p);
  return out;
}

std::string formatFloatWith(std::string_view pattern, const Decimal& d, const Separators& sep) {
  // An empty pattern gives the general 15-digit form.
  if (pattern.empty()) return general(d, 15, sep);
  const std::vector<std::string_view> sections = sectionsOf(pattern);
  // Zero and negative sections are chosen by the value as the first section rounds it.
  Decimal rounded = d;
  const SectionInfo first = analyse(sections[0]);
  if (!first.scientific) roundFraction(rounded, first.fracPlaceholders);
  // The zero section is used only when the first section's rounding, which is skipped for a
  // scientific first section, yields zero. For example, "0.00;(0.00);none" prints "none" for
  // -0.001 and "(5.00)" for -5. An empty second or third section falls back to the first one, with
  // the sign.
  if (rounded.zero() && sections.size() >= 3 && !sections[2].empty()) {
    Decimal z = d;
    z.negative = false;
    return formatSection(sections[2], z, sep, false);
  }
  if (d.negative && sections.size() >= 2 && !sections[1].empty()) {
    Decimal a = d;
    a.negative = false;
    return formatSection(sections[1], a, sep, false);
  }
  return formatSection(sections[0], d, sep, true);
}

// ---------------------------------------------------------------------------------------------
// Currency layout

std::string currencyLayout(const std::string& number, bool negative, const Locale& loc) {
  // currencyFormat 0 to 3 places the symbol for positive values, and any other value acts as 3.
  const std::string& c = loc.currencyString;
  if (!negative) {
    switch (loc.currencyFormat) {
      case 0: return c + number;
      case 1: return number + c;
      case 2: return c + " " + number;
      default: return number + " " + c;
    }
  }
  // negCurrFormat chooses the negative layout. Case 8 and any value outside 0 to 15 take the
  // default. For example, with number "12.50" and symbol "$", format 8 gives "-12.50 $".
  switch (loc.negCurrFormat) {
    case 0: return "(" + c + number + ")";
    case 1: return "-" + c + number;
    case 2: return c + "-" + number;
    case 3: return c + number + "-";
    case 4: return "(" + number + c + ")";
    case 5: return "-" + number + c;
    case 6: return number + "-" + c;
    case 7: return number + c + "-";
    case 9: return "-" + c + " " + number;
    case 10: return number + " " + c + "-";
    case 11: return c + " " + number + "-";
    case 12: return c + " -" + number;
    case 13: return number + "- " + c;
    case 14: return "(" + c + " " + number + ")";
    case 15: return "(" + number + " " + c + ")";
    default: return "-" + number + " " + c;
  }
}

// ---------------------------------------------------------------------------------------------
// formatValues()

constexpr int kMaxWidth = 1000;  // widths and precisions beyond are taken as this

// Rounds half away from zero to an integer and keeps the sign. More than four integer digits, or
// anything above kMaxWidth, clamps to kMaxWidth; for example, -2.5 gives -3.
int smallInt(Decimal d) {
  roundFraction(d, 0);
  const std::string s = integerDigits(d);
  const int v = s.size() > 4 ? kMaxWidth : std::min(s.empty() ? 0 : std::stoi(s), kMaxWidth);
  return d.negative ? -v : v;
}

std::string formatWith(std::string_view pattern, std::span<const Value> args, const Locale& loc, const Separators& sep) {
  std::string out;
  size_t argIndex = 0;
  size_t i = 0;
  // Reads a run of digits at k, clamped to kMaxWidth at every step so it cannot overflow, and
  // returns -1 when there are no digits.
  auto number = [&](size_t& k) {
    int v = 0;
    bool any = false;
    while (k < pattern.size() && pattern[k] >= '0' && pattern[k] <= '9') {
      v = std::min(v * 10 + (pattern[k++] - '0'), kMaxWidth);
      any = true;
    }
    return any ? v : -1;
  };
  // Arguments are used in order. An explicit index moves the position, later specs continue from
  // it, and running out throws a FormatError.
  auto nextArg = [&]() -> const Value& {
    if (argIndex >= args.size()) throw FormatError("Formát " + std::string(pattern) + " má více míst než hodnot.");
    return args[argIndex++];
  };
  while (i < pattern.size()) {
    const char c = pattern[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i < pattern.size() && pattern[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // [index:][-][width][.precision]type
    size_t k = i;
    int first = number(k);
    // Digits count as an argument index only when a ':' follows them. Otherwise k rewinds so the
    // same digits are read again as the width. A bare "%:" selects index 0.
    if (k < pattern.size() && pattern[k] == ':') {
      argIndex = static_cast<size_t>(std::max(first, 0));
      ++k;
    } else {
      k = i;
    }
    bool left = false;
    if (k < pattern.size() && pattern[k] == '-') left = true, ++k;
    int width = -1, precision = -1;
    // A '*' width or precision uses up an argument before the value itself. A value that is not a
    // number leaves the field unset, and a negative width adds no padding.
    if (k < pattern.size() && pattern[k] == '*') {
      ++k;
      auto w = toDecimal(nextArg(), loc);
      width = w ? smallInt(*w) : -1;
    } else {
      width = number(k);
    }
    if (k < pattern.size() && pattern[k] == '.') {
      ++k;
      if (k < pattern.size() && pattern[k] == '*') {
        ++k;
        auto p = toDecimal(nextArg(), loc);
        precision = p ? std::max(smallInt(*p), 0) : -1;
      } else {
        // A point with no digits, as in "%.f", means zero places.
        precision = std::max(number(k), 0);
      }
    }
    if (k >= pattern.size()) throw FormatError("Neúplný formát " + std::string(pattern) + ".");
    // Setting bit 0x20 lowercases the type letter, so "%D" acts like "%d".
    const char type = static_cast<char>(pattern[k] | 0x20);
    i = k + 1;
    const Value& arg = nextArg();
    std::string text;
    auto numeric = [&]() {
      auto d = toDecimal(arg, loc);
      if (!d) throw FormatError("Hodnota " + defaultText(arg, loc) + " není číslo pro formát " + std::string(pattern) + ".");
      return *d;
    };
    switch (type) {
      case 'd':
      case 'u': {
        // u is treated exactly like d. Precision pads the digits with zeros before the sign goes
        // back on, so -42 with "%.5d" gives "-00042".
        Decimal d = numeric();
        bool negative = false;
        text = fixed(d, 0, false, sep, &negative);
        if (precision > 0 && static_cast<int>(text.size()) < precision) text.insert(0, static_cast<size_t>(precision) - text.size(), '0');
        if (negative) text.insert(0, "-");
        break;
      }
      // Without a precision f and n use 2 places, and only n groups thousands.
      case 'f': text = fixed(numeric(), precision < 0 ? 2 : precision, false, sep); break;
      case 'n': text = fixed(numeric(), precision < 0 ? 2 : precision, true, sep); break;
      case 'm': {
        bool negative = false;
        // Without a precision the locale's currency decimals apply. The grouped, unsigned number
        // then goes to currencyLayout together with its sign.
        const std::string n = fixed(numeric(), precision < 0 ? loc.currencyDecimals : precision, true, sep, &negative);
        text = currencyLayout(n, negative, loc);
        break;
      }
      // A precision that is missing or zero means 15 significant digits, and the cap is 18.
      case 'g': text = general(numeric(), precision <= 0 ? 15 : std::min(precision, 18), sep); break;
      case 'e': {
        Decimal d = numeric();
        const int digits = precision <= 0 ? 15 : std::min(precision, 18);
        // The mantissa always has exactly `digits` digits, padded with zeros. The exponent always
        // carries a sign and at least three digits. For example, 1234.5 with "%.3e" gives
        // "1.23E+003".
        roundDigits(d, digits);
        std::string mant = d.zero() ? std::string(static_cast<size_t>(digits), '0') : d.digits;
        mant.resize(static_cast<size_t>(digits), '0');
        const int e = d.zero() ? 0 : d.exponent - 1;
        text = (d.negative ? "-" : "") + mant.substr(0, 1);
        if (digits > 1) text += std::string(sep.decimal) + mant.substr(1);
        std::string es = std::to_string(std::abs(e));
        if (es.size() < 3) es.insert(0, 3 - es.size(), '0');
        text += std::string("E") + (e < 0 ? "-" : "+") + es;
        break;
      }
      case 'x':
      case 'p': {
        // The value is rounded to an integer. A negative value becomes its 64-bit two's
        // complement, so -1 prints as sixteen F digits. Hex letters are uppercased, and p always
        // pads to at least 8 digits, ignoring the precision.
        Decimal d = numeric();
        bool negative = false;
        const std::string digits = fixed(d, 0, false, {".", ""}, &negative);
        uint64_t v = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (negative) v = static_cast<uint64_t>(0) - v;
        char buf[32];
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, 16);
        text.assign(buf, p);
        for (char& ch : text) ch = static_cast<char>(ch >= 'a' ? ch - 32 : ch);
        const int min = type == 'p' ? 8 : precision;
        if (min > 0 && static_cast<int>(text.size()) < min) text.insert(0, static_cast<size_t>(min) - text.size(), '0');
        break;
      }
      case 's': {
        text = defaultText(arg, loc);
        // Precision counts UTF-8 characters. Bytes of the form 10xxxxxx continue a character and
        // are taken along with it.
        if (precision >= 0) {
          // Cut by characters, not bytes.
          size_t chars = 0, cut = 0;
          while (cut < text.size() && chars < static_cast<size_t>(precision)) {
            ++cut;
            while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
            ++chars;
          }
          text.resize(cut);
        }
        break;
      }
      default: throw FormatError("Neznámý typ %" + std::string(1, pattern[k]) + " ve formátu " + std::string(pattern) + ".");
    }
    // Width counts characters.
    size_t chars = 0;
    // Padding counts characters, not bytes, in the same way. The '-' flag puts the spaces after
    // the text instead of before it.
    for (char ch : text) chars += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    if (width > 0 && chars < static_cast<size_t>(width)) {
      const std::string pad(static_cast<size_t>(width) - chars, ' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}

// "%2.2n", "%.3f" and the like alone, the formats of nearly every number column, for a
// Float, Currency or Integer: the same text formatWith makes, straight from the value's
// digits on the stack (no pattern parsing, no Decimal). Anything else returns false.
bool fixedPattern(std::string_view pattern, const Value& v, const Separators& sep, std::string& out) {
  // %[width].precision(n|f), nothing around it.
  if (pattern.size() < 4 || pattern.size() > 7 || pattern[0] != '%') return false;
  // Width may have at most two digits, which the k > 3 check enforces. Precision must be exactly
  // one digit and be followed only by the type letter. So "%10.2n" is accepted, while "%100.2n"
  // and "%.10f" fall back to formatWith.
  size_t k = 1;
  int width = 0, precision = 0;
  while (k < pattern.size() && pattern[k] >= '0' && pattern[k] <= '9') width = width * 10 + (pattern[k++] - '0');
  if (k >= pattern.size() || pattern[k] != '.' || k > 3) return false;
  const size_t p0 = ++k;
  while (k < pattern.size() && pattern[k] >= '0' && pattern[k] <= '9') precision = precision * 10 + (pattern[k++] - '0');
  if (k == p0 || k - p0 > 1 || k + 1 != pattern.size()) return false;
  const char type = static_cast<char>(pattern[k] | 0x20);
  if (type != 'n' && type != 'f') return false;

  // value = (negative ? -1 : 1) * 0.d[0]d[1]... * 10^exponent, as toDecimal reads it.
  char d[40];
  int n = 0, exponent = 0;
  bool negative = false;
  auto scaled = [&](int64_t value, int scale) {
    negative = value < 0;
    const uint64_t mag = negative ? static_cast<uint64_t>(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Zero leaves n at 0, which marks the value as zero for the rest of the function.
    if (mag == 0) return;
    n = static_cast<int>(std::to_chars(d, d + sizeof d, mag).ptr - d);
    exponent = n - scale;
  };
  switch (v.index()) {
    case 2: scaled(std::get<int64_t>(v), 0); break;
    case 4: scaled(std::get<Currency>(v).scaled, 4); break;
    case 3: {
      const double x = std::get<double>(v);
      if (!std::isfinite(x)) return false;
      if (x == 0) break;
      char buf[40];
      const char* end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific).ptr;
      const char* c = buf;
      if (*c == '-') negative = true, ++c;
      for (; c < end && *c != 'e'; ++c)
        if (*c != '.') d[n++] = *c;
      int e = 0;
      // The '+' is skipped, as in fromDouble, because std::from_chars rejects it.
      if (c + 1 < end) std::from_chars(c + 1 + (c[1] == '+' ? 1 : 0), end, e);
      exponent = e + 1;
      break;
    }
    default: return false;
  }
  // Rounded half away from zero to `precision` places.
  const int keep = exponent + precision;
  if (keep < 0) {
    n = 0;
  } else if (keep < n) {
    const bool up = d[keep] >= '5';
    n = keep;
    if (up) {
      int i = n - 1;
      for (; i >= 0 && d[i] == '9'; --i) d[i] = '0';
      if (i >= 0) {
        ++d[i];
      } else {
        std::memmove(d + 1, d, static_cast<size_t>(n));
        d[0] = '1';
        ++n;
        ++exponent;
      }
    }
  }
  while (n > 0 && d[n - 1] == '0') --n;
  if (n == 0) negative = false;

  out.clear();
  if (negative) out += '-';
  // Integer positions past the digits print as '0', and only n groups them, with the same rule as
  // groupThousands.
  if (n == 0 || exponent <= 0) {
    out += '0';
  } else {
    for (int i = 0; i < exponent; ++i) {
      if (type == 'n' && i > 0 && (exponent - i) % 3 == 0) out += sep.thousand;
      out += i < n ? d[i] : '0';
    }
  }
  if (precision > 0) {
    out += sep.decimal;
    for (int i = 0; i < precision; ++i) {
      const int pos = exponent + i;
      // Fraction positions before the first digit or past the last one print as '0'.
      out += n > 0 && pos >= 0 && pos < n ? d[pos] : '0';
    }
  }
  size_t chars = 0;
  for (char ch : out) chars += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  // Only right alignment is possible here, since a '-' flag fails the digit parse and the pattern
  // is rejected.
  if (chars < static_cast<size_t>(width)) out.insert(0, static_cast<size_t>(width) - chars, ' ');
  return true;
}

// Nineteen significant digits hold every int64 exactly. A scaled value's exponent always lies
// between -3 and 15, so currency always prints in fixed notation without trailing zeros.
std::string currToStr(int64_t scaled, const Separators& sep) {
  Decimal d = fromScaled(scaled, 4);
  return general(d, 19, sep);
}

// Only Integer, Float and Currency can count as zero. Dates, times, booleans and text never do.
bool isNumericZero(const Value& v) {
  switch (v.index()) {
    case 2: return std::get<int64_t>(v) == 0;
    case 3: return std::get<double>(v) == 0;
    case 4: return std::get<Currency>(v).scaled == 0;
    default: return false;
  }
}

// Integers, floats, currency, dates, times and date-times count as numbers. Booleans and text do
// not.
bool isNumber(const Value& v) {
  switch (v.index()) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: return true;
    default: return false;
  }
}

}  // namespace

Locale Locale::fromSettings(const util::FormatSettings& fs) {
  Locale loc;
  // Separators are single CP1250 bytes that may become several UTF-8 bytes. A zero thousands byte
  // becomes an empty string, which turns grouping off.
  loc.decimalSeparator = util::Cp1250ToUtf8(std::string(1, fs.decimalSeparator));
  loc.thousandSeparator = fs.thousandSeparator ? util::Cp1250ToUtf8(std::string(1, fs.thousandSeparator)) : "";
  loc.currencyString = util::Cp1250ToUtf8(fs.currencyString);
  loc.currencyFormat = fs.currencyFormat;
  loc.negCurrFormat = fs.negCurrFormat;
  loc.currencyDecimals = fs.currencyDecimals;
  // The date settings are copied whole, and their texts and name tables are then converted to
  // UTF-8 in place.
  loc.dates = fs;
  util::FormatSettings& d = loc.dates;
  for (std::string* s : {&d.shortDateFormat, &d.longDateFormat, &d.longTimeFormat, &d.shortTimeFormat, &d.timeAMString,
                         &d.timePMString, &d.currencyString})
    *s = util::Cp1250ToUtf8(*s);
  for (auto& n : d.shortMonthNames) n = util::Cp1250ToUtf8(n);
  for (auto& n : d.longMonthNames) n = util::Cp1250ToUtf8(n);
  for (auto& n : d.shortDayNames) n = util::Cp1250ToUtf8(n);
  for (auto& n : d.longDayNames) n = util::Cp1250ToUtf8(n);
  return loc;
}

std::string floatToStr(double v, const Locale& loc) {
  return general(fromDouble(v), 15, {loc.decimalSeparator, loc.thousandSeparator});
}

std::optional<int64_t> toDateTimeMs(const Value& v, const Locale& loc) {
  // Numbers count days; beyond some three million days (past the year 9999) a number is no
  // date, and its milliseconds could not be counted in 64 bits either.
  constexpr int64_t kMaxDays = 3000000;
  switch (v.index()) {
    case 2: {
      const int64_t days = std::get<int64_t>(v);
      if (days > kMaxDays || days < -kMaxDays) return std::nullopt;
      return days * util::kMsPerDay;
    }
    case 3: {
      const double d = std::get<double>(v);
      if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(kMaxDays)) return std::nullopt;
      // A float's day fraction is rounded to the nearest millisecond. The day-count limits keep
      // each multiplication within 64 bits.
      return static_cast<int64_t>(std::llround(d * util::kMsPerDay));
    }
    case 4: {
      const int64_t scaled = std::get<Currency>(v).scaled;  // days times 10000
      if (scaled > kMaxDays * 10000 || scaled < -kMaxDays * 10000) return std::nullopt;
      // The multiplication comes before the division to keep sub-day precision. The division
      // truncates toward zero.
      return scaled * util::kMsPerDay / 10000;
    }
    case 5: return static_cast<int64_t>(std::get<Date>(v).days) * util::kMsPerDay;
    case 6: return std::get<Time>(v).ms;
    case 7: return std::get<DateTime>(v).ms;
    case 8: return util::StrToDateTime(std::get<std::string>(v), loc.dates);
    default: return std::nullopt;
  }
}

// Booleans print as "True" and "False" whatever the locale, integers print without separators, and
// a DateTime uses the "c" format. Any other alternative gives an empty string.
std::string defaultText(const Value& v, const Locale& loc) {
  const Separators sep{loc.decimalSeparator, loc.thousandSeparator};
  switch (v.index()) {
    case 1: return std::get<bool>(v) ? "True" : "False";
    case 2: return std::to_string(std::get<int64_t>(v));
    case 3: return general(fromDouble(std::get<double>(v)), 15, sep);
    case 4: return currToStr(std::get<Currency>(v).scaled, sep);
    case 5: return util::FormatDateTime(loc.dates.shortDateFormat, static_cast<int64_t>(std::get<Date>(v).days) * util::kMsPerDay, loc.dates);
    case 6: return util::FormatDateTime(loc.dates.longTimeFormat, std::get<Time>(v).ms, loc.dates);
    case 7: return util::FormatDateTime("c", std::get<DateTime>(v).ms, loc.dates);
    case 8: return std::get<std::string>(v);
    default: return {};
  }
}

std::string formatFloat(std::string_view pattern, const Value& number, const Locale& loc) {
  auto d = toDecimal(number, loc);
  // Throws for text that parses as neither currency nor float, and for any non-numeric
  // alternative.
  if (!d) throw FormatError("Hodnota " + defaultText(number, loc) + " není číslo.");
  return formatFloatWith(pattern, *d, {loc.decimalSeparator, loc.thousandSeparator});
}

std::string formatValues(std::string_view pattern, std::span<const Value> args, const Locale& loc) {
  return formatWith(pattern, args, loc, {loc.decimalSeparator, loc.thousandSeparator});
}

std::optional<std::string> formatDateTime(std::string_view pattern, const Value& v, const Locale& loc) {
  auto ms = toDateTimeMs(v, loc);
  if (!ms) return std::nullopt;
  return util::FormatDateTime(pattern, *ms, loc.dates);
}

std::string formatDisplay(const Value& v, const DisplayFormat& format, bool hideZeros, const Locale& loc) {
  // Null prints empty. hideZeros affects only integer, float and currency zeros.
  if (IsNull(v)) return {};
  if (hideZeros && isNumericZero(v)) return {};
  switch (format.kind) {
    case FormatKind::Text: return defaultText(v, loc);
    case FormatKind::Numeric: {
      if (format.formatStr.empty()) return defaultText(v, loc);
      // Texts stay as they are, even when they spell a number (document numbers, codes).
      if (!isNumber(v)) return defaultText(v, loc);
      // Separators set on the format override the locale's when they are not empty.
      const std::string& decimalSep = format.decimalSeparator.empty() ? loc.decimalSeparator : format.decimalSeparator;
      const std::string& thousandSep = format.thousandSeparator.empty() ? loc.thousandSeparator : format.thousandSeparator;
      // The shortcut must give the same text formatWith would, so its result is returned as it is.
      if (std::string text; fixedPattern(format.formatStr, v, {decimalSep, thousandSep}, text)) return text;
      std::string pattern = format.formatStr;
      std::string decimal = decimalSep;
      const std::string& thousand = thousandSep;
      try {
        if (pattern.find('%') != std::string::npos) {
          // "%2,2m": a comma where the precision's point belongs asks for a decimal comma.
          const size_t pct = pattern.find('%');
          size_t k = pct + 1;
          while (k < pattern.size() && pattern[k] >= '0' && pattern[k] <= '9') ++k;
          if (k < pattern.size() && pattern[k] == ',' && k + 1 < pattern.size() && pattern[k + 1] >= '0' && pattern[k + 1] <= '9') {
            pattern[k] = '.';
            decimal = ",";
          }
          const Value args[1] = {v};
          return formatWith(pattern, args, loc, {decimal, thousand});
        }
        // This cannot be nullopt, since every alternative isNumber accepts converts. Only
        // FormatError is caught below, and any other exception propagates.
        return formatFloatWith(pattern, *toDecimal(v, loc), {decimal, thousand});
      } catch (const FormatError&) {
        return defaultText(v, loc);
      }
    }
    case FormatKind::DateTime: {
      // Text is never formatted as a date, even when it would parse as one.
      if (format.formatStr.empty() || !isNumber(v)) return defaultText(v, loc);
      auto text = formatDateTime(format.formatStr, v, loc);
      return text ? *text : defaultText(v, loc);
    }
    case FormatKind::Boolean: {
      // The format reads "false-text,true-text". Without a comma the default text is used.
      const size_t comma = format.formatStr.find(',');
      if (comma == std::string::npos) return defaultText(v, loc);
      std::optional<bool> b;
      if (auto* pb = std::get_if<bool>(&v)) b = *pb;
      else if (isNumber(v)) b = !toDecimal(v, loc)->zero();
      else if (auto* s = std::get_if<std::string>(&v)) {
        if (*s == "True" || *s == "true") b = true;
        else if (*s == "False" || *s == "false") b = false;
      }
      if (!b) return defaultText(v, loc);
      return *b ? format.formatStr.substr(comma + 1) : format.formatStr.substr(0, comma);
    }
  }
  // Reached only when the kind matches none of the cases above.
  return defaultText(v, loc);
}

}  // namespace ventor::report
