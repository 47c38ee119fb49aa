#include "db/casefold.h"

#include <gtest/gtest.h>

using ventor::db::CompareNoCase;
using ventor::db::SameNoCase;

TEST(CaseFold, FoldsAsciiAndCzechLettersButNotAccents) {
  struct Case { const char* a; const char* b; bool same; } cases[] = {
      {"Hlavicka", "HLAVICKA", true}, {"číslo", "ČÍSLO", true}, {"žluťoučký kůň", "ŽLUŤOUČKÝ KŮŇ", true},
      {"łódź", "ŁÓDŹ", true},         {"a", "á", false},          {"Číslo", "Cislo", false},
      {"abc", "abcd", false},         {"", "", true},             {"ß", "SS", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SameNoCase(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(CaseFold, OrdersByFoldedCharacters) {
  EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
  EXPECT_GT(CompareNoCase("b", "A"), 0);
  EXPECT_LT(CompareNoCase("ab", "AB "), 0);
  EXPECT_GT(CompareNoCase("č", "C"), 0);
}

TEST(CaseFold, StrayBytesCompareWithoutFailing) {
  const std::string broken[] = {"\xC3", "\xE2\x82", "\xFF\xFE", "a\x80z", std::string("\0x", 2)};
  for (const auto& a : broken)
    for (const auto& b : broken) EXPECT_EQ(CompareNoCase(a, b) == 0, a == b) << a << " / " << b;
}
