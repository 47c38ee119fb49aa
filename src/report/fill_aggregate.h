// The accumulators of the aggregate functions SUM, AVG, MIN, MAX and COUNT.
//
// Sums stay exact as long as their values are: integers add up as integers, Currency as
// Currency (an integer with Currency gives Currency), and only a floating-point value turns
// the sum into a double. MIN and MAX compare numbers by value, texts and dates among their
// own kind. Null values are not counted by SUM, AVG, MIN and MAX.
#pragma once

#include <cstdint>

#include "report/value.h"

namespace ventor::report::fill {

enum class AggregateKind : uint8_t { Sum, Avg, Min, Max, Count };

class Accumulator {
 public:
  explicit Accumulator(AggregateKind kind = AggregateKind::Sum) : kind_(kind) {}

  AggregateKind kind() const { return kind_; }
  // One record: COUNT counts it, the others take its value.
  void add(const Value& v);
  // Merges what another accumulator of the same kind has taken.
  void merge(const Accumulator& other);
  void reset() { *this = Accumulator(kind_); }
  // SUM and COUNT of nothing are 0, AVG of nothing is 0, MIN and MAX of nothing are null.
  Value result() const;
  int64_t records() const { return records_; }

 private:
  enum class SumKind : uint8_t { Integer, Currency, Double };
  void addNumber(const Value& v);

  AggregateKind kind_;
  int64_t records_ = 0;  // records seen (COUNT)
  int64_t values_ = 0;   // non-null values taken
  SumKind sumKind_ = SumKind::Integer;
  int64_t intSum_ = 0;   // Integer: the sum; Currency: the scaled sum
  double doubleSum_ = 0;
  Value extreme_;        // MIN / MAX so far
};

}  // namespace ventor::report::fill
