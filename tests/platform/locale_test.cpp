#include "platform/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "temp_dir.h"
#include "util/U_Registry.h"
#include "util/cp1250.h"
#include "util/datetime.h"

using namespace ventor;
using ventor::test::TempDir;

namespace {

TEST(Locale, QtPatternsInThePlatformsLetters) {
  const struct {
    const char* qt;
    const char* ours;
  } cases[] = {
      {"dd.MM.yy", "dd.mm.yyyy"},       {"d. M. yyyy", "d. m. yyyy"},   {"M/d/yy", "m/d/yyyy"},
      {"yyyy-MM-dd", "yyyy-mm-dd"},     {"H:mm:ss t", "h:nn:ss"},       {"h:mm AP", "h:nn ampm"},
      {"HH:mm:ss.zzz", "hh:nn:ss.zzz"}, {"dddd d. MMMM yyyy", "dddd d. mmmm yyyy"},
      {"d 'de' MMMM", "d \"de\" mmmm"}, {"h 'o''clock'", "h \"o'clock\""}, {"''", "\"'\""},
      {"'unclosed", "\"unclosed\""},     {"", ""},                       {"y", "yyyy"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ConvertQtPattern(QString::fromUtf8(c.qt)), c.ours) << c.qt;
}

TEST(Locale, CzechFromQtMatchesTheBuiltInCzech) {
  const util::FormatSettings qt = platform::FormatsFromLocale(QLocale(QStringLiteral("cs_CZ")));
  const util::FormatSettings builtIn = util::CzechFormats();
  EXPECT_EQ(qt.decimalSeparator, builtIn.decimalSeparator);
  EXPECT_EQ(qt.thousandSeparator, builtIn.thousandSeparator);
  EXPECT_EQ(qt.shortDateFormat, builtIn.shortDateFormat);
  EXPECT_EQ(qt.dateSeparator, builtIn.dateSeparator);
  EXPECT_EQ(qt.timeSeparator, ':');
  EXPECT_EQ(qt.currencyString, builtIn.currencyString);
  EXPECT_EQ(qt.currencyFormat, builtIn.currencyFormat);
  EXPECT_EQ(qt.negCurrFormat, builtIn.negCurrFormat);
  EXPECT_EQ(qt.currencyDecimals, 2);
  EXPECT_EQ(qt.timeAMString, builtIn.timeAMString);
  EXPECT_EQ(qt.longMonthNames, builtIn.longMonthNames);
  EXPECT_EQ(qt.shortMonthNames, builtIn.shortMonthNames);
  EXPECT_EQ(qt.longDayNames, builtIn.longDayNames);
  EXPECT_EQ(qt.shortDayNames, builtIn.shortDayNames);
  const int32_t day = util::EncodeDate(2012, 3, 5);
  EXPECT_EQ(util::DateToStr(day, qt), "05.03.2012");
  EXPECT_EQ(util::StrToDate("5.3.2012", qt), day);
}

TEST(Locale, OtherLocales) {
  const util::FormatSettings us = platform::FormatsFromLocale(QLocale(QStringLiteral("en_US")));
  EXPECT_EQ(us.decimalSeparator, '.');
  EXPECT_EQ(us.thousandSeparator, ',');
  EXPECT_EQ(us.shortDateFormat, "m/d/yyyy");
  EXPECT_EQ(us.dateSeparator, '/');
  EXPECT_EQ(us.currencyString, "$");
  EXPECT_EQ(us.currencyFormat, 0);
  EXPECT_EQ(us.longDayNames[0], "Sunday");
  EXPECT_EQ(util::StrToDate("3/5/2012", us), util::EncodeDate(2012, 3, 5));

  const util::FormatSettings sk = platform::FormatsFromLocale(QLocale(QStringLiteral("sk_SK")));
  EXPECT_EQ(sk.shortDateFormat, "d. m. yyyy");
  EXPECT_EQ(sk.dateSeparator, '.');
  EXPECT_EQ(sk.currencyString, "\x80");  // the euro sign in code page 1250
  EXPECT_EQ(util::StrToDate("5. 3. 2012", sk), util::EncodeDate(2012, 3, 5));

  // A group separator that code page 1250 lacks (French narrow no-break space).
  EXPECT_EQ(platform::FormatsFromLocale(QLocale(QStringLiteral("fr_FR"))).thousandSeparator, '\xA0');
}

TEST(Locale, ResolvesNamesEnvironmentAndFallback) {
  const char* old = std::getenv("VENTOR_LOCALE");
  const std::string kept = old ? old : "";
  ::unsetenv("VENTOR_LOCALE");
  EXPECT_EQ(platform::ResolveLocale("sk_SK").name(), "sk_SK");
  EXPECT_EQ(platform::ResolveLocale("sk_SK.UTF-8").name(), "sk_SK");
  EXPECT_EQ(platform::ResolveLocale("C").name(), "cs_CZ");
  EXPECT_EQ(platform::ResolveLocale("POSIX").name(), "cs_CZ");
  EXPECT_EQ(platform::ResolveLocale("xx_YY").name(), "cs_CZ");
  ::setenv("VENTOR_LOCALE", "en_US", 1);
  EXPECT_EQ(platform::ResolveLocale().name(), "en_US");
  EXPECT_EQ(platform::ResolveLocale("de_DE").name(), "de_DE") << "the name given wins over the environment";

  const util::FormatSettings kept_formats = util::Formats();
  const QLocale keptDefault;
  EXPECT_EQ(platform::InitLocale().name(), "en_US");
  EXPECT_EQ(util::Formats().decimalSeparator, '.');
  // Qt's controls follow: under C the sizes of page setup read "210,0", not "210.0".
  EXPECT_EQ(platform::InitLocale("C").toString(210.0, 'f', 1), "210,0");
  EXPECT_EQ(QLocale().toString(210.0, 'f', 1), "210,0");
  util::Formats() = kept_formats;
  QLocale::setDefault(keptDefault);
  old ? ::setenv("VENTOR_LOCALE", kept.c_str(), 1) : ::unsetenv("VENTOR_LOCALE");
}

TEST(Locale, PublishedForTheLanguageName) {
  TempDir dir;
  auto store = util::FileRegistryStore::InFolder(dir.path());
  util::RegistryStore* previous = util::SetRegistryStore(&store);
  util::RegRoot = util::HKEY_CURRENT_USER;
  const struct {
    const char* locale;
    const char* id;
    std::string language;
  } cases[] = {{"cs_CZ", "00000405", "\xC8" "esky"}, {"sk_SK", "0000041B", "Slovensky"},
               {"en_US", "00000409", ""},             {"sw_KE", "00001000", ""}};
  for (const auto& c : cases) {
    const QLocale locale{QString::fromUtf8(c.locale)};
    EXPECT_EQ(platform::LocaleIdText(locale), c.id);
    EXPECT_TRUE(platform::PublishLocale(locale));
    EXPECT_EQ(util::GetLanguageName(), c.language) << c.locale;
  }
  util::SetRegistryStore(previous);
}

}  // namespace
