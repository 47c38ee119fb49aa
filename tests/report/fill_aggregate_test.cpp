// The aggregate accumulators: exact sums, the kind of the result, empty inputs, nulls.
#include <gtest/gtest.h>

#include "report/fill_aggregate.h"

namespace ventor::report::fill {
namespace {

Value acc(AggregateKind kind, std::vector<Value> values) {
  Accumulator a(kind);
  for (const Value& v : values) a.add(v);
  return a.result();
}

TEST(FillAggregate, SumsStayExactAndKeepTheirKind) {
  EXPECT_EQ(acc(AggregateKind::Sum, {Value(int64_t{2}), Value(int64_t{3})}), Value(int64_t{5}));
  // 0.1 + 0.2 in Currency is exactly 0.3.
  EXPECT_EQ(acc(AggregateKind::Sum, {Value(Currency{1000}), Value(Currency{2000})}), Value(Currency{3000}));
  EXPECT_EQ(acc(AggregateKind::Sum, {Value(int64_t{1}), Value(Currency{5000})}), Value(Currency{15000}));
  EXPECT_EQ(acc(AggregateKind::Sum, {Value(Currency{5000}), Value(int64_t{1})}), Value(Currency{15000}));
  EXPECT_EQ(acc(AggregateKind::Sum, {Value(Currency{5000}), Value(0.25)}), Value(0.75));
  EXPECT_EQ(acc(AggregateKind::Sum, {}), Value(int64_t{0}));
  EXPECT_EQ(acc(AggregateKind::Sum, {Value(), Value(std::string("x")), Value(int64_t{4})}), Value(int64_t{4}));
  // Beyond the integer range the sum goes on in floating point instead of wrapping.
  EXPECT_EQ(acc(AggregateKind::Sum, {Value(INT64_MAX), Value(int64_t{1})}), Value(9223372036854775808.0));
}

TEST(FillAggregate, CountAvgMinMax) {
  EXPECT_EQ(acc(AggregateKind::Count, {Value(), Value(int64_t{1}), Value(std::string("a"))}), Value(int64_t{3}));
  EXPECT_EQ(acc(AggregateKind::Avg, {Value(int64_t{1}), Value(), Value(int64_t{2})}), Value(1.5));
  EXPECT_EQ(acc(AggregateKind::Avg, {}), Value(0.0));
  EXPECT_EQ(acc(AggregateKind::Min, {Value(int64_t{5}), Value(2.5), Value(Currency{30000})}), Value(2.5));
  EXPECT_EQ(acc(AggregateKind::Max, {Value(int64_t{5}), Value(2.5), Value(Currency{60000})}), Value(Currency{60000}));
  EXPECT_EQ(acc(AggregateKind::Max, {Value(Date{45000}), Value(Date{45100}), Value()}), Value(Date{45100}));
  EXPECT_EQ(acc(AggregateKind::Min, {Value(std::string("b")), Value(std::string("a"))}), Value(std::string("a")));
  EXPECT_TRUE(IsNull(acc(AggregateKind::Min, {})));
}

TEST(FillAggregate, MergeEqualsAddingEverything) {
  for (AggregateKind k : {AggregateKind::Sum, AggregateKind::Avg, AggregateKind::Min, AggregateKind::Max, AggregateKind::Count}) {
    Accumulator a(k), b(k), all(k);
    const std::vector<Value> first = {Value(int64_t{3}), Value(Currency{12500})};
    const std::vector<Value> second = {Value(Currency{-5000}), Value(int64_t{7}), Value()};
    for (const Value& v : first) {
      a.add(v);
      all.add(v);
    }
    for (const Value& v : second) {
      b.add(v);
      all.add(v);
    }
    a.merge(b);
    EXPECT_EQ(a.result(), all.result());
  }
}

}  // namespace
}  // namespace ventor::report::fill
