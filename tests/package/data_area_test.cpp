#include "package/data_area.h"

#include <gtest/gtest.h>

#include <random>

#include "util/U_String.h"

using namespace ventor::package;
namespace util = ventor::util;

namespace {

// The reading of a line exactly as the data area format defines it, with ExtractBetween.
struct Reading {
  bool dataArea = false, table = false;
  std::string tableName;
  ColumnLine::Kind kind = ColumnLine::None;
  std::string name, rest;
  bool operator==(const Reading&) const = default;
};

void PrintTo(const Reading& r, std::ostream* os) {
  *os << "{dataArea " << r.dataArea << ", table " << r.table << ", '" << r.tableName << "', kind " << r.kind << ", '"
      << r.name << "', '" << r.rest << "'}";
}

Reading Reference(const std::string& line) {
  Reading r;
  std::string copy = line;
  const std::string marker = util::UpperCaseCp1250(util::ExtractBetween(copy, '[', ']', 0, 1));
  r.dataArea = marker.find("[DATAAREA]") != std::string::npos;
  r.table = marker.find("[TABLE]") != std::string::npos;
  if (r.table) r.tableName = util::ExtractBetween(copy, '<', '>', 0, 0);
  std::string full = line;
  r.name = util::ExtractBetween(full, '<', '>', 0, 0);
  if (!r.name.empty()) {
    r.kind = ColumnLine::Value;
  } else {
    r.name = util::ExtractBetween(full, '{', '}', 0, 0);
    if (!r.name.empty()) r.kind = ColumnLine::File;
  }
  if (r.kind != ColumnLine::None) r.rest = full;
  return r;
}

Reading Ours(const std::string& line, ColumnLine& column) {
  Reading r;
  const DataAreaMarker m = MarkerOf(line);
  r.dataArea = m.dataArea;
  r.table = m.table;
  if (r.table) r.tableName = TableNameOf(line, m);
  r.kind = column.parse(line);
  if (r.kind != ColumnLine::None) {
    r.name = std::string(column.name());
    r.rest = std::string(column.rest());
  }
  return r;
}

}  // namespace

TEST(DataAreaLine, ReadsLinesAsTheFormatDefines) {
  struct Case { const char* line; Reading expected; } cases[] = {
      {"[TABLE]<POLOZKY>", {false, true, "POLOZKY", ColumnLine::Value, "POLOZKY", "[TABLE]"}},
      {"[table]<hlavicka>", {false, true, "hlavicka", ColumnLine::Value, "hlavicka", "[table]"}},
      {"[DataArea]", {true, false, "", ColumnLine::None, "", ""}},
      {"<Cena>1500,00", {false, false, "", ColumnLine::Value, "Cena", "1500,00"}},
      {"x<Cena>a[b]c", {false, false, "", ColumnLine::Value, "Cena", "xa[b]c"}},
      {"<>{Logo}a.bmp", {false, false, "", ColumnLine::File, "Logo", "a.bmp"}},
      {"{Logo}logo.bmp(X=10)(Y=20)", {false, false, "", ColumnLine::File, "Logo", "logo.bmp(X=10)(Y=20)"}},
      {">a<b>", {false, false, "", ColumnLine::None, "", ""}},
      {"a]b[TABLE]<T>", {false, false, "", ColumnLine::Value, "T", "a]b[TABLE]"}},
      {"<A>[TABLE] v hodnotě", {false, true, "A", ColumnLine::Value, "A", "[TABLE] v hodnotě"}},
      {"<a[TABLE]b>", {false, true, "ab", ColumnLine::Value, "a[TABLE]b", ""}},
      {"x<[table]>", {false, true, "", ColumnLine::Value, "[table]", "x"}},
  };
  ColumnLine column;
  for (const auto& c : cases) {
    EXPECT_EQ(Reference(c.line), c.expected) << c.line;
    EXPECT_EQ(Ours(c.line, column), c.expected) << c.line;
  }
}

TEST(DataAreaLine, AgreesWithTheDefinitionOnAnyBytes) {
  std::mt19937 rng(1250);
  const std::string alphabet = "[]<>{}TABLEDRtable x\x87";
  ColumnLine column;
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    const size_t n = rng() % 24;
    for (size_t k = 0; k < n; ++k)
      line += rng() % 4 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() % 256);
    if (i % 7 == 0) line = "[TABLE]" + line;
    if (i % 11 == 0) line = "[DATAAREA]" + line;
    ASSERT_EQ(Ours(line, column), Reference(line)) << testing::PrintToString(line);
  }
}
