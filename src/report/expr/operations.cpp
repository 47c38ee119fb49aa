#include "report/expr/operations.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "util/datetime.h"

namespace ventor::report {

namespace {

__extension__ typedef __int128 Int128;

constexpr int64_t kScale = 10000;

bool isText(const Value& v) { return std::holds_alternative<std::string>(v); }
bool isDateLike(const Value& v) { return v.index() >= 5 && v.index() <= 7; }

std::string describe(const Value& v, const Locale& loc) {
  if (isText(v)) return "text „" + std::get<std::string>(v) + "“";
  return defaultText(v, loc);
}

// A number in one of the three arithmetic forms.
struct Num {
  enum Kind { Int, Cur, Dbl } kind = Int;
  int64_t i = 0;  // Int: the value; Cur: scaled by 10^4
  double d = 0;
  double asDouble() const { return kind == Dbl ? d : kind == Cur ? static_cast<double>(i) / kScale : static_cast<double>(i); }
  Int128 scaled() const { return kind == Cur ? Int128{i} : Int128{i} * kScale; }
};

Num toNum(const Value& v, const Locale& loc) {
  switch (v.index()) {
    case 1: return {Num::Int, std::get<bool>(v) ? -1 : 0, 0};
    case 2: return {Num::Int, std::get<int64_t>(v), 0};
    case 3: return {Num::Dbl, 0, std::get<double>(v)};
    case 4: return {Num::Cur, std::get<Currency>(v).scaled, 0};
    case 5: return {Num::Int, std::get<Date>(v).days, 0};
    case 6: return {Num::Dbl, 0, static_cast<double>(std::get<Time>(v).ms) / util::kMsPerDay};
    case 7: return {Num::Dbl, 0, static_cast<double>(std::get<DateTime>(v).ms) / util::kMsPerDay};
    case 8:
      if (auto n = textToNumber(std::get<std::string>(v), loc)) return toNum(*n, loc);
      throw EvalError("Text „" + std::get<std::string>(v) + "“ nelze převést na číslo.");
    default: throw EvalError("Hodnotu " + describe(v, loc) + " nelze použít jako číslo.");
  }
}

Value fromNum(const Num& n) {
  switch (n.kind) {
    case Num::Int: return n.i;
    case Num::Cur: return Currency{n.i};
    default: return n.d;
  }
}

Value fromInt128(Int128 v, Num::Kind kind) {
  if (v >= std::numeric_limits<int64_t>::min() && v <= std::numeric_limits<int64_t>::max()) {
    return kind == Num::Cur ? Value{Currency{static_cast<int64_t>(v)}} : Value{static_cast<int64_t>(v)};
  }
  const double d = static_cast<double>(v);
  return kind == Num::Cur ? d / kScale : d;
}

// Rounds v / divisor half to even.
Int128 divRoundEven(Int128 v, Int128 divisor) {
  Int128 q = v / divisor, r = v % divisor;
  const Int128 twice = (r < 0 ? -r : r) * 2;
  if (twice > divisor || (twice == divisor && (q & 1))) q += (v < 0) ? -1 : 1;
  return q;
}

enum class Arith { Add, Sub, Mul };

// A floating-point result that overflowed is an error, as in the functions (Exp), never an
// infinity that would print as some number.
double finite(double v) {
  if (!std::isfinite(v)) throw EvalError("Výsledek je mimo rozsah čísel.");
  return v;
}

Value arithmetic(const Num& a, const Num& b, Arith op) {
  if (a.kind == Num::Dbl || b.kind == Num::Dbl) {
    const double x = a.asDouble(), y = b.asDouble();
    return finite(op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y);
  }
  if (a.kind == Num::Int && b.kind == Num::Int) {
    const Int128 x = a.i, y = b.i;
    return fromInt128(op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y, Num::Int);
  }
  // Currency with Currency or an integer: exact in ten-thousandths.
  if (op == Arith::Mul) {
    if (a.kind == Num::Cur && b.kind == Num::Cur) return fromInt128(divRoundEven(Int128{a.i} * b.i, kScale), Num::Cur);
    return fromInt128(Int128{a.i} * b.i, Num::Cur);  // one of them is an integer
  }
  const Int128 x = a.scaled(), y = b.scaled();
  return fromInt128(op == Arith::Add ? x + y : x - y, Num::Cur);
}

int64_t dateTimeMs(const Value& v) {
  switch (v.index()) {
    case 5: return static_cast<int64_t>(std::get<Date>(v).days) * util::kMsPerDay;
    case 6: return std::get<Time>(v).ms;
    default: return std::get<DateTime>(v).ms;
  }
}

// A date-like value moved by a number of days.
Value shiftDate(const Value& date, const Num& days, bool subtract) {
  if (std::holds_alternative<Date>(date) && days.kind == Num::Int) {
    const Int128 d = Int128{std::get<Date>(date).days} + (subtract ? -Int128{days.i} : Int128{days.i});
    if (d >= INT32_MIN && d <= INT32_MAX) return Date{static_cast<int32_t>(d)};
  }
  const double ms = std::llround(days.asDouble() * util::kMsPerDay);
  const double result = static_cast<double>(dateTimeMs(date)) + (subtract ? -ms : ms);
  if (std::fabs(result) > 9.0e17) throw EvalError("Datum je mimo rozsah.");
  return DateTime{static_cast<int64_t>(result)};
}

Value logicalOrBitwise(const Value& a, const Value& b, const Locale& loc, char op) {
  if (IsNull(a) || IsNull(b)) return {};
  auto asBool = [&](const Value& v) -> std::optional<bool> {
    if (auto* p = std::get_if<bool>(&v)) return *p;
    if (auto* s = std::get_if<std::string>(&v)) {
      if (*s == "True" || *s == "true" || *s == "TRUE") return true;
      if (*s == "False" || *s == "false" || *s == "FALSE") return false;
    }
    return std::nullopt;
  };
  auto x = asBool(a), y = asBool(b);
  if (x && y) {
    switch (op) {
      case '&': return *x && *y;
      case '|': return *x || *y;
      default: return *x != *y;
    }
  }
  const int64_t i = toInt64(a, loc), j = toInt64(b, loc);
  switch (op) {
    case '&': return i & j;
    case '|': return i | j;
    default: return i ^ j;
  }
}

int sign(Int128 v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int compareNumbers(const Num& a, const Num& b) {
  if (a.kind != Num::Dbl && b.kind != Num::Dbl) return sign(a.scaled() - b.scaled());
  const double x = a.asDouble(), y = b.asDouble();
  return x < y ? -1 : x > y ? 1 : 0;
}

bool isNumberLike(const Value& v) { return v.index() >= 1 && v.index() <= 7; }

}  // namespace

std::optional<Value> textToNumber(std::string_view text, const Locale& loc) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::string_view digits = text;
  if (digits.front() == '+') digits.remove_prefix(1);
  int64_t i = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), i);
  if (ec == std::errc() && p == digits.data() + digits.size()) return Value{i};
  if (auto d = util::ParseFloat(text, loc.dates)) return Value{*d};
  return std::nullopt;
}

double toDouble(const Value& v, const Locale& loc) {
  if (IsNull(v)) throw EvalError("Prázdnou hodnotu nelze použít jako číslo.");
  return toNum(v, loc).asDouble();
}

int64_t toInt64(const Value& v, const Locale& loc) {
  if (IsNull(v)) throw EvalError("Prázdnou hodnotu nelze použít jako číslo.");
  const Num n = toNum(v, loc);
  switch (n.kind) {
    case Num::Int: return n.i;
    case Num::Cur: return static_cast<int64_t>(divRoundEven(n.i, kScale));
    default:
      if (!std::isfinite(n.d) || std::fabs(n.d) >= 9.2e18) throw EvalError("Číslo je mimo rozsah celých čísel.");
      return static_cast<int64_t>(std::nearbyint(n.d));  // the default rounding mode: half to even
  }
}

Value add(const Value& a, const Value& b, const Locale& loc) {
  if (IsNull(a) || IsNull(b)) return {};
  if (isText(a) && isText(b)) return std::get<std::string>(a) + std::get<std::string>(b);
  if (std::holds_alternative<Date>(a) && std::holds_alternative<Time>(b))
    return DateTime{dateTimeMs(a) + std::get<Time>(b).ms};
  if (std::holds_alternative<Time>(a) && std::holds_alternative<Date>(b))
    return DateTime{dateTimeMs(b) + std::get<Time>(a).ms};
  if (isDateLike(a) && !isDateLike(b)) return shiftDate(a, toNum(b, loc), false);
  if (isDateLike(b) && !isDateLike(a)) return shiftDate(b, toNum(a, loc), false);
  return arithmetic(toNum(a, loc), toNum(b, loc), Arith::Add);
}

Value subtract(const Value& a, const Value& b, const Locale& loc) {
  if (IsNull(a) || IsNull(b)) return {};
  if (std::holds_alternative<Date>(a) && std::holds_alternative<Date>(b))
    return int64_t{std::get<Date>(a).days} - std::get<Date>(b).days;
  if (isDateLike(a) && isDateLike(b)) return static_cast<double>(dateTimeMs(a) - dateTimeMs(b)) / util::kMsPerDay;
  if (isDateLike(a)) return shiftDate(a, toNum(b, loc), true);
  return arithmetic(toNum(a, loc), toNum(b, loc), Arith::Sub);
}

Value multiply(const Value& a, const Value& b, const Locale& loc) {
  if (IsNull(a) || IsNull(b)) return {};
  return arithmetic(toNum(a, loc), toNum(b, loc), Arith::Mul);
}

Value divide(const Value& a, const Value& b, const Locale& loc) {
  if (IsNull(a) || IsNull(b)) return {};
  const double y = toNum(b, loc).asDouble();
  if (y == 0) throw EvalError("Dělení nulou.");
  return finite(toNum(a, loc).asDouble() / y);
}

Value intDivide(const Value& a, const Value& b, const Locale& loc) {
  if (IsNull(a) || IsNull(b)) return {};
  const int64_t y = toInt64(b, loc);
  if (y == 0) throw EvalError("Dělení nulou.");
  const int64_t x = toInt64(a, loc);
  if (x == std::numeric_limits<int64_t>::min() && y == -1) return -static_cast<double>(x);
  return x / y;
}

Value modulo(const Value& a, const Value& b, const Locale& loc) {
  if (IsNull(a) || IsNull(b)) return {};
  const int64_t y = toInt64(b, loc);
  if (y == 0) throw EvalError("Dělení nulou.");
  const int64_t x = toInt64(a, loc);
  if (y == -1) return int64_t{0};
  return x % y;
}

Value negate(const Value& a, const Locale& loc) {
  if (IsNull(a)) return {};
  if (auto* d = std::get_if<Date>(&a)) return int64_t{-d->days};
  const Num n = toNum(a, loc);
  if (n.kind == Num::Dbl) return -n.d;
  if (n.i == std::numeric_limits<int64_t>::min()) return -n.asDouble();
  return fromNum({n.kind, -n.i, 0});
}

Value logicalNot(const Value& a, const Locale& loc) {
  if (IsNull(a)) return {};
  if (auto* b = std::get_if<bool>(&a)) return !*b;
  if (auto* s = std::get_if<std::string>(&a)) {
    if (*s == "True" || *s == "true" || *s == "TRUE") return false;
    if (*s == "False" || *s == "false" || *s == "FALSE") return true;
  }
  return ~toInt64(a, loc);
}

Value logicalAnd(const Value& a, const Value& b, const Locale& loc) { return logicalOrBitwise(a, b, loc, '&'); }
Value logicalOr(const Value& a, const Value& b, const Locale& loc) { return logicalOrBitwise(a, b, loc, '|'); }
Value logicalXor(const Value& a, const Value& b, const Locale& loc) { return logicalOrBitwise(a, b, loc, '^'); }

Value shiftLeft(const Value& a, const Value& b, const Locale& loc) {
  if (IsNull(a) || IsNull(b)) return {};
  const int64_t n = toInt64(b, loc);
  return n < 0 || n > 63 ? int64_t{0} : static_cast<int64_t>(static_cast<uint64_t>(toInt64(a, loc)) << n);
}

Value shiftRight(const Value& a, const Value& b, const Locale& loc) {
  if (IsNull(a) || IsNull(b)) return {};
  const int64_t n = toInt64(b, loc);
  return n < 0 || n > 63 ? int64_t{0} : static_cast<int64_t>(static_cast<uint64_t>(toInt64(a, loc)) >> n);
}

int compare(const Value& a, const Value& b, const Locale& loc) {
  const bool na = IsNull(a), nb = IsNull(b);
  if (na || nb) return na && nb ? 0 : na ? -1 : 1;
  if (isText(a) && isText(b)) {
    const int c = std::get<std::string>(a).compare(std::get<std::string>(b));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (std::holds_alternative<bool>(a) && std::holds_alternative<bool>(b))
    return static_cast<int>(std::get<bool>(a)) - static_cast<int>(std::get<bool>(b));
  if (isDateLike(a) && isDateLike(b)) {
    const int64_t x = dateTimeMs(a), y = dateTimeMs(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (auto* x = std::get_if<Bytes>(&a))
    if (auto* y = std::get_if<Bytes>(&b)) return x->data.compare(y->data) < 0 ? -1 : x->data == y->data ? 0 : 1;
  if ((isNumberLike(a) || isText(a)) && (isNumberLike(b) || isText(b))) {
    try {
      return compareNumbers(toNum(a, loc), toNum(b, loc));
    } catch (const EvalError&) {
      // A text that spells no number compares as text.
    }
  }
  const int c = defaultText(a, loc).compare(defaultText(b, loc));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool equal(const Value& a, const Value& b, const Locale& loc) { return compare(a, b, loc) == 0; }

bool isTrue(const Value& v, const Locale& loc) {
  switch (v.index()) {
    case 1: return std::get<bool>(v);
    case 2: return std::get<int64_t>(v) != 0;
    case 3: return std::get<double>(v) != 0;
    case 4: return std::get<Currency>(v).scaled != 0;
    case 5: return std::get<Date>(v).days != 0;
    case 6: return std::get<Time>(v).ms != 0;
    case 7: return std::get<DateTime>(v).ms != 0;
    case 8: {
      const std::string& s = std::get<std::string>(v);
      if (s == "True" || s == "true" || s == "TRUE") return true;
      if (auto n = textToNumber(s, loc)) return isTrue(*n, loc);
      return false;
    }
    default: return false;
  }
}

void Accumulator::add(const Value& v, const Locale& loc) {
  ++records_;
  if (IsNull(v)) return;
  if (values_ == 0 || compare(v, min_, loc) < 0) min_ = v;
  if (values_ == 0 || compare(v, max_, loc) > 0) max_ = v;
  ++values_;
  try {
    const Num n = toNum(v, loc);
    if (n.kind == Num::Dbl) {
      anyDouble_ = true;
      inexact_ += n.d;
    } else {
      exact_ += n.scaled();
      anyCurrency_ |= n.kind == Num::Cur;
    }
  } catch (const EvalError&) {
    // Texts that are no number still have a MIN and MAX; only their SUM and AVG fail.
    nonNumeric_ = defaultText(v, loc);
  }
}

Value Accumulator::result(AggregateFunction f) const {
  switch (f) {
    case AggregateFunction::Count: return records_;
    case AggregateFunction::Min: return min_;
    case AggregateFunction::Max: return max_;
    case AggregateFunction::Sum:
      if (nonNumeric_) throw EvalError("Text „" + *nonNumeric_ + "“ nelze sčítat.");
      if (anyDouble_) return finite(static_cast<double>(inexact_ + static_cast<long double>(exact_) / kScale));
      if (anyCurrency_) return fromInt128(exact_, Num::Cur);
      return fromInt128(exact_ / kScale, Num::Int);
    case AggregateFunction::Avg:
      if (nonNumeric_) throw EvalError("Text „" + *nonNumeric_ + "“ nelze sčítat.");
      if (values_ == 0) return {};
      return finite(static_cast<double>((inexact_ + static_cast<long double>(exact_) / kScale) / values_));
  }
  return {};
}

}  // namespace ventor::report
