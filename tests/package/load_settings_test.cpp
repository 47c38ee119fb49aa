#include "package/load_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "home_fixture.h"

using namespace ventor::package;
namespace util = ventor::util;

namespace {

// Sets a variable of the environment for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) saved_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { saved_.empty() ? unsetenv(name_) : setenv(name_, saved_.c_str(), 1); }

 private:
  const char* name_;
  std::string saved_;
};

class LoadSettingsTest : public HomeTest {
 protected:
  void Set(const char* name, const char* utf8) {
    util::SettingSectionString("Program", name, util::Utf8ToCp1250(utf8), 1);
  }
  ScopedEnv locale_{"VENTOR_PACKAGE_LOCALE", nullptr}, folders_{"VENTOR_FILE_FOLDERS", nullptr},
      tables_{"VENTOR_MAX_TABLES", nullptr}, wine_{"WINEPREFIX", nullptr}, home_env_{"HOME", "/home/ucetni"},
      pages_{"VENTOR_MAX_PAGES", nullptr}, output_{"VENTOR_MAX_OUTPUT_MB", nullptr};
};

TEST_F(LoadSettingsTest, DefaultsCzechPackagesAndTheUsersHome) {
  std::vector<std::string> problems;
  const LoadSettings s = ReadLoadSettings(problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(s.packageLocale, "cs_CZ");
  EXPECT_EQ(s.fileFolders, std::vector<std::string>{"/home/ucetni/"});
  EXPECT_EQ(s.winePrefix, "");
  EXPECT_EQ(s.maxTables, kDefaultMaxTables);
  EXPECT_EQ(s.maxPages, ventor::report::kDefaultMaxPages);
  EXPECT_EQ(s.maxOutputBytes(), ventor::report::kDefaultMaxOutputBytes);
}

// The bounds of a report's output: raised (or lowered) by a setting or the environment.
TEST_F(LoadSettingsTest, TheOutputLimits) {
  Set("MaxPages", "500000");
  Set("MaxOutputMB", "8192");
  std::vector<std::string> problems;
  LoadSettings s = ReadLoadSettings(problems);
  EXPECT_EQ(s.maxPages, 500000);
  EXPECT_EQ(s.maxOutputBytes(), uint64_t{8192} << 20);
  ScopedEnv pages("VENTOR_MAX_PAGES", "-3"), output("VENTOR_MAX_OUTPUT_MB", "16");
  s = ReadLoadSettings(problems);
  EXPECT_EQ(s.maxPages, ventor::report::kDefaultMaxPages);
  EXPECT_EQ(s.maxOutputBytes(), uint64_t{16} << 20);
  EXPECT_EQ(problems, std::vector<std::string>{"Nastavení MaxPages „-3“ není kladné číslo; platí 250000."});
}

TEST_F(LoadSettingsTest, SettingsAndTheEnvironmentWhichWins) {
  Set("PackageLocale", "sk_SK");
  Set("FileFolders", "/srv/obrazky;relativni;/mnt/loga/");
  Set("WinePrefix", "/opt/wine");
  Set("MaxTables", "50");
  std::vector<std::string> problems;
  LoadSettings s = ReadLoadSettings(problems);
  EXPECT_EQ(s.packageLocale, "sk_SK");
  EXPECT_EQ(s.fileFolders, (std::vector<std::string>{"/srv/obrazky/", "/mnt/loga/"}));
  EXPECT_EQ(s.winePrefix, "/opt/wine/");
  EXPECT_EQ(s.maxTables, 50);

  ScopedEnv locale("VENTOR_PACKAGE_LOCALE", "en_US"), tables("VENTOR_MAX_TABLES", "nula");
  s = ReadLoadSettings(problems);
  EXPECT_EQ(s.packageLocale, "en_US");
  EXPECT_EQ(s.maxTables, kDefaultMaxTables);
  EXPECT_EQ(problems, std::vector<std::string>{"Nastavení MaxTables „nula“ není kladné číslo; platí 256."});
}

TEST_F(LoadSettingsTest, ApplyingSetsThePackageFormatsOnly) {
  LoadSettings s;
  s.packageLocale = "en_US";
  std::string error;
  ASSERT_TRUE(ApplyLoadSettings(s, error));
  EXPECT_EQ(util::PackageFormats().decimalSeparator, '.');
  EXPECT_EQ(util::Formats().decimalSeparator, ',');
  EXPECT_EQ(Globals().loadSettings.packageLocale, "en_US");
  s.packageLocale = "xx_YY";
  EXPECT_FALSE(ApplyLoadSettings(s, error));
  EXPECT_EQ(error, "Formáty národního prostředí „xx_YY“ pro čtení dat balíčků nejsou známy.");
  EXPECT_EQ(Globals().loadSettings.packageLocale, "en_US");
}

}  // namespace
