// The built-in functions of the expression language (internal to expr.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "report/data/dataset.h"
#include "report/expr/format.h"

namespace ventor::report::builtin {

enum class Fn : uint8_t {
  IIF, FormatFloat, FormatDateTime, FormatCurr, Format, Copy, Length, Pos, Trim, TrimLeft, TrimRight,
  UpperCase, AnsiUpperCase, LowerCase, AnsiLowerCase, NameCase, CompareText, QuotedStr, IntToStr, IntToHex,
  FloatToStr, CurrToStr, BoolToStr, StrToFloat, StrToInt, StrToDate, StrToTime, StrToDateTime, DateToStr,
  TimeToStr, DateTimeToStr, VarToStr, Round, Trunc, Int, Frac, Abs, Min, Max, Sqrt, Sin, Cos, ArcTan, Exp, Ln,
  Pi, DayOf, MonthOf, YearOf, DayOfWeek, EncodeDate, EncodeTime, IncMonth, DaysInMonth, IsLeapYear, Chr, Ord,
  ValidInt, ValidFloat, ValidDate
};

struct Info {
  std::string_view name;
  Fn fn;
  int minArgs, maxArgs;
};

// The function by name, without regard to ASCII case; null if there is none.
const Info* find(std::string_view name);
const Info& info(Fn fn);

// Calls a function other than IIF (which the evaluator does itself, lazily); Format gets
// its pattern followed by the items of its array. Throws EvalError.
Value call(Fn fn, std::span<const Value> args, const Locale& loc);

}  // namespace ventor::report::builtin
