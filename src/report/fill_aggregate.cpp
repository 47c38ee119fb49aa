#include "report/fill_aggregate.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace ventor::report::fill {

namespace {

bool isNumber(const Value& v) {
  return std::holds_alternative<int64_t>(v) || std::holds_alternative<double>(v) ||
         std::holds_alternative<Currency>(v) || std::holds_alternative<bool>(v);
}

double toDouble(const Value& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* c = std::get_if<Currency>(&v)) return static_cast<double>(c->scaled) / 10000.0;
  if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  return 0;
}

// Days (with the fraction of the day) of a date-like value, for ordering.
bool dateOf(const Value& v, double& days) {
  if (const auto* d = std::get_if<Date>(&v)) days = d->days;
  else if (const auto* dt = std::get_if<DateTime>(&v)) days = static_cast<double>(dt->ms) / 86400000.0;
  else if (const auto* t = std::get_if<Time>(&v)) days = t->ms / 86400000.0;
  else return false;
  return true;
}

// a < b for values of comparable kinds; false when they cannot be compared.
bool less(const Value& a, const Value& b) {
  if (isNumber(a) && isNumber(b)) {
    if (const auto* ca = std::get_if<Currency>(&a))
      if (const auto* cb = std::get_if<Currency>(&b)) return ca->scaled < cb->scaled;
    if (const auto* ia = std::get_if<int64_t>(&a))
      if (const auto* ib = std::get_if<int64_t>(&b)) return *ia < *ib;
    return toDouble(a) < toDouble(b);
  }
  double da = 0, db = 0;
  if (dateOf(a, da) && dateOf(b, db)) return da < db;
  const auto* sa = std::get_if<std::string>(&a);
  const auto* sb = std::get_if<std::string>(&b);
  if (sa && sb) return *sa < *sb;
  return false;
}

bool addOverflows(int64_t a, int64_t b) {
  return (b > 0 && a > std::numeric_limits<int64_t>::max() - b) || (b < 0 && a < std::numeric_limits<int64_t>::min() - b);
}

}  // namespace

void Accumulator::addNumber(const Value& v) {
  if (sumKind_ != SumKind::Double) {
    if (const auto* c = std::get_if<Currency>(&v)) {
      if (sumKind_ == SumKind::Integer) {
        // The integers so far become Currency.
        if (std::abs(intSum_) < std::numeric_limits<int64_t>::max() / 10000) {
          intSum_ *= 10000;
          sumKind_ = SumKind::Currency;
        } else {
          doubleSum_ = static_cast<double>(intSum_);
          sumKind_ = SumKind::Double;
        }
      }
      if (sumKind_ == SumKind::Currency) {
        if (!addOverflows(intSum_, c->scaled)) {
          intSum_ += c->scaled;
          return;
        }
        doubleSum_ = static_cast<double>(intSum_) / 10000.0;
        sumKind_ = SumKind::Double;
      }
    } else if (std::holds_alternative<int64_t>(v) || std::holds_alternative<bool>(v)) {
      const int64_t i = std::holds_alternative<bool>(v) ? (std::get<bool>(v) ? 1 : 0) : std::get<int64_t>(v);
      const bool currency = sumKind_ == SumKind::Currency;
      const int64_t scaled = currency ? i * 10000 : i;
      if ((!currency || std::abs(i) < std::numeric_limits<int64_t>::max() / 10000) && !addOverflows(intSum_, scaled)) {
        intSum_ += scaled;
        return;
      }
      doubleSum_ = currency ? static_cast<double>(intSum_) / 10000.0 : static_cast<double>(intSum_);
      sumKind_ = SumKind::Double;
    } else {
      doubleSum_ = sumKind_ == SumKind::Currency ? static_cast<double>(intSum_) / 10000.0 : static_cast<double>(intSum_);
      sumKind_ = SumKind::Double;
    }
  }
  doubleSum_ += toDouble(v);
}

void Accumulator::add(const Value& v) {
  ++records_;
  if (kind_ == AggregateKind::Count || IsNull(v)) return;
  switch (kind_) {
    case AggregateKind::Sum:
    case AggregateKind::Avg:
      if (!isNumber(v)) return;
      ++values_;
      addNumber(v);
      return;
    case AggregateKind::Min:
    case AggregateKind::Max:
      ++values_;
      if (IsNull(extreme_) || (kind_ == AggregateKind::Min ? less(v, extreme_) : less(extreme_, v))) extreme_ = v;
      return;
    case AggregateKind::Count: return;
  }
}

void Accumulator::merge(const Accumulator& other) {
  records_ += other.records_;
  switch (kind_) {
    case AggregateKind::Count: return;
    case AggregateKind::Min:
    case AggregateKind::Max:
      if (!IsNull(other.extreme_) &&
          (IsNull(extreme_) || (kind_ == AggregateKind::Min ? less(other.extreme_, extreme_) : less(extreme_, other.extreme_))))
        extreme_ = other.extreme_;
      values_ += other.values_;
      return;
    case AggregateKind::Sum:
    case AggregateKind::Avg: {
      values_ += other.values_;
      switch (other.sumKind_) {
        case SumKind::Integer: addNumber(Value(other.intSum_)); break;
        case SumKind::Currency: addNumber(Value(Currency{other.intSum_})); break;
        case SumKind::Double: addNumber(Value(other.doubleSum_)); break;
      }
      return;
    }
  }
}

Value Accumulator::result() const {
  switch (kind_) {
    case AggregateKind::Count: return Value(records_);
    case AggregateKind::Min:
    case AggregateKind::Max: return extreme_;
    case AggregateKind::Sum:
      switch (sumKind_) {
        case SumKind::Integer: return Value(intSum_);
        case SumKind::Currency: return Value(Currency{intSum_});
        case SumKind::Double: return Value(doubleSum_);
      }
      return Value(int64_t{0});
    case AggregateKind::Avg: {
      if (values_ == 0) return Value(0.0);
      const double sum = sumKind_ == SumKind::Integer    ? static_cast<double>(intSum_)
                         : sumKind_ == SumKind::Currency ? static_cast<double>(intSum_) / 10000.0
                                                         : doubleSum_;
      return Value(sum / static_cast<double>(values_));
    }
  }
  return {};
}

}  // namespace ventor::report::fill
