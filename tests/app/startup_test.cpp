#include "app/startup.h"

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "util/U_Registry.h"
#include "util/U_String.h"
#include "util/cp1250.h"

using namespace ventor::app;
namespace util = ventor::util;

TEST(Switches, AnywhereInAnyArgumentInAnyCase) {
  struct Case {
    std::vector<std::string> args;
    bool stop, mem, moje, errors;
  } cases[] = {
      {{}, false, false, false, false},
      {{"/MOJE"}, false, false, true, false},
      {{"x/mojey"}, false, false, true, false},
      {{"/MOJE/ERRORS"}, false, false, true, true},
      {{"/mem", "/Stop"}, true, true, false, false},
      {{"--home", "/srv/x", "/eRRors"}, false, false, false, true},
      {{"MOJE", "/ MEM", "STOP"}, false, false, false, false},
      {{"/MEM/MOJE/ERRORS/STOP"}, true, true, true, true},
  };
  for (const Case& c : cases) {
    const Switches s = ParseSwitches(c.args);
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(s.stop, c.stop) << what;
    EXPECT_EQ(s.mem, c.mem) << what;
    EXPECT_EQ(s.moje, c.moje) << what;
    EXPECT_EQ(s.errors, c.errors) << what;
  }
}

TEST(ProgramArgumentsTest, HomePackagesAndTheRest) {
  ventor::test::TempDir dir;
  const std::string package = dir.Write("faktura.BREX", "x");
  const ProgramArguments a =
      ParseProgramArguments({"ventor", "--home", "/srv/v", "/MOJE", package, dir / "missing.brex", "--version"});
  EXPECT_EQ(a.home, "/srv/v");
  EXPECT_EQ(a.packages, std::vector<std::string>{package});
  EXPECT_EQ(a.all, (std::vector<std::string>{"/MOJE", package, dir / "missing.brex", "--version"}));
  EXPECT_TRUE(a.version);
  EXPECT_FALSE(a.help);
  EXPECT_EQ(ParseProgramArguments({"ventor", "--home=/h", "-h"}).home, "/h");
  EXPECT_TRUE(ParseProgramArguments({"ventor", "--home=/h", "-h"}).help);
  EXPECT_EQ(ParseProgramArguments({"ventor", "--screenshot", "/tmp/a.png"}).screenshot, "/tmp/a.png");
  // A last "--home" without its folder is an ordinary argument.
  EXPECT_EQ(ParseProgramArguments({"ventor", "--home"}).all, std::vector<std::string>{"--home"});
}

TEST(Caption, VersionAndFreeMemoryGroupedByThousands) {
  EXPECT_EQ(GroupDigits(0), "0");
  EXPECT_EQ(GroupDigits(999), "999");
  EXPECT_EQ(GroupDigits(1000), "1 000");
  EXPECT_EQ(GroupDigits(123456789), "123 456 789");
  EXPECT_EQ(GroupDigits(1234567890), "1 234 567 890");
  EXPECT_EQ(CaptionText("0.1.0.0", false, 5), "Tiskový manažer Ventor 0.1.0.0");
  EXPECT_EQ(CaptionText("0.1.0.0", true, 536870912u), "Tiskový manažer Ventor 0.1.0.0 (free mem = 536 870 912 Byte)");
  EXPECT_EQ(CaptionText("1.0", true, std::nullopt), "Tiskový manažer Ventor 1.0 (free mem = ? Byte)");
}

TEST(Placement, ATopAtOrBelowTheWorkAreaStartsAtZero) {
  EXPECT_EQ(StartTop(100, 1000), 100);
  EXPECT_EQ(StartTop(999, 1000), 999);
  EXPECT_EQ(StartTop(1000, 1000), 0);
  EXPECT_EQ(StartTop(5000, 1000), 0);
  EXPECT_EQ(StartTop(-20, 1000), -20);
}

TEST(Mode, PresentationTable) {
  // The author mode of a run started with /MOJE.
  const ModePresentation author = PresentMode(true, false, true);
  EXPECT_TRUE(author.privatePage);
  EXPECT_TRUE(author.mmPrivateVisible);
  EXPECT_EQ(author.mmCreateChecked, true);
  EXPECT_FALSE(author.mmShowChecked.has_value());
  EXPECT_TRUE(author.authorItemsVisible);
  EXPECT_TRUE(author.openfr3Shortcut);
  EXPECT_FALSE(author.userItemsVisible);
  EXPECT_FALSE(author.listFiltersVisible);
  EXPECT_TRUE(author.emptyInfoLabels);
  // The user mode of a run without /MOJE: no way into the author mode.
  const ModePresentation user = PresentMode(false, false, false);
  EXPECT_FALSE(user.privatePage);
  EXPECT_FALSE(user.mmPrivateVisible);
  EXPECT_FALSE(user.mmCreateChecked.has_value());
  EXPECT_EQ(user.mmShowChecked, true);
  EXPECT_FALSE(user.authorItemsVisible);
  EXPECT_FALSE(user.openfr3Shortcut);
  EXPECT_TRUE(user.userItemsVisible);
  EXPECT_TRUE(user.listFiltersVisible);
  EXPECT_FALSE(user.emptyInfoLabels);
  // The author looking at the user's page keeps the way back.
  EXPECT_TRUE(PresentMode(false, true, true).mmPrivateVisible);
  // The filters follow the check mark of "Show for user" in the author mode.
  EXPECT_TRUE(PresentMode(true, true, true).listFiltersVisible);
}

TEST(Mode, EnterKey) {
  EXPECT_EQ(EnterKeyAction(false, false, false), EnterAction::OpenSelected);
  EXPECT_EQ(EnterKeyAction(false, true, false), EnterAction::None);
  EXPECT_EQ(EnterKeyAction(true, false, false), EnterAction::Preview);
  EXPECT_EQ(EnterKeyAction(true, true, false), EnterAction::Design);
  EXPECT_EQ(EnterKeyAction(true, false, true), EnterAction::None);  // Shift+Enter
  EXPECT_EQ(EnterKeyAction(false, false, true), EnterAction::None);
}

TEST(Printers, ListWithTheDefaultMarked) {
  EXPECT_EQ(PrinterListText({}, ""), "V systému byly nalezeny tiskárny:           \r\n");
  EXPECT_EQ(PrinterListText({"PDF", "Kancelář"}, "Kancelář"),
            "V systému byly nalezeny tiskárny:           \r\n    - PDF\r\n    - Kancelář (výchozí)\r\n");
}

class Settings : public ventor::test::HomeFixture {
 protected:
  Settings() {
    util::RegProgramKey = "\\Ventor";
    util::InitSettingsFiles(home_ / "ventor", "1ABC2DEF");
  }
};

TEST_F(Settings, FirstStartReadsTheDefaults) {
  const WindowSettings w = ReadWindowSettings();
  EXPECT_EQ(w.formLeft, 0);
  EXPECT_EQ(w.formTop, 0);
  EXPECT_EQ(w.formHeight, 380);
  EXPECT_EQ(w.viewSeznam, 0);
  EXPECT_EQ(w.viewSeznamDate, 0);
  EXPECT_FALSE(w.unreadable);
}

TEST_F(Settings, DamagedFileGivesDefaultsAndAnUnreadableOneIsKept) {
  home_.Write("reg/" + util::SettingsFilePrefix + "Program", "\x01\x02garbage\r\nFormLeft=abc\r\nFormTop==\r\n\xFF\xFE");
  WindowSettings w = ReadWindowSettings();
  EXPECT_EQ(w.formLeft, 0);
  EXPECT_EQ(w.formHeight, 380);
  EXPECT_FALSE(w.unreadable);
  // A file that exists but cannot be read: defaults, and the place is not written over it.
  std::filesystem::remove(ProgramSettingsFile());
  std::filesystem::create_symlink("/proc/self/mem", ProgramSettingsFile());
  w = ReadWindowSettings();
  EXPECT_TRUE(w.unreadable);
  EXPECT_EQ(w.formHeight, 380);
  EXPECT_FALSE(WriteWindowPlace(1, 2, 400));
  EXPECT_TRUE(std::filesystem::is_symlink(ProgramSettingsFile()));
}

TEST_F(Settings, WindowPlaceRoundTrip) {
  ASSERT_TRUE(WriteWindowPlace(120, 40, 500));
  const WindowSettings w = ReadWindowSettings();
  EXPECT_EQ(w.formLeft, 120);
  EXPECT_EQ(w.formTop, 40);
  EXPECT_EQ(w.formHeight, 500);
}

TEST_F(Settings, InstallPathSameFolderStoresWithoutAsking) {
  const std::string section = util::RegSection;
  int asked = 0;
  CheckInstallPath("/opt/ventor", "0.1.0.0", [&](const std::string&, const std::string&) { return ++asked, false; });
  EXPECT_EQ(asked, 0);
  const std::string file = util::SettingsDir + util::SettingsFilePrefix;
  EXPECT_EQ(util::ReadKeyValue("InstallPath", file.substr(0, file.size() - 1)), "/opt/ventor");
  EXPECT_EQ(util::ReadKeyValue("InstallVersion", file.substr(0, file.size() - 1)), "0.1.0.0");
  // Letter case of ASCII letters aside, the folder is the same.
  CheckInstallPath("/OPT/Ventor", "0.1.0.0", [&](const std::string&, const std::string&) { return ++asked, false; });
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(util::RegRoot, util::HKEY_CURRENT_USER);
  EXPECT_EQ(util::RegSection, section);  // put back
}

TEST_F(Settings, InstallPathQuestionOkReplacesCancelKeeps) {
  const std::string file = [] {
    const std::string f = util::SettingsDir + util::SettingsFilePrefix;
    return f.substr(0, f.size() - 1);
  }();
  CheckInstallPath("/opt/ventor", "0.0.9.0", [](const std::string&, const std::string&) { return true; });
  std::string caption, text;
  CheckInstallPath("/home/anna/ventor", "0.1.0.0", [&](const std::string& c, const std::string& t) {
    caption = c;
    text = t;
    return false;
  });
  EXPECT_EQ(caption, "Ventor instalovaný vícekrát...");
  EXPECT_EQ(text, InstallPathQuestion("/home/anna/ventor", "/opt/ventor"));
  EXPECT_NE(text.find("1. /home/anna/ventor - adresář právě spuštěného programu"), std::string::npos);
  EXPECT_NE(text.find("2. /opt/ventor - původní adresář z registru"), std::string::npos);
  EXPECT_TRUE(text.ends_with("Mám nahradit \"původní adresář\" programu Ventor \"adresářem spuštěného programu\" ?"));
  // Cancel keeps the old folder; the version is written anyway.
  EXPECT_EQ(util::ReadKeyValue("InstallPath", file), "/opt/ventor");
  EXPECT_EQ(util::ReadKeyValue("InstallVersion", file), "0.1.0.0");
  CheckInstallPath("/home/anna/ventor", "0.1.0.0", [](const std::string&, const std::string&) { return true; });
  EXPECT_EQ(util::ReadKeyValue("InstallPath", file), "/home/anna/ventor");
}
