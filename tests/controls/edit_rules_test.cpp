#include "controls/edit_rules.h"

#include <gtest/gtest.h>

using namespace ventor::controls;

namespace {

const QChar kComma(',');

TEST(NormalizeNumberText, Cases) {
  const struct {
    const char* text;
    int decimalShow, decimal;
    const char* result;
    bool error;
  } cases[] = {
      {"1234,5", 2, 2, "1234,50", false},
      {",5", 2, 2, "0,50", false},
      {"-0", 2, 2, "0,00", false},
      {"12,345", 2, 2, "12,34", false},
      {"", 2, 2, "", false},
      {"007,1", 2, 2, "7,10", false},
      {"-12,5", 2, 2, "-12,50", false},
      {"-0,001", 2, 2, "0,00", false},
      {"1,2,3", 2, 2, "1,23", false},
      {"1a2b,3", 2, 2, "12,30", false},
      {"12", 3, 2, "12,000", false},
      {"12,7", 0, 0, "12", false},
      {"12,7", 2, 0, "12,00", false},
      {"-5,1234567890123", 0, 0, "-5", false},  // the whole fraction goes, however long
      {"000", 0, 0, "0", false},
      {"99999999999999999999999", 0, 0, "99999999999999999999999", false},
      {"abc", 2, 2, "0,00", true},
      {"-", 0, 0, "0", true},
  };
  for (const auto& c : cases) {
    const NormalizedNumber n = NormalizeNumberText(c.text, kComma, c.decimalShow, c.decimal);
    EXPECT_EQ(n.text, c.result) << c.text;
    EXPECT_EQ(n.error, c.error) << c.text;
  }
}

TEST(GroupDigits, Cases) {
  const struct {
    const char* text;
    int group, decimalShow;
    bool decimals;
    const char* shown;
  } cases[] = {
      {"1234567,50", 3, 2, true, "1 234 567,50"},
      {"-123", 3, 2, false, "- 123"},
      {"-1234", 3, 2, false, "-1 234"},
      {"123", 3, 2, true, "123"},
      {"1234,5678", 3, 2, true, "1 234,56"},
      {"1234,5", 0, 2, true, "1234,5"},
      {"12,5", 3, 2, false, "12"},
      {"123456", 2, 2, false, "12 34 56"},
      {"", 3, 2, true, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GroupDigits(c.text, kComma, c.group, c.decimalShow, c.decimals), c.shown) << c.text;
}

TEST(CurrencyTexts, JoinReadAndWrite) {
  EXPECT_EQ(JoinCurrency("1 234,50", "Kč", TCurrencyPos::ncCurr_Right), "1 234,50 Kč");
  EXPECT_EQ(JoinCurrency("5", "Kč", TCurrencyPos::ncCurr_Left), "Kč 5");
  EXPECT_EQ(JoinCurrency("5", "Kč", TCurrencyPos::ncCurrRight), "5Kč");
  EXPECT_EQ(JoinCurrency("5", "Kč", TCurrencyPos::ncCurrLeft), "Kč5");

  EXPECT_EQ(TextToCurrency("12,5", kComma), 125000);
  EXPECT_EQ(TextToCurrency(" -3 ", kComma), -30000);
  EXPECT_EQ(TextToCurrency("0,00015", kComma), 2);  // half to even
  EXPECT_EQ(TextToCurrency("12.5", QChar('.')), 125000);
  EXPECT_EQ(TextToCurrency("abc", kComma), std::nullopt);
  EXPECT_EQ(TextToCurrency("", kComma), std::nullopt);
  EXPECT_EQ(TextToCurrency("12č", kComma), std::nullopt);

  EXPECT_EQ(CurrencyToText(125000, kComma), "12,5");
  EXPECT_EQ(CurrencyToText(-30000, kComma), "-3");
  EXPECT_EQ(CurrencyToText(1, kComma), "0,0001");
  EXPECT_EQ(CurrencyToText(0, kComma), "0");
  EXPECT_EQ(CurrencyToText(INT64_MIN, kComma), "-922337203685477,5808");

  EXPECT_EQ(CurrencyToGrouped(12345000, kComma, QChar(0xA0)), QString("1\u00A0234,50"));
  EXPECT_EQ(CurrencyToGrouped(-10000, kComma, QChar(' ')), "-1,00");
  EXPECT_EQ(CurrencyToGrouped(-5, kComma, QChar(' ')), "0,00");
  EXPECT_EQ(CurrencyToGrouped(55, kComma, QChar(' ')), "0,01");
}

TEST(Masks, ApplyMask) {
  const struct {
    const char* text;
    const char* mask;
    const char* shown;
  } cases[] = {
      {"5_.3_.12__", "!99.99.9999", "5_.3_.12__"},
      {"", "!99.99.9999", "__.__.____"},
      {"12345", "99-99", "12-45"},
      {"1x.2", "99.9", "1_.2"},
      {"12.34.56789", "?99:99", "12:34"},
      {"10:15", "!99:15", "10:15"},
      {"abc", "", ""},
      {"A1", "L0", "L1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplyMask(c.text, c.mask), c.shown) << c.text << " " << c.mask;
  EXPECT_EQ(MaskBody("!99.99"), "99.99");
  EXPECT_EQ(MaskBody("?99:99"), "99:99");
  EXPECT_EQ(MaskBody("99"), "99");
}

TEST(Masks, TypingAndErasing) {
  const QString date = "!99.99.9999";
  enum Op { Type, Back, Del };
  const struct {
    Op op;
    const char* text;
    int caret, selStart, selLength;
    char ch;
    bool delShift;
    const char* result;
    int caretAfter;
  } cases[] = {
      {Type, "__.__.____", 0, 0, 0, '5', false, "5_.__.____", 1},
      {Type, "5_.__.____", 1, 1, 0, '3', false, "53.__.____", 3},  // the caret jumps the literal
      {Type, "53.__.____", 0, 0, 0, '7', false, "75.__.____", 1},  // a full group moves on
      {Type, "53.__.____", 2, 2, 0, '1', false, "53.1_.____", 4},  // typed on a literal: the next place
      {Type, "53.__.____", 0, 0, 0, 'x', false, "53.__.____", 0},
      {Type, "53.12.2012", 10, 10, 0, '1', false, "53.12.2012", 10},
      {Type, "53.12.2012", 0, 0, 5, '1', false, "1_.__.2012", 1},
      {Type, "53.12.2012", 3, 3, 0, ' ', false, "53._2.2012", 4},
      {Back, "53.__.____", 3, 3, 0, 0, false, "5_.__.____", 1},
      {Back, "53.__.____", 1, 1, 0, 0, true, "3_.__.____", 0},
      {Back, "53.__.____", 0, 0, 0, 0, false, "53.__.____", 0},
      {Back, "53.12.2012", 5, 0, 5, 0, false, "__.__.2012", 0},
      {Del, "53.__.____", 0, 0, 0, 0, false, "_3.__.____", 0},
      {Del, "53.__.____", 0, 0, 0, 0, true, "3_.__.____", 0},
      {Del, "53.12.____", 2, 2, 0, 0, true, "53.2_.____", 2},
      {Del, "53.12.2012", 10, 10, 0, 0, false, "53.12.2012", 10},
  };
  for (const auto& c : cases) {
    const MaskState before{c.text, c.caret};
    const MaskState after = c.op == Type   ? MaskType(before, c.selStart, c.selLength, QChar(c.ch), date)
                            : c.op == Back ? MaskBackspace(before, c.selStart, c.selLength, date, c.delShift)
                                           : MaskDelete(before, c.selStart, c.selLength, date, c.delShift);
    EXPECT_EQ(after.text, c.result) << c.op << " " << c.text << " " << c.caret;
    EXPECT_EQ(after.caret, c.caretAfter) << c.op << " " << c.text << " " << c.caret;
  }
  EXPECT_EQ(FirstEmptyPlace("05.__.____"), 3);
  EXPECT_EQ(FirstEmptyPlace("05.03.2012"), 10);
}

TEST(Masks, Revision) {
  // A leap year, so that February has 29 days without a year in the field.
  Clock now;
  now.year = 2024, now.month = 2, now.day = 10, now.hour = 14, now.minute = 35, now.second = 50, now.millisecond = 123;
  using M = TMaskOn;
  const struct {
    const char* mask;
    const char* text;
    M mode;
    bool onEnter;
    const char* result;
  } cases[] = {
      {"!99.99.9999", "5_.3_.12__", M::moRevision, false, "05.03.2012"},
      {"!99.99.9999", "31.02.2012", M::moRevision, false, "29.02.2012"},
      {"!99.99.9999", "31.02.2013", M::moRevision, false, "28.02.2013"},
      {"!99.99.9999", "31.04.2012", M::moRevision, false, "30.04.2012"},
      {"!99.99.9999", "00.05.2012", M::moRevision, false, "01.05.2012"},
      {"!99.99.9999", "45.05.2012", M::moRevision, false, "05.05.2012"},
      {"!99.99.9999", "45.05.2012", M::moRevisionSys, true, "10.05.2012"},
      {"!99.99.9999", "10.13.2012", M::moRevision, false, "10.03.2012"},
      {"!99.99.9999", "10.13.2012", M::moRevisionSys, false, "10.02.2012"},
      {"!99.99.9999", "10.13.2012", M::moRevisionSpec, false, "10.02.2012"},
      {"!99.99.9999", "10.13.2012", M::moRevisionSpec, true, "10.03.2012"},
      {"!99.99.9999", "10.00.2012", M::moRevision, false, "10.01.2012"},
      {"!99.99.9999", "__.05.2012", M::moRevision, false, "__.__.____"},
      {"!99.99.9999", "__.05.2012", M::moRevisionSpec, false, "31.05.2012"},
      {"!99.99.9999", "__.__.____", M::moRevisionSpec, false, "__.__.____"},
      {"!99.99.9999", "__.__.____", M::moRevisionSys, true, "29.02.2024"},
      {"!99.99.9999", "__.__.____", M::moRevision, false, "__.__.____"},
      {"!99.99.9999", "__.__.____", M::moSystem, true, "10.02.2024"},
      {"!99.99.9999", "1_.03.____", M::moSystem, false, "01.03.2024"},
      {"!99.99.9999", "10.02.5___", M::moRevision, false, "10.02.2005"},
      {"!99.99.9999", "10.02.19__", M::moRevision, false, "10.02.2019"},
      {"!99.99.9999", "10.02.25__", M::moRevision, false, "10.02.1925"},
      {"!99.99.9999", "10.02.250_", M::moRevision, false, "10.02.2024"},
      {"!99.99.9999", "10.02.1999", M::moRevision, false, "10.02.1999"},
      {"!99.99.9999", "29.02.____", M::moRevision, false, "29.02.2024"},
      {"!99.99.9999", "31.12.2012", M::moNone, false, "31.12.2012"},
      {"99.99.9999", "45.13.2012", M::moRevision, false, "45.13.2012"},
      {"!99.99.99", "5_.3_.7_", M::moRevision, false, "05.03.07"},
      {"!99.99.99", "31.02.__", M::moRevision, false, "29.02.24"},
      {"!99.99", "31.02", M::moRevision, false, "29.02"},
      {"!99.99", "__.__", M::moSystem, true, "10.02"},
      {"!99:99", "9_:5_", M::moRevision, false, "09:05"},
      {"!99:99", "35:75", M::moRevision, false, "05:05"},
      {"!99:99", "35:75", M::moRevisionSys, false, "14:35"},
      {"!99:99", "24:60", M::moRevision, false, "24:60"},
      {"!99:99", "__:__", M::moRevision, false, "00:00"},
      {"!99:99", "__:__", M::moRevisionSys, true, "14:35"},
      {"!99:99", "__:__", M::moSystem, true, "14:35"},
      {"?99:99", "7_:5_", M::moRevision, false, "07:05"},
      {"?99:99", "99:30", M::moRevision, false, "99:30"},
      {"!99:15", "10:15", M::moRevision, false, "10:15"},
      {"!99:15", "10:20", M::moRevision, false, "10:__"},
      {"!99:15", "10:__", M::moRevision, false, "10:00"},
      {"!99:99:99", "1_:2_:3_", M::moRevision, false, "01:02:03"},
      {"!99:99:99", "10:10:75", M::moRevision, false, "10:10:05"},
      {"!99:99:99", "10:10:75", M::moRevisionSys, false, "10:10:50"},
      {"!99:99:99.999", "10:10:10.5__", M::moRevision, false, "10:10:10.005"},
      {"!99:99:99.999", "10:10:10.___", M::moRevision, false, "10:10:10.000"},
      {"!99:99:99.999", "10:10:10.___", M::moRevisionSpec, false, "10:10:10.999"},
      {"!99:99:99.999", "__:__:__.___", M::moSystem, true, "14:35:50.123"},
      {"!99:99", "12:3", M::moRevision, false, "12:3"},  // does not fit the mask: left alone
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReviseMaskText(c.text, c.mask, c.mode, c.onEnter, now), c.result)
        << c.mask << " " << c.text << " " << static_cast<int>(c.mode) << " " << c.onEnter;
}

TEST(ComboItems, EntriesAndKeys) {
  const QString items = QString("Praha|Brno\u2021B|Beroun");
  const QList<ComboEntry> entries = ComboEntries(items);
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[1].shown, "BrnoB");
  EXPECT_EQ(entries[1].value, "Brno");
  EXPECT_EQ(ComboEntries("||a|").size(), 1);
  EXPECT_EQ(ComboItem(items, 1), "Brno");
  EXPECT_EQ(ComboItem(items, 5), "");
  EXPECT_EQ(ComboItem(items, -1), "");
  const struct {
    const char* text;
    char key;
    const char* result;
  } cases[] = {
      {"Brno", 'b', "Beroun"}, {"Beroun", 'b', "Brno"}, {"Praha", 'B', "Brno"}, {"", 'b', "Brno"},
      {"Praha", 'p', "Praha"}, {"Praha", 'x', "Praha"}, {"Brno", 'P', "Praha"},
  };
  for (const auto& c : cases) EXPECT_EQ(ComboItemByKey(items, c.text, QChar(c.key)), c.result) << c.text << c.key;
}

}  // namespace
