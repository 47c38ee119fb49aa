#include "util/datetime.h"

#include <cctype>
#include <chrono>
#include <ctime>

namespace ventor::util {

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian), after H. Hinnant.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(y + (m <= 2)), m, d};
}

const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);  // day 0 of the program's count

std::tm LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// A small scanner over the text, as the platform's date and time parsing reads it.
struct Scanner {
  std::string_view t;
  size_t i = 0;
  void SkipBlanks() {
    while (i < t.size() && t[i] == ' ') ++i;
  }
  bool Char(char c) {
    SkipBlanks();
    if (i < t.size() && t[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  // Up to `maxDigits` digits; returns the number and how many digits were read.
  bool Number(int& value, int& digits, int maxDigits = 4) {
    SkipBlanks();
    value = 0;
    digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
      if (digits == maxDigits) return false;
      value = value * 10 + (t[i] - '0');
      ++digits;
      ++i;
    }
    return digits > 0;
  }
  bool AtEnd() {
    SkipBlanks();
    return i == t.size();
  }
};

enum class DateOrder { MDY, DMY, YMD };

DateOrder GetDateOrder(const std::string& format) {
  for (char c : format) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'E':
      case 'Y': return DateOrder::YMD;
      case 'M': return DateOrder::MDY;
      case 'D': return DateOrder::DMY;
      default: break;
    }
  }
  return DateOrder::MDY;
}

std::optional<int32_t> ScanDate(Scanner& s, const FormatSettings& fs) {
  int n1, n2, n3 = 0, l1, l2, l3 = 0;
  if (!s.Number(n1, l1)) return std::nullopt;
  if (!s.Char(fs.dateSeparator)) return std::nullopt;
  if (!s.Number(n2, l2)) return std::nullopt;
  bool three = false;
  if (s.Char(fs.dateSeparator)) {
    if (!s.Number(n3, l3)) return std::nullopt;
    three = true;
  }
  const int currentYear = LocalNow().tm_year + 1900;
  int y, m, d, yearDigits = 4;
  switch (GetDateOrder(fs.shortDateFormat)) {
    case DateOrder::MDY:
      if (three) { y = n3; yearDigits = l3; m = n1; d = n2; } else { y = currentYear; m = n1; d = n2; }
      break;
    case DateOrder::DMY:
      if (three) { y = n3; yearDigits = l3; m = n2; d = n1; } else { y = currentYear; m = n2; d = n1; }
      break;
    case DateOrder::YMD:
      if (three) { y = n1; yearDigits = l1; m = n2; d = n3; } else { y = currentYear; m = n1; d = n2; }
      break;
  }
  if (yearDigits <= 2) y += currentYear / 100 * 100;
  if (!IsValidDate(y, m, d)) return std::nullopt;
  return EncodeDate(y, m, d);
}

bool MatchWord(Scanner& s, const std::string& word) {
  s.SkipBlanks();
  if (word.empty() || s.t.size() - s.i < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(s.t[s.i + k])) != std::toupper(static_cast<unsigned char>(word[k])))
      return false;
  s.i += word.size();
  return true;
}

std::optional<int32_t> ScanTime(Scanner& s, const FormatSettings& fs) {
  int h, m = 0, sec = 0, ms = 0, digits;
  if (!s.Number(h, digits, 2)) return std::nullopt;
  bool hasMinutes = false;
  if (s.Char(fs.timeSeparator)) {
    if (!s.Number(m, digits, 2)) return std::nullopt;
    hasMinutes = true;
    if (s.Char(fs.timeSeparator)) {
      if (!s.Number(sec, digits, 2)) return std::nullopt;
      if (s.i < s.t.size() && (s.t[s.i] == '.' || s.t[s.i] == fs.decimalSeparator)) {
        ++s.i;
        if (!s.Number(ms, digits, 3)) return std::nullopt;
        for (; digits < 3; ++digits) ms *= 10;
      }
    }
  }
  int pm = -1;
  if (MatchWord(s, fs.timeAMString) || MatchWord(s, "AM")) pm = 0;
  else if (MatchWord(s, fs.timePMString) || MatchWord(s, "PM")) pm = 1;
  if (!hasMinutes && pm < 0) return std::nullopt;
  if (pm >= 0) {
    if (h == 0 || h > 12) return std::nullopt;
    if (h == 12) h = 0;
    if (pm == 1) h += 12;
  }
  if (h > 23 || m > 59 || sec > 59) return std::nullopt;
  return ((h * 60 + m) * 60 + sec) * 1000 + ms;
}

void AppendNumber(std::string& out, int64_t v, int width) {
  std::string s = std::to_string(v < 0 ? -v : v);
  if (v < 0) out += '-';
  for (int k = static_cast<int>(s.size()); k < width; ++k) out += '0';
  out += s;
}

void FormatInto(std::string& out, std::string_view pattern, int64_t dt, const FormatSettings& fs, int depth);

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

int32_t EncodeDate(int year, int month, int day) {
  return static_cast<int32_t>(DaysFromCivil(year, month, day) - kEpochOffset);
}

CivilDate DecodeDate(int32_t days) { return CivilFromDays(static_cast<int64_t>(days) + kEpochOffset); }

int DayOfWeek(int64_t days) {
  // Day 0 (1899-12-30) was a Saturday.
  int r = static_cast<int>((days % 7 + 7 + 6) % 7);
  return r + 1;
}

int32_t Today() {
  std::tm tm = LocalNow();
  return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

int64_t Now() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return static_cast<int64_t>(EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday)) * kMsPerDay +
         ((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 1000 + ms;
}

std::optional<int32_t> StrToDate(std::string_view text, const FormatSettings& fs) {
  Scanner s{text};
  auto d = ScanDate(s, fs);
  if (!d || !s.AtEnd()) return std::nullopt;
  return d;
}

std::optional<int32_t> StrToTime(std::string_view text, const FormatSettings& fs) {
  Scanner s{text};
  auto t = ScanTime(s, fs);
  if (!t || !s.AtEnd()) return std::nullopt;
  return t;
}

std::optional<int64_t> StrToDateTime(std::string_view text, const FormatSettings& fs) {
  Scanner s{text};
  if (auto d = ScanDate(s, fs)) {
    int64_t result = static_cast<int64_t>(*d) * kMsPerDay;
    if (s.AtEnd()) return result;
    auto t = ScanTime(s, fs);
    if (!t || !s.AtEnd()) return std::nullopt;
    return result + *t;
  }
  Scanner s2{text};
  auto t = ScanTime(s2, fs);
  if (!t || !s2.AtEnd()) return std::nullopt;
  return *t;
}

namespace {

void FormatInto(std::string& out, std::string_view p, int64_t dt, const FormatSettings& fs, int depth) {
  if (depth > 2) return;
  // Floor division that holds over the whole range: values out of any calendar may come from
  // report expressions, and must format as something rather than overflow.
  int64_t days = dt / kMsPerDay, msOfDay = dt % kMsPerDay;
  if (msOfDay < 0) {
    msOfDay += kMsPerDay;
    --days;
  }
  CivilDate cd = CivilFromDays(days + kEpochOffset);
  int hour = static_cast<int>(msOfDay / 3600000), minute = static_cast<int>(msOfDay / 60000 % 60);
  int second = static_cast<int>(msOfDay / 1000 % 60), milli = static_cast<int>(msOfDay % 1000);
  int dow = DayOfWeek(days) - 1;

  // An am/pm marker anywhere in the pattern makes hours count from 1 to 12.
  bool twelve = false;
  for (size_t k = 0; k + 1 < p.size(); ++k) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(p[k])));
    if (c == 'A' && (p.substr(k).size() >= 3) &&
        (std::toupper(static_cast<unsigned char>(p[k + 1])) == 'M' || p[k + 1] == '/'))
      twelve = true;
  }
  auto upper = [&](size_t k) { return k < p.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(p[k]))) : '\0'; };
  auto count = [&](size_t k, char c) {
    size_t n = 0;
    while (upper(k + n) == c) ++n;
    return n;
  };
  bool lastWasHour = false;
  size_t i = 0;
  while (i < p.size()) {
    char c = upper(i);
    bool hourToken = false;
    switch (c) {
      case '\'':
      case '"': {
        char q = p[i++];
        while (i < p.size() && p[i] != q) out += p[i++];
        if (i < p.size()) ++i;
        break;
      }
      case '/': out += fs.dateSeparator; ++i; break;
      case ':': out += fs.timeSeparator; ++i; break;
      case 'Y': {
        size_t n = count(i, 'Y');
        if (n <= 2) AppendNumber(out, cd.year % 100, 2);
        else AppendNumber(out, cd.year, 4);
        i += n;
        break;
      }
      case 'M': {
        size_t n = count(i, 'M');
        if (lastWasHour && n <= 2) {
          AppendNumber(out, minute, n == 2 ? 2 : 1);
        } else if (n == 1 || n == 2) {
          AppendNumber(out, cd.month, static_cast<int>(n));
        } else if (n == 3) {
          out += fs.shortMonthNames[cd.month - 1];
        } else {
          out += fs.longMonthNames[cd.month - 1];
        }
        i += n;
        break;
      }
      case 'D': {
        size_t n = count(i, 'D');
        if (n <= 2) AppendNumber(out, cd.day, static_cast<int>(n));
        else if (n == 3) out += fs.shortDayNames[dow];
        else if (n == 4) out += fs.longDayNames[dow];
        else if (n == 5) FormatInto(out, fs.shortDateFormat, dt, fs, depth + 1);
        else FormatInto(out, fs.longDateFormat, dt, fs, depth + 1);
        i += n;
        break;
      }
      case 'H': {
        size_t n = count(i, 'H');
        int h = hour;
        if (twelve) {
          h %= 12;
          if (h == 0) h = 12;
        }
        AppendNumber(out, h, n >= 2 ? 2 : 1);
        i += n;
        hourToken = true;
        break;
      }
      case 'N': {
        size_t n = count(i, 'N');
        AppendNumber(out, minute, n >= 2 ? 2 : 1);
        i += n;
        break;
      }
      case 'S': {
        size_t n = count(i, 'S');
        AppendNumber(out, second, n >= 2 ? 2 : 1);
        i += n;
        break;
      }
      case 'Z': {
        size_t n = count(i, 'Z');
        AppendNumber(out, milli, n >= 3 ? 3 : 1);
        i += n;
        break;
      }
      case 'T': {
        size_t n = count(i, 'T');
        FormatInto(out, n >= 2 ? fs.longTimeFormat : fs.shortTimeFormat, dt, fs, depth + 1);
        i += n;
        break;
      }
      case 'C': {
        FormatInto(out, fs.shortDateFormat, dt, fs, depth + 1);
        if (msOfDay != 0) {
          out += ' ';
          FormatInto(out, fs.longTimeFormat, dt, fs, depth + 1);
        }
        ++i;
        break;
      }
      case 'A': {
        std::string rest(p.substr(i, 5));
        for (char& ch : rest) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (rest.rfind("AM/PM", 0) == 0) {
          out += hour < 12 ? p.substr(i, 2) : p.substr(i + 3, 2);
          i += 5;
        } else if (rest.rfind("A/P", 0) == 0) {
          out += hour < 12 ? p[i] : p[i + 2];
          i += 3;
        } else if (rest.rfind("AMPM", 0) == 0) {
          out += hour < 12 ? fs.timeAMString : fs.timePMString;
          i += 4;
        } else {
          out += p[i++];
        }
        break;
      }
      default: out += p[i++]; break;
    }
    // Only letters count as the previous token: 'hh:mm' shows minutes.
    if (c >= 'A' && c <= 'Z') lastWasHour = hourToken;
  }
}

}  // namespace

std::string FormatDateTime(std::string_view pattern, int64_t dt, const FormatSettings& fs) {
  std::string out;
  if (pattern.empty()) pattern = "c";
  FormatInto(out, pattern, dt, fs, 0);
  return out;
}

std::string DateToStr(int32_t days, const FormatSettings& fs) {
  return FormatDateTime(fs.shortDateFormat, static_cast<int64_t>(days) * kMsPerDay, fs);
}

std::string TimeToStr(int32_t ms, const FormatSettings& fs) { return FormatDateTime(fs.longTimeFormat, ms, fs); }

std::string DateTimeToStr(int64_t dt, const FormatSettings& fs) { return FormatDateTime("c", dt, fs); }

}  // namespace ventor::util
