#include "util/datetime.h"

#include <gtest/gtest.h>

using namespace ventor::util;

TEST(DateTime, DayNumbersMatchTheTemplateEpoch) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(2024, 3, 15), 45366);
  CivilDate d = DecodeDate(45366);
  EXPECT_EQ(d.year, 2024);
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 15);
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 15)), 6);  // a Friday
  EXPECT_EQ(DecodeDate(-1).day, 29);
}

TEST(DateTime, ParsesUnderTheFormat) {
  FormatSettings cz = CzechFormats();
  EXPECT_EQ(StrToDate("15.03.2024", cz), EncodeDate(2024, 3, 15));
  EXPECT_EQ(StrToDate(" 5.3.2012 ", cz), EncodeDate(2012, 3, 5));
  EXPECT_EQ(StrToDate("5.3.12", cz), EncodeDate(2012, 3, 5));
  for (const char* bad : {"31.02.2012", "15-03-2024", "15.03.2024 10:00", "x", "", "15", "1.1.12345"})
    EXPECT_FALSE(StrToDate(bad, cz)) << bad;
  FormatSettings iso = cz;
  iso.shortDateFormat = "yyyy-mm-dd";
  iso.dateSeparator = '-';
  EXPECT_EQ(StrToDate("2012-03-05", iso), EncodeDate(2012, 3, 5));
  EXPECT_EQ(StrToTime("10:30", cz), (10 * 60 + 30) * 60000);
  EXPECT_EQ(StrToTime("23:59:59.5", cz), ((23 * 60 + 59) * 60 + 59) * 1000 + 500);
  EXPECT_FALSE(StrToTime("24:00", cz));
  EXPECT_FALSE(StrToTime("10", cz));
  EXPECT_EQ(StrToDateTime("15.03.2024 10:30:15", cz),
            EncodeDate(2024, 3, 15) * kMsPerDay + (10 * 3600 + 30 * 60 + 15) * 1000);
  EXPECT_EQ(StrToDateTime("15.03.2024", cz), EncodeDate(2024, 3, 15) * kMsPerDay);
}

TEST(DateTime, FormatsPatterns) {
  FormatSettings cz = CzechFormats();
  const int64_t dt = EncodeDate(2024, 3, 5) * kMsPerDay + (14 * 3600 + 7 * 60 + 9) * 1000 + 42;
  struct Case { const char* pattern; const char* text; } cases[] = {
      {"dd.mm.yyyy", "05.03.2024"}, {"d.m.yy", "5.3.24"}, {"hh:mm:ss", "14:07:09"},
      {"hh:nn", "14:07"}, {"yyyy-mm-dd'T'hh:nn", "2024-03-05T14:07"}, {"h:nn am/pm", "2:07 pm"},
      {"zzz", "042"}, {"dd/mm/yyyy", "05.03.2024"}, {"c", "05.03.2024 14:07:09"},
  };
  for (auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, dt, cz), c.text) << c.pattern;
  EXPECT_EQ(FormatDateTime("mmmm", dt, cz), "b\xF8" "ezen");
  EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 15), cz), "15.03.2024");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 15) * kMsPerDay, cz), "15.03.2024");
}

TEST(DateTime, FormatsEveryValueOfTheRange) {
  // Expressions can produce any number as a date-time; it formats without overflowing.
  FormatSettings cz = CzechFormats();
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", -1, cz), "1899-12-29 23:59:59.999");
  EXPECT_EQ(FormatDateTime("dddd hh:nn:ss.zzz", INT64_MIN, cz), "\xFAter\xFD 16:47:04.192");
  EXPECT_EQ(FormatDateTime("dddd hh:nn:ss.zzz", INT64_MAX, cz), "\xFAter\xFD 07:12:55.807");
  EXPECT_EQ(DayOfWeek(-1), 6);
}
