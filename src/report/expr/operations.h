// Values as the templates' expression language treats them (variant semantics).
//
//  - null spreads through arithmetic and concatenation; it equals only null and sorts
//    before everything else; as a condition it is false;
//  - integers stay integers (a result beyond 64 bits becomes floating point), Currency stays
//    exact against integers and Currency, anything with a floating-point number is one;
//    `/` always divides in floating point, `div` and `mod` in integers;
//  - a text meets a number as the number it spells in the locale's form (an error if it
//    spells none); text + text concatenates;
//  - booleans count as -1 and 0 where a number is needed;
//  - dates are day numbers: a date plus days is a date, a date plus a time a date-time,
//    a date minus a date the days between them.
// Operations that cannot be done throw EvalError; the evaluator turns it into a marker.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "report/data/dataset.h"
#include "report/expr/format.h"

namespace ventor::report {

class EvalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Value add(const Value& a, const Value& b, const Locale& loc);
Value subtract(const Value& a, const Value& b, const Locale& loc);
Value multiply(const Value& a, const Value& b, const Locale& loc);
Value divide(const Value& a, const Value& b, const Locale& loc);
Value intDivide(const Value& a, const Value& b, const Locale& loc);
Value modulo(const Value& a, const Value& b, const Locale& loc);
Value negate(const Value& a, const Locale& loc);
// Logical for booleans, bitwise for integers.
Value logicalNot(const Value& a, const Locale& loc);
Value logicalAnd(const Value& a, const Value& b, const Locale& loc);
Value logicalOr(const Value& a, const Value& b, const Locale& loc);
Value logicalXor(const Value& a, const Value& b, const Locale& loc);
Value shiftLeft(const Value& a, const Value& b, const Locale& loc);
Value shiftRight(const Value& a, const Value& b, const Locale& loc);

// Negative, zero or positive. Texts compare by their bytes (case-sensitive); a text and a
// number compare as numbers when the text spells one, else as texts.
int compare(const Value& a, const Value& b, const Locale& loc);
bool equal(const Value& a, const Value& b, const Locale& loc);

// The value as a condition: booleans; numbers and dates when not zero; the texts "True"
// and "False" and numeric texts; everything else (null included) is false.
bool isTrue(const Value& v, const Locale& loc);

// Conversions for the built-in functions; throw EvalError when the value is no number.
double toDouble(const Value& v, const Locale& loc);
// Floating-point numbers are rounded half to even, as the platform converts them.
int64_t toInt64(const Value& v, const Locale& loc);
// A text's number: an integer when it has no decimals, else floating point; nullopt when
// the text is no number.
std::optional<Value> textToNumber(std::string_view text, const Locale& loc);

enum class AggregateFunction : uint8_t { Sum, Avg, Min, Max, Count };

// The running state of one aggregate. Sums of integers and Currency are exact. Null
// values are left out of SUM, AVG, MIN and MAX; COUNT counts records.
class Accumulator {
 public:
  // Adds one record's value.
  void add(const Value& v, const Locale& loc);
  // Counts a record for COUNT without a value.
  void addRecord() { ++records_; }
  // SUM of nothing is 0, COUNT of nothing 0, AVG, MIN and MAX of nothing null. SUM and AVG
  // throw EvalError when a value was a text that spells no number.
  Value result(AggregateFunction f) const;
  void reset() { *this = Accumulator{}; }

 private:
  int64_t records_ = 0;
  int64_t values_ = 0;
  bool anyDouble_ = false, anyCurrency_ = false;
  __extension__ __int128 exact_ = 0;  // sum of the exact values, scaled by 10^4
  long double inexact_ = 0;
  Value min_, max_;
  std::optional<std::string> nonNumeric_;
};

}  // namespace ventor::report
