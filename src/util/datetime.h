// Dates and times as the program counts them, with the parsing and formatting rules of the
// platform the report packages come from.
//
// A date is a day number counted from 1899-12-30 (day 0), so that date arithmetic in report
// expressions (a date plus 30) works as it does in the templates' own language. A time of day
// is milliseconds since midnight; a date-time is milliseconds since 1899-12-30 00:00. All
// three are exact integers: nothing is lost through floating point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/formats.h"

namespace ventor::util {

inline constexpr int64_t kMsPerDay = 86400000;

struct CivilDate {
  int year = 0, month = 0, day = 0;
};

int32_t EncodeDate(int year, int month, int day);  // no check: see IsValidDate
CivilDate DecodeDate(int32_t days);
bool IsValidDate(int year, int month, int day);
int DaysInMonth(int year, int month);
bool IsLeapYear(int year);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(int64_t days);

// Today and now in local time.
int32_t Today();
int64_t Now();

// Parses a date under the settings: up to three numbers separated by the date separator, in
// the order in which d, m and y stand in the short date format; a missing year is the
// current year, a year of one or two digits lies in the current century; the date must
// exist. Blanks around the text are allowed.
std::optional<int32_t> StrToDate(std::string_view text, const FormatSettings& fs);
// hh:mm[:ss[.zzz]] with an optional AM/PM; the hour below 24.
std::optional<int32_t> StrToTime(std::string_view text, const FormatSettings& fs);
// A date, optionally followed by blanks and a time; or a time alone (on day 0).
std::optional<int64_t> StrToDateTime(std::string_view text, const FormatSettings& fs);

// Formats with the platform's date-time patterns: d dd ddd dddd ddddd dddddd, m mm mmm mmmm
// (minutes after h), yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, am/pm, a/p, ampm, '/' and ':'
// (the settings' separators), quoted literals. Texts are code page 1250.
std::string FormatDateTime(std::string_view pattern, int64_t dateTimeMs, const FormatSettings& fs);
std::string DateToStr(int32_t days, const FormatSettings& fs);
std::string TimeToStr(int32_t ms, const FormatSettings& fs);
// The date, and the time when it is not midnight.
std::string DateTimeToStr(int64_t dateTimeMs, const FormatSettings& fs);

}  // namespace ventor::util
