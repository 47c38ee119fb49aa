// Detail rows of a memory dataset are found by an index, with the same matches as comparing
// every row's key the way expressions compare values.
#include <gtest/gtest.h>

#include "report/data/memory_dataset.h"
#include "report/expr/operations.h"

namespace ventor::report {
namespace {

std::string texts(MemoryDataSet& items) {
  std::string s;
  for (items.first(); !items.eof(); items.next()) s += std::get<std::string>(items.value(1)) + ",";
  return s;
}

TEST(MemoryDataSetIndex, KeysOfDifferentKindsMatchAsExpressionsCompareThem) {
  MemoryDataProvider p;
  MemoryDataSet& head = p.add("H", {{"ID", FieldKind::Integer}});
  head.addRow({int64_t{1}});
  head.addRow({int64_t{2}});
  // Numbers of several kinds in one key column: 2 == 2.0 == Currency 2.
  MemoryDataSet& numbers = p.add("N", {{"IDH", FieldKind::Float}, {"T", FieldKind::String}});
  numbers.addRow({2.0, std::string("d")});
  numbers.addRow({Currency{20000}, std::string("c")});
  numbers.addRow({int64_t{1}, std::string("i")});
  numbers.addRow({Currency{15000}, std::string("x")});
  numbers.setMaster(&head, {"ID"}, {"IDH"});
  // Texts that spell the master's numbers.
  MemoryDataSet& spelled = p.add("S", {{"IDH", FieldKind::String}, {"T", FieldKind::String}});
  spelled.addRow({std::string("2"), std::string("two")});
  spelled.addRow({std::string("1"), std::string("one")});
  const auto asExpressions = [](const Value& a, const Value& b) { return equal(a, b, Locale{}); };
  spelled.setMaster(&head, {"ID"}, {"IDH"}, asExpressions);
  // Mixed kinds in the detail's key column.
  MemoryDataSet& mixed = p.add("M", {{"IDH", FieldKind::String}, {"T", FieldKind::String}});
  mixed.addRow({std::string("2"), std::string("text")});
  mixed.addRow({int64_t{2}, std::string("number")});
  mixed.addRow({Value{}, std::string("null")});
  mixed.setMaster(&head, {"ID"}, {"IDH"}, asExpressions);

  head.first();
  EXPECT_EQ(texts(numbers), "i,");
  EXPECT_EQ(texts(spelled), "one,");
  EXPECT_EQ(texts(mixed), "");
  head.next();
  EXPECT_EQ(texts(numbers), "d,c,");
  EXPECT_EQ(numbers.rowCount(), 2);
  EXPECT_EQ(texts(spelled), "two,");
  EXPECT_EQ(texts(mixed), "text,number,");
  // Rows added later are found too.
  numbers.addRow({int64_t{2}, std::string("late")});
  EXPECT_EQ(texts(numbers), "d,c,late,");
}

}  // namespace
}  // namespace ventor::report
