#include "db/dictionary.h"

#include <gtest/gtest.h>

#include "db/sqlite.h"

using namespace ventor::db;

namespace {

FieldDesc Field(const std::string& name, FieldType t, int units = 10, int decimals = 0) {
  return FieldDesc{name, "", t, units, decimals, false};
}

IndexDesc Index(const std::string& name, std::vector<int> fields) {
  IndexDesc ix;
  ix.name = name;
  ix.fields = std::move(fields);
  return ix;
}

std::string Refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const DbError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(Dictionary, RefusesWhatAnEngineMustRefuseInCzech) {
  Dictionary d;
  d.addField(Field("Číslo", FieldType::Int32));
  d.addField(Field("Text", FieldType::ShortString, 40));
  d.addIndex(Index("byCislo", {0}));
  EXPECT_EQ(Refusal([&] { d.addField(Field("čÍSLO", FieldType::Int16)); }),
            "Pole „čÍSLO“ je v tabulce definováno dvakrát.");
  EXPECT_EQ(Refusal([&] { d.addIndex(Index("BYCISLO", {1})); }), "Index „BYCISLO“ je v tabulce definován dvakrát.");
  EXPECT_EQ(Refusal([&] { d.addIndex(Index("byX", {0, 2})); }),
            "Index „byX“ odkazuje na pole, které tabulka nemá (pole č. 3).");
  EXPECT_EQ(Refusal([&] { d.addIndex(Index("byNone", {})); }), "Index „byNone“ nemá žádné pole.");
  EXPECT_NE(Refusal([&] { d.addIndex(Index("byMany", std::vector<int>(17, 0))); }), "");
  EXPECT_EQ(Refusal([&] { d.addField(Field("Prazdny", FieldType::ShortString, 0)); }),
            "Pole „Prazdny“ má neplatnou délku 0.");
  EXPECT_EQ(d.fields().size(), 2u);
  EXPECT_EQ(d.indexes().size(), 1u);
}

TEST(Dictionary, BringsUnitsIntoTheTypesRange) {
  struct Case { FieldType type; int units; int expected; } cases[] = {
      {FieldType::Int8, 7, 3},     {FieldType::Byte, -1, 3},    {FieldType::Int16, 4, 4},
      {FieldType::Word32, 12, 10}, {FieldType::Char, 20, 1},    {FieldType::AutoInc, 0, 10},
      {FieldType::Double, 12, 12}, {FieldType::StDate, 8, 0},   {FieldType::ShortString, 300, 300},
  };
  for (const auto& c : cases) {
    Dictionary d;
    d.addField(Field("F", c.type, c.units));
    EXPECT_EQ(d.fields()[0].units, c.expected) << static_cast<int>(c.type);
  }
}

TEST(Dictionary, KnowsTheTypeNumbers) {
  for (int n = -1; n <= 51; ++n) EXPECT_EQ(IsFieldType(n), (n >= 0 && n <= 25) || (n >= 45 && n <= 50)) << n;
  EXPECT_EQ(MinValue(FieldType::Int8), -128);
  EXPECT_EQ(MaxValue(FieldType::Word32), 4294967295LL);
  EXPECT_EQ(MinValue(FieldType::Word16), 0);
}
