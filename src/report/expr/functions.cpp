#include "report/expr/functions.h"

#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "report/expr/operations.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/datetime.h"
#include "util/utf8.h"

namespace ventor::report::builtin {

namespace {

constexpr std::array<Info, 60> kFunctions = {{
    {"IIF", Fn::IIF, 3, 3},
    {"FormatFloat", Fn::FormatFloat, 2, 2},
    {"FormatDateTime", Fn::FormatDateTime, 2, 2},
    {"FormatCurr", Fn::FormatCurr, 2, 2},
    {"Format", Fn::Format, 1, 2},
    {"Copy", Fn::Copy, 2, 3},
    {"Length", Fn::Length, 1, 1},
    {"Pos", Fn::Pos, 2, 2},
    {"Trim", Fn::Trim, 1, 1},
    {"TrimLeft", Fn::TrimLeft, 1, 1},
    {"TrimRight", Fn::TrimRight, 1, 1},
    {"UpperCase", Fn::UpperCase, 1, 1},
    {"AnsiUpperCase", Fn::AnsiUpperCase, 1, 1},
    {"LowerCase", Fn::LowerCase, 1, 1},
    {"AnsiLowerCase", Fn::AnsiLowerCase, 1, 1},
    {"NameCase", Fn::NameCase, 1, 1},
    {"CompareText", Fn::CompareText, 2, 2},
    {"QuotedStr", Fn::QuotedStr, 1, 1},
    {"IntToStr", Fn::IntToStr, 1, 1},
    {"IntToHex", Fn::IntToHex, 2, 2},
    {"FloatToStr", Fn::FloatToStr, 1, 1},
    {"CurrToStr", Fn::CurrToStr, 1, 1},
    {"BoolToStr", Fn::BoolToStr, 1, 1},
    {"StrToFloat", Fn::StrToFloat, 1, 1},
    {"StrToInt", Fn::StrToInt, 1, 1},
    {"StrToDate", Fn::StrToDate, 1, 1},
    {"StrToTime", Fn::StrToTime, 1, 1},
    {"StrToDateTime", Fn::StrToDateTime, 1, 1},
    {"DateToStr", Fn::DateToStr, 1, 1},
    {"TimeToStr", Fn::TimeToStr, 1, 1},
    {"DateTimeToStr", Fn::DateTimeToStr, 1, 1},
    {"VarToStr", Fn::VarToStr, 1, 1},
    {"Round", Fn::Round, 1, 1},
    {"Trunc", Fn::Trunc, 1, 1},
    {"Int", Fn::Int, 1, 1},
    {"Frac", Fn::Frac, 1, 1},
    {"Abs", Fn::Abs, 1, 1},
    {"Min", Fn::Min, 2, 2},
    {"Max", Fn::Max, 2, 2},
    {"Sqrt", Fn::Sqrt, 1, 1},
    {"Sin", Fn::Sin, 1, 1},
    {"Cos", Fn::Cos, 1, 1},
    {"ArcTan", Fn::ArcTan, 1, 1},
    {"Exp", Fn::Exp, 1, 1},
    {"Ln", Fn::Ln, 1, 1},
    {"Pi", Fn::Pi, 0, 0},
    {"DayOf", Fn::DayOf, 1, 1},
    {"MonthOf", Fn::MonthOf, 1, 1},
    {"YearOf", Fn::YearOf, 1, 1},
    {"DayOfWeek", Fn::DayOfWeek, 1, 1},
    {"EncodeDate", Fn::EncodeDate, 3, 3},
    {"EncodeTime", Fn::EncodeTime, 3, 4},
    {"IncMonth", Fn::IncMonth, 1, 2},
    {"DaysInMonth", Fn::DaysInMonth, 2, 2},
    {"IsLeapYear", Fn::IsLeapYear, 1, 1},
    {"Chr", Fn::Chr, 1, 1},
    {"Ord", Fn::Ord, 1, 1},
    {"ValidInt", Fn::ValidInt, 1, 1},
    {"ValidFloat", Fn::ValidFloat, 1, 1},
    {"ValidDate", Fn::ValidDate, 1, 1},
}};

// ---------------------------------------------------------------------------------------------
// Texts by characters (UTF-8)

// The byte offsets where the characters of s begin, and s.size() at the end.
std::vector<size_t> charStarts(std::string_view s) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(s.size());
  return starts;
}

size_t charCount(std::string_view s) { return charStarts(s).size() - 1; }

uint32_t decodeFirst(std::string_view s) {
  const auto c = static_cast<unsigned char>(s[0]);
  if (c < 0x80) return c;
  int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  uint32_t cp = c & (0x3F >> (len - 1));
  for (int k = 1; k < len && static_cast<size_t>(k) < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[static_cast<size_t>(k)]) & 0x3F);
  return cp;
}

std::string textOf(const Value& v, const Locale& loc) { return defaultText(v, loc); }

// Trim as the platform trims: characters up to the space.
std::string trimChars(std::string s, bool left, bool right) {
  size_t b = 0, e = s.size();
  if (left)
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  if (right)
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

std::string asciiCase(std::string s, bool upper) {
  for (char& c : s) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

std::string unicodeCase(const std::string& s, bool upper) {
  const QString q = QString::fromStdString(s);
  return (upper ? q.toUpper() : q.toLower()).toStdString();
}

std::string nameCaseOf(const std::string& s) {
  QString q = QString::fromStdString(s).toLower();
  bool start = true;
  for (QChar& c : q) {
    if (c.isLetter()) {
      if (start) c = c.toUpper();
      start = false;
    } else {
      start = c.isSpace() || c == QChar('-') || c == QChar('.');
    }
  }
  return q.toStdString();
}

// ---------------------------------------------------------------------------------------------
// Numbers and dates

std::optional<int64_t> parseInt(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) negative = s.front() == '-', s.remove_prefix(1);
  int base = 10;
  if (!s.empty() && s.front() == '$') base = 16, s.remove_prefix(1);
  else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) base = 16, s.remove_prefix(2);
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  if (v > static_cast<uint64_t>(INT64_MAX) + (negative ? 1 : 0)) return std::nullopt;
  return negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

int64_t dateTimeOf(const Value& v, const Locale& loc) {
  auto ms = toDateTimeMs(v, loc);
  if (!ms) throw EvalError("Hodnota " + defaultText(v, loc) + " není datum.");
  return *ms;
}

int32_t daysOf(int64_t ms) {
  return static_cast<int32_t>(ms >= 0 ? ms / util::kMsPerDay : -((-ms + util::kMsPerDay - 1) / util::kMsPerDay));
}

util::CivilDate civilOf(const Value& v, const Locale& loc) { return util::DecodeDate(daysOf(dateTimeOf(v, loc))); }

int intArg(const Value& v, const Locale& loc) {
  const int64_t i = toInt64(v, loc);
  if (i < INT32_MIN || i > INT32_MAX) throw EvalError("Číslo " + std::to_string(i) + " je mimo rozsah.");
  return static_cast<int>(i);
}

double checked(double v) {
  if (!std::isfinite(v)) throw EvalError("Výsledek není konečné číslo.");
  return v;
}

Value rounded(const Value& v, const Locale& loc, bool truncate) {
  if (auto* c = std::get_if<Currency>(&v)) {
    const int64_t s = c->scaled;
    if (truncate) return s / 10000;
    return toInt64(v, loc);  // half to even
  }
  if (std::holds_alternative<int64_t>(v)) return v;
  const double d = toDouble(v, loc);
  if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) throw EvalError("Číslo je mimo rozsah celých čísel.");
  return static_cast<int64_t>(truncate ? std::trunc(d) : std::nearbyint(d));
}

Value numeric(const Value& v, const Locale& loc) {
  if (auto* s = std::get_if<std::string>(&v)) {
    if (auto n = textToNumber(*s, loc)) return *n;
    throw EvalError("Text „" + *s + "“ není číslo.");
  }
  if (IsNull(v)) throw EvalError("Prázdnou hodnotu nelze použít jako číslo.");
  return v;
}

Value asCurrency(const Value& v, const Locale& loc) {
  const Value n = numeric(v, loc);
  if (std::holds_alternative<Currency>(n)) return n;
  if (auto* i = std::get_if<int64_t>(&n)) return Currency{*i * 10000};
  const double d = toDouble(n, loc) * 10000;
  if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) throw EvalError("Částka je mimo rozsah.");
  return Currency{static_cast<int64_t>(std::llround(d))};
}

}  // namespace

const Info* find(std::string_view name) {
  for (const Info& f : kFunctions)
    if (util::SameTextAscii(f.name, name)) return &f;
  return nullptr;
}

const Info& info(Fn fn) { return kFunctions[static_cast<size_t>(fn)]; }

Value call(Fn fn, std::span<const Value> a, const Locale& loc) {
  switch (fn) {
    case Fn::IIF: return isTrue(a[0], loc) ? a[1] : a[2];
    case Fn::FormatFloat: return formatFloat(textOf(a[0], loc), numeric(a[1], loc), loc);
    case Fn::FormatCurr: return formatFloat(textOf(a[0], loc), asCurrency(a[1], loc), loc);
    case Fn::FormatDateTime: {
      auto s = formatDateTime(textOf(a[0], loc), a[1], loc);
      if (!s) throw EvalError("Hodnota " + defaultText(a[1], loc) + " není datum.");
      return *s;
    }
    case Fn::Format: return formatValues(textOf(a[0], loc), a.subspan(1), loc);
    case Fn::Copy: {
      const std::string s = textOf(a[0], loc);
      const std::vector<size_t> starts = charStarts(s);
      const int64_t chars = static_cast<int64_t>(starts.size()) - 1;
      int64_t index = std::max<int64_t>(toInt64(a[1], loc), 1);
      int64_t count = a.size() > 2 ? toInt64(a[2], loc) : chars;
      if (index > chars || count <= 0) return std::string();
      const int64_t end = std::min(chars, index - 1 + std::min(count, chars));
      return s.substr(starts[static_cast<size_t>(index - 1)], starts[static_cast<size_t>(end)] - starts[static_cast<size_t>(index - 1)]);
    }
    case Fn::Length: return static_cast<int64_t>(charCount(textOf(a[0], loc)));
    case Fn::Pos: {
      const std::string sub = textOf(a[0], loc), s = textOf(a[1], loc);
      if (sub.empty()) return int64_t{0};
      const size_t at = s.find(sub);
      return at == std::string::npos ? int64_t{0} : static_cast<int64_t>(charCount(s.substr(0, at)) + 1);
    }
    case Fn::Trim: return trimChars(textOf(a[0], loc), true, true);
    case Fn::TrimLeft: return trimChars(textOf(a[0], loc), true, false);
    case Fn::TrimRight: return trimChars(textOf(a[0], loc), false, true);
    case Fn::UpperCase: return asciiCase(textOf(a[0], loc), true);
    case Fn::LowerCase: return asciiCase(textOf(a[0], loc), false);
    case Fn::AnsiUpperCase: return unicodeCase(textOf(a[0], loc), true);
    case Fn::AnsiLowerCase: return unicodeCase(textOf(a[0], loc), false);
    case Fn::NameCase: return nameCaseOf(textOf(a[0], loc));
    case Fn::CompareText: {
      const int c = asciiCase(textOf(a[0], loc), true).compare(asciiCase(textOf(a[1], loc), true));
      return int64_t{c < 0 ? -1 : c > 0 ? 1 : 0};
    }
    case Fn::QuotedStr: {
      std::string out = "'";
      for (char c : textOf(a[0], loc)) out += c == '\'' ? std::string("''") : std::string(1, c);
      return out + "'";
    }
    case Fn::IntToStr: return std::to_string(toInt64(numeric(a[0], loc), loc));
    case Fn::IntToHex: {
      const int64_t v = toInt64(numeric(a[0], loc), loc);
      const int digits = std::clamp(intArg(a[1], loc), 0, 32);
      char buf[32];
      auto [p, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(v), 16);
      std::string s = asciiCase(std::string(buf, p), true);
      if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
      return s;
    }
    case Fn::FloatToStr: {
      const Value n = numeric(a[0], loc);
      return std::holds_alternative<double>(n) || std::holds_alternative<Currency>(n) || std::holds_alternative<int64_t>(n)
                 ? defaultText(n, loc)
                 : floatToStr(toDouble(n, loc), loc);
    }
    case Fn::CurrToStr: return defaultText(asCurrency(a[0], loc), loc);
    case Fn::BoolToStr: return std::string(isTrue(a[0], loc) ? "True" : "False");
    case Fn::StrToFloat: {
      const std::string s = textOf(a[0], loc);
      if (auto d = util::ParseFloat(s, loc.dates)) return *d;
      throw EvalError("Text „" + s + "“ není číslo.");
    }
    case Fn::StrToInt: {
      const std::string s = textOf(a[0], loc);
      if (auto i = parseInt(s)) return *i;
      throw EvalError("Text „" + s + "“ není celé číslo.");
    }
    case Fn::StrToDate: {
      const std::string s = textOf(a[0], loc);
      if (auto d = util::StrToDate(s, loc.dates)) return Date{*d};
      throw EvalError("Text „" + s + "“ není datum.");
    }
    case Fn::StrToTime: {
      const std::string s = textOf(a[0], loc);
      if (auto t = util::StrToTime(s, loc.dates)) return Time{*t};
      throw EvalError("Text „" + s + "“ není čas.");
    }
    case Fn::StrToDateTime: {
      const std::string s = textOf(a[0], loc);
      if (auto t = util::StrToDateTime(s, loc.dates)) return DateTime{*t};
      throw EvalError("Text „" + s + "“ není datum a čas.");
    }
    case Fn::DateToStr: return util::FormatDateTime(loc.dates.shortDateFormat, static_cast<int64_t>(daysOf(dateTimeOf(a[0], loc))) * util::kMsPerDay, loc.dates);
    case Fn::TimeToStr: {
      const int64_t ms = dateTimeOf(a[0], loc);
      return util::FormatDateTime(loc.dates.longTimeFormat, ms - static_cast<int64_t>(daysOf(ms)) * util::kMsPerDay, loc.dates);
    }
    case Fn::DateTimeToStr: return util::FormatDateTime("c", dateTimeOf(a[0], loc), loc.dates);
    case Fn::VarToStr: return defaultText(a[0], loc);
    case Fn::Round: return rounded(numeric(a[0], loc), loc, false);
    case Fn::Trunc: return rounded(numeric(a[0], loc), loc, true);
    case Fn::Int:
    case Fn::Frac: {
      const Value n = numeric(a[0], loc);
      if (auto* c = std::get_if<Currency>(&n)) {
        const int64_t whole = c->scaled / 10000 * 10000;
        return Currency{fn == Fn::Int ? whole : c->scaled - whole};
      }
      if (std::holds_alternative<int64_t>(n)) return fn == Fn::Int ? n : Value{int64_t{0}};
      const double d = toDouble(n, loc);
      return fn == Fn::Int ? std::trunc(d) : d - std::trunc(d);
    }
    case Fn::Abs: {
      const Value n = numeric(a[0], loc);
      return compare(n, int64_t{0}, loc) < 0 ? negate(n, loc) : n;
    }
    case Fn::Min: return compare(a[1], a[0], loc) < 0 ? a[1] : a[0];
    case Fn::Max: return compare(a[1], a[0], loc) > 0 ? a[1] : a[0];
    case Fn::Sqrt: {
      const double d = toDouble(numeric(a[0], loc), loc);
      if (d < 0) throw EvalError("Odmocnina ze záporného čísla.");
      return std::sqrt(d);
    }
    case Fn::Sin: return checked(std::sin(toDouble(numeric(a[0], loc), loc)));
    case Fn::Cos: return checked(std::cos(toDouble(numeric(a[0], loc), loc)));
    case Fn::ArcTan: return checked(std::atan(toDouble(numeric(a[0], loc), loc)));
    case Fn::Exp: return checked(std::exp(toDouble(numeric(a[0], loc), loc)));
    case Fn::Ln: {
      const double d = toDouble(numeric(a[0], loc), loc);
      if (d <= 0) throw EvalError("Logaritmus čísla, které není kladné.");
      return std::log(d);
    }
    case Fn::Pi: return M_PI;
    case Fn::DayOf: return int64_t{civilOf(a[0], loc).day};
    case Fn::MonthOf: return int64_t{civilOf(a[0], loc).month};
    case Fn::YearOf: return int64_t{civilOf(a[0], loc).year};
    case Fn::DayOfWeek: return int64_t{util::DayOfWeek(daysOf(dateTimeOf(a[0], loc)))};
    case Fn::EncodeDate: {
      const int y = intArg(a[0], loc), m = intArg(a[1], loc), d = intArg(a[2], loc);
      if (!util::IsValidDate(y, m, d))
        throw EvalError("Datum " + std::to_string(d) + "." + std::to_string(m) + "." + std::to_string(y) + " neexistuje.");
      return Date{util::EncodeDate(y, m, d)};
    }
    case Fn::EncodeTime: {
      const int h = intArg(a[0], loc), n = intArg(a[1], loc), s = intArg(a[2], loc);
      const int ms = a.size() > 3 ? intArg(a[3], loc) : 0;
      if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) throw EvalError("Čas neexistuje.");
      return Time{((h * 60 + n) * 60 + s) * 1000 + ms};
    }
    case Fn::IncMonth: {
      const int64_t ms = dateTimeOf(a[0], loc);
      const int months = a.size() > 1 ? intArg(a[1], loc) : 1;
      const int32_t days = daysOf(ms);
      const util::CivilDate c = util::DecodeDate(days);
      const int64_t total = static_cast<int64_t>(c.year) * 12 + (c.month - 1) + months;
      const int year = static_cast<int>(total / 12), month = static_cast<int>(total % 12) + 1;
      if (year < 1 || year > 9999) throw EvalError("Datum je mimo rozsah.");
      const int day = std::min(c.day, util::DaysInMonth(year, month));
      const int32_t result = util::EncodeDate(year, month, day);
      if (std::holds_alternative<Date>(a[0])) return Date{result};
      return DateTime{static_cast<int64_t>(result) * util::kMsPerDay + (ms - static_cast<int64_t>(days) * util::kMsPerDay)};
    }
    case Fn::DaysInMonth: {
      const int y = intArg(a[0], loc), m = intArg(a[1], loc);
      if (m < 1 || m > 12) throw EvalError("Měsíc " + std::to_string(m) + " neexistuje.");
      return int64_t{util::DaysInMonth(y, m)};
    }
    case Fn::IsLeapYear: return util::IsLeapYear(intArg(a[0], loc));
    case Fn::Chr: {
      // Codes up to 255 are those of code page 1250, the platform's; beyond, Unicode.
      const int64_t code = toInt64(numeric(a[0], loc), loc);
      if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) throw EvalError("Znak s kódem " + std::to_string(code) + " neexistuje.");
      if (code < 256) return util::Cp1250ToUtf8(std::string(1, static_cast<char>(code)));
      std::string one;
      util::AppendUtf8(one, static_cast<char32_t>(code));
      return one;
    }
    case Fn::Ord: {
      const std::string s = textOf(a[0], loc);
      if (s.empty()) throw EvalError("Ord prázdného textu.");
      const uint32_t cp = decodeFirst(s);
      if (cp < 0x80) return int64_t{cp};
      std::string one;
      util::AppendUtf8(one, static_cast<char32_t>(cp));
      const std::string cp1250 = util::Utf8ToCp1250(one);
      if (cp1250 != "?") return int64_t{static_cast<unsigned char>(cp1250[0])};
      return int64_t{cp};
    }
    case Fn::ValidInt: return parseInt(textOf(a[0], loc)).has_value();
    case Fn::ValidFloat: return util::ParseFloat(textOf(a[0], loc), loc.dates).has_value();
    case Fn::ValidDate: return util::StrToDate(textOf(a[0], loc), loc.dates).has_value();
  }
  throw EvalError("Neznámá funkce.");
}

}  // namespace ventor::report::builtin
