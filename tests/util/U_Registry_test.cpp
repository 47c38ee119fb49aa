#include "util/U_Registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "temp_dir.h"
#include "util/U_String.h"
#include "util/temporaries.h"
#include "util/text_file.h"

using namespace ventor::util;
using ventor::test::TempDir;

namespace {

const std::string kProgramKey = "Software\\DUNO\\Ventor\\Program";

class Registry : public ::testing::Test {
 protected:
  void SetUp() override { Use(FileRegistryStore::InFolder(dir_ / "registry")); }
  void TearDown() override {
    SetRegistryStore(previous_);
    SettingsInFiles = false;
  }

  void Use(FileRegistryStore store) {
    store_ = std::make_unique<FileRegistryStore>(std::move(store));
    RegistryStore* old = SetRegistryStore(store_.get());
    if (!previous_) previous_ = old;
    RegRoot = HKEY_CURRENT_USER;
    RegBaseKey = "Software\\DUNO";
    RegProgramKey = "\\Ventor";
    RegSection.clear();
    SettingsDir.clear();
    SettingsFilePrefix.clear();
    SettingsInFiles = false;
  }

  void Put(RegistryRoot root, const std::string& key, const std::string& name, const RegValue& v) {
    store_->WriteValue(root, key, name, v);
  }
  std::optional<RegValue> Get(RegistryRoot root, const std::string& key, const std::string& name) {
    return store_->ReadValue(root, key, name);
  }
  std::string ProgramFile() const { return SettingsDir + SettingsFilePrefix + "Program"; }
  bool RegistryFilesExist() const {
    return std::filesystem::exists(dir_ / "registry/HKEY_CURRENT_USER.reg") ||
           std::filesystem::exists(dir_ / "registry/HKEY_LOCAL_MACHINE.reg");
  }

  TempDir dir_;
  std::unique_ptr<FileRegistryStore> store_;
  RegistryStore* previous_ = nullptr;
};

TEST_F(Registry, FirstStartWithoutARegistrySectionCreatesAnEmptyFile) {
  InitSettingsFiles(dir_ / "app/ventor", "1ABC2DEF");
  EXPECT_TRUE(SettingsInFiles);
  EXPECT_EQ(SettingsDir, dir_ / "app/reg/");
  EXPECT_EQ(SettingsFilePrefix, "ventor(" + DigitCode(3, "1ABC2DEF") + ").");
  EXPECT_EQ(TempDir::Read(ProgramFile()), "\r\n");
  EXPECT_EQ(SettingInteger("Program", "FormHeight", 380, 0), 380);
  EXPECT_EQ(TempDir::Read(ProgramFile()), "\r\n");
  EXPECT_FALSE(RegistryFilesExist()) << "looking for the section creates no key";
}

TEST_F(Registry, FirstStartCopiesTheSectionOnce) {
  Put(HKEY_CURRENT_USER, kProgramKey, "FormLeft", RegValue::Dword(120));
  Put(HKEY_CURRENT_USER, kProgramKey, "Title", RegValue::String("Tisk \x9A\xE8"));
  Put(HKEY_CURRENT_USER, kProgramKey, "Blob", RegValue{REG_BINARY, "\x01", 0});
  Put(HKEY_CURRENT_USER, kProgramKey, "Neg", RegValue::Dword(0xFFFFFFFEu));
  RegRoot = HKEY_LOCAL_MACHINE;
  InitSettingsFiles(dir_ / "app/ventor", "1ABC2DEF");
  EXPECT_EQ(RegRoot, HKEY_LOCAL_MACHINE) << "the copy puts the root back";
  EXPECT_EQ(RegSection, "\\Program");
  EXPECT_EQ(TempDir::Read(ProgramFile()), "FormLeft=120\r\nTitle=Tisk \x9A\xE8\r\nNeg=-2\r\n");
  EXPECT_EQ(SettingInteger("Program", "formleft", 0, 0), 120);

  // The file exists now: a changed registry is not copied again.
  Put(HKEY_CURRENT_USER, kProgramKey, "FormLeft", RegValue::Dword(5));
  InitSettingsFiles(dir_ / "app/ventor", "1ABC2DEF");
  EXPECT_EQ(SettingInteger("Program", "FormLeft", 0, 0), 120);
}

TEST_F(Registry, AWriterKilledBeforeItsRenameLeavesNothingForLong) {
  // A settings file half-written by a process that has ended goes at the next start.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  std::string stale = TemporaryNameIn("");
  char pid[9];
  std::snprintf(pid, sizeof pid, "%08x", static_cast<unsigned>(dead));
  stale.replace(12, 8, pid);
  dir_.Write("app/reg/" + stale, "FormLeft=1");
  InitSettingsFiles(dir_ / "app/ventor", "1ABC2DEF");
  EXPECT_FALSE(std::filesystem::exists(dir_ / ("app/reg/" + stale)));
}

TEST_F(Registry, TheComputersSectionWinsTheCopy) {
  Put(HKEY_CURRENT_USER, kProgramKey, "FormLeft", RegValue::Dword(1));
  Put(HKEY_LOCAL_MACHINE, kProgramKey, "FormTop", RegValue::Dword(2));
  CopyRegistryToSettingsFile(dir_ / "Ventor(x).", "Program");
  EXPECT_EQ(TempDir::Read(dir_ / "Ventor(x).Program"), "FormTop=2\r\n");
  EXPECT_EQ(RegRoot, HKEY_CURRENT_USER);
}

TEST_F(Registry, SettingsFileLinesAsTheyRead) {
  InitSettingsFiles(dir_ / "app/ventor", "");
  const struct {
    std::string line;
    int32_t expected;
  } cases[] = {
      {"FormLeft= 120", 120}, {"FormLeft=abc", 0},  {"formleft=5", 5},      {"FormLeft = 5", 7},
      {"FormLeft=", 7},       {"; FormLeft=9", 7},  {"FormLeft=1 2", 12},   {"FormLeft=$10", 16},
      {"FormLeft=-1", -1},    {"FormLeftX=3", 7},   {"FormLeft", 7},        {"", 7},
  };
  for (const auto& c : cases) {
    for (const char* eol : {"\r\n", "\n", "\r"}) {
      std::ofstream(ProgramFile(), std::ios::binary) << "[x]" << eol << c.line << eol << "Other=1";
      EXPECT_EQ(SettingInteger("Program", "FormLeft", 7, 0), c.expected) << c.line;
    }
  }
}

TEST_F(Registry, OtherModesNeitherReadNorWrite) {
  EXPECT_EQ(SettingInteger("Program", "FormLeft", 9, 2), 9);
  EXPECT_EQ(SettingString("InstallPath", "p", 255), "p");
  EXPECT_EQ(SettingSectionString("Program", "cb", "1", 7), "1");
  EXPECT_FALSE(RegistryFilesExist());

  InitSettingsFiles(dir_ / "app/ventor", "");
  const std::string before = TempDir::Read(ProgramFile());
  EXPECT_EQ(SettingInteger("Program", "FormLeft", 9, 2), 9);
  EXPECT_EQ(SettingSectionString("Program", "cb", "1", 2), "1");
  EXPECT_EQ(TempDir::Read(ProgramFile()), before);
}

TEST_F(Registry, FileStoreWritesReadBack) {
  InitSettingsFiles(dir_ / "app/ventor", "");
  EXPECT_EQ(SettingInteger("Program", "FormLeft", -5, 1), -5);
  EXPECT_EQ(SettingSectionString("Program", "cbPdf", "1", 1), "1");
  EXPECT_EQ(SettingInteger("Program", "FormLeft", 0, 0), -5);
  EXPECT_EQ(SettingSectionString("Program", "CBPDF", "0", 0), "1");
  EXPECT_EQ(SettingSectionString("Program", "cbMissing", "0", 0), "0");
  EXPECT_EQ(TempDir::Read(ProgramFile()), "\r\nFormLeft=-5\r\ncbPdf=1\r\n");

  // SettingString takes the ASCII letters of RegSection; the empty section's file name has no
  // trailing dot.
  RegSection = "\\Program";
  EXPECT_EQ(SettingString("cbPdf", "", 0), "1");
  RegSection.clear();
  SettingString("InstallPath", "/opt/ventor/", 1);
  const std::string emptySection = SettingsDir + SettingsFilePrefix.substr(0, SettingsFilePrefix.size() - 1);
  EXPECT_EQ(TempDir::Read(emptySection), "InstallPath=/opt/ventor/\r\n");
  EXPECT_FALSE(std::filesystem::exists(SettingsDir + SettingsFilePrefix));
  EXPECT_EQ(SettingString("InstallPath", "", 0), "/opt/ventor/");
}

TEST_F(Registry, AnUnreadableSettingsFileRaises) {
  InitSettingsFiles(dir_ / "app/ventor", "");
  std::filesystem::remove(ProgramFile());
  std::filesystem::create_symlink("/proc/self/mem", ProgramFile());  // exists, but every read fails
  EXPECT_THROW(SettingInteger("Program", "FormLeft", 1, 0), FileError);
}

TEST_F(Registry, ExecutableNamesGiveThePrefix) {
  const struct {
    std::string exe, start;
  } cases[] = {{"VENTOR.EXE", "VENTOR("}, {"Ventor.exe.exe", "Ventor("}, {"ventor", "ventor("}, {"a.exe.b", "a.b("}};
  for (const auto& c : cases) {
    InitSettingsFiles(dir_ / ("app/" + c.exe), "");
    EXPECT_EQ(SettingsFilePrefix, c.start + DigitCode(3, "anonym") + ").") << c.exe;
  }
}

TEST_F(Registry, IntegerSettingsInTheRegistry) {
  RegSection = "\\Other";
  // No key: the default, nothing written.
  EXPECT_EQ(SettingInteger("Program", "FormLeft", 380, 0), 380);
  EXPECT_FALSE(RegistryFilesExist());
  // The key without the value: the default is written as an integer.
  Put(HKEY_CURRENT_USER, kProgramKey, "Else", RegValue::Dword(0));
  EXPECT_EQ(SettingInteger("Program", "FormLeft", 380, 0), 380);
  EXPECT_EQ(Get(HKEY_CURRENT_USER, kProgramKey, "FormLeft")->type, REG_DWORD);
  EXPECT_EQ(Get(HKEY_CURRENT_USER, kProgramKey, "FormLeft")->dword, 380u);
  EXPECT_EQ(SettingInteger("\\Program", "FormLeft", 1, 0), 380);
  // A stored -1 reads as the default and is overwritten by it.
  Put(HKEY_CURRENT_USER, kProgramKey, "FormLeft", RegValue::Dword(0xFFFFFFFFu));
  EXPECT_EQ(SettingInteger("Program", "FormLeft", 44, 0), 44);
  EXPECT_EQ(Get(HKEY_CURRENT_USER, kProgramKey, "FormLeft")->dword, 44u);
  // A string where an integer belongs reads as the default, which replaces it.
  Put(HKEY_CURRENT_USER, kProgramKey, "FormTop", RegValue::String("12"));
  EXPECT_EQ(SettingInteger("Program", "FormTop", 3, 0), 3);
  EXPECT_EQ(Get(HKEY_CURRENT_USER, kProgramKey, "FormTop")->type, REG_DWORD);
  EXPECT_EQ(SettingInteger("Program", "FormTop", 9, 1), 9);
  EXPECT_EQ(Get(HKEY_CURRENT_USER, kProgramKey, "FormTop")->dword, 9u);
  EXPECT_EQ(RegSection, "\\Other");
}

TEST_F(Registry, StringSettingsInTheRegistry) {
  const std::string productKey = "Software\\DUNO\\Ventor";
  EXPECT_EQ(SettingString("InstallPath", "def", 0), "def");
  SettingString("InstallPath", "/opt/ventor/", 1);
  EXPECT_EQ(Get(HKEY_CURRENT_USER, productKey, "InstallPath")->type, REG_SZ);
  EXPECT_EQ(SettingString("InstallPath", "def", 0), "/opt/ventor/");
  Put(HKEY_CURRENT_USER, productKey, "InstallVersion", RegValue::Dword(3));
  EXPECT_EQ(SettingString("InstallVersion", "def", 0), "def");
  Put(HKEY_CURRENT_USER, productKey, "Empty", RegValue::String(""));
  EXPECT_EQ(SettingString("Empty", "def", 0), "def");

  RegProgramKey = "Ventor";
  RegSection = "\\Kept";
  SettingSectionString("Program", "cbPdf", "1", 1);
  EXPECT_EQ(Get(HKEY_CURRENT_USER, kProgramKey, "cbPdf")->data, "1");
  EXPECT_EQ(SettingSectionString("Program", "cbPdf", "0", 0), "1");
  EXPECT_EQ(RegProgramKey, "Ventor");
  EXPECT_EQ(RegSection, "\\Kept");
}

TEST_F(Registry, ReadersOfTheWrongTypeRaise) {
  Put(HKEY_CURRENT_USER, "K", "int", RegValue::Dword(7));
  Put(HKEY_CURRENT_USER, "K", "str", RegValue::String(std::string("abc\0def", 7), REG_EXPAND_SZ));
  Put(HKEY_CURRENT_USER, "K", "bin", RegValue{REG_BINARY, "x", 0});
  EXPECT_EQ(RegKeyReadInteger(HKEY_CURRENT_USER, "No\\Key", "int", 5), 5);
  EXPECT_EQ(RegKeyReadInteger(HKEY_CURRENT_USER, "k", "INT", 5), 7);
  EXPECT_THROW(RegKeyReadInteger(HKEY_CURRENT_USER, "K", "missing", 5), RegistryError);
  EXPECT_THROW(RegKeyReadInteger(HKEY_CURRENT_USER, "K", "str", 5), RegistryError);
  EXPECT_EQ(RegKeyReadString(HKEY_CURRENT_USER, "No\\Key", "str", "d"), "d");
  EXPECT_EQ(RegKeyReadString(HKEY_CURRENT_USER, "K", "missing", "d"), "");
  EXPECT_EQ(RegKeyReadString(HKEY_CURRENT_USER, "K", "str", "d"), std::string("abc\0def", 7));
  EXPECT_THROW(RegKeyReadString(HKEY_CURRENT_USER, "K", "int", "d"), RegistryError);
  EXPECT_THROW(RegKeyReadString(HKEY_CURRENT_USER, "K", "bin", "d"), RegistryError);

  EXPECT_EQ(RegQueryText(HKEY_CURRENT_USER, "K", "str", "d"), "abc");
  EXPECT_EQ(RegQueryText(HKEY_CURRENT_USER, "K", "int", "d"), "d");
  EXPECT_EQ(RegQueryText(HKEY_CURRENT_USER, "K", "missing", "d"), "d");
  EXPECT_EQ(RegQueryText(HKEY_LOCAL_MACHINE, "K", "str", "d"), "d");

  RegBaseKey = "K";
  RegProgramKey.clear();
  EXPECT_EQ(RegReadInteger("str", 5), -1);
  EXPECT_EQ(RegReadInteger("missing", 5), -1);
  EXPECT_EQ(RegReadString("int", "d"), "");
  EXPECT_EQ(RegReadString("missing", "d"), "");
  RegBaseKey = "None";
  EXPECT_EQ(RegReadInteger("int", 5), 5);
  EXPECT_EQ(RegReadString("int", "d"), "d");
}

TEST_F(Registry, WritesDoNothingWhereNoKeyCanBeCreated) {
  dir_.Write("blocker", "");
  Use(FileRegistryStore(dir_ / "blocker/u.reg", dir_ / "blocker/m.reg"));
  EXPECT_NO_THROW(RegKeyWriteInteger(HKEY_CURRENT_USER, "K", "v", 1));
  EXPECT_NO_THROW(RegKeyWriteString(HKEY_LOCAL_MACHINE, "K", "v", "x"));
  EXPECT_EQ(SettingInteger("Program", "FormLeft", 380, 0), 380);
  EXPECT_EQ(SettingString("InstallPath", "d", 0), "d");
  // The first start still gets its settings file.
  InitSettingsFiles(dir_ / "app/ventor", "");
  EXPECT_EQ(TempDir::Read(ProgramFile()), "\r\n");
}

TEST_F(Registry, BothRootsLookUpTheUsersOrTheComputersFirst) {
  const std::string key = "Software\\DUNO\\vIru";
  EXPECT_EQ(RegReadBothRoots("\\vIru", "", "InstallPath"), "");
  Put(HKEY_LOCAL_MACHINE, key, "InstallPath", RegValue::String("/machine/"));
  EXPECT_EQ(RegReadBothRoots("\\vIru", "", "InstallPath"), "/machine/");
  Put(HKEY_CURRENT_USER, key, "InstallPath", RegValue::String("/user/"));
  EXPECT_EQ(RegReadBothRoots("\\vIru", "", "InstallPath"), "/user/");
  EXPECT_EQ(RegReadBothRoots("\\v", "Iru", "InstallPath"), "/user/");
  RegRoot = HKEY_LOCAL_MACHINE;
  EXPECT_EQ(RegReadBothRoots("\\vIru", "", "InstallPath"), "/machine/");
  Put(HKEY_LOCAL_MACHINE, key, "InstallPath", RegValue::Dword(1));
  EXPECT_THROW(RegReadBothRoots("\\vIru", "", "InstallPath"), RegistryError);
}

TEST_F(Registry, LanguageNameFromTheLocale) {
  const struct {
    std::string locale, name;
  } cases[] = {{"00000405", "\xC8" "esky"}, {"0000041B", "Slovensky"}, {"0000041b", ""}, {"00000409", ""}, {"405", ""}};
  EXPECT_EQ(GetLanguageName(), "");
  for (const auto& c : cases) {
    Put(HKEY_CURRENT_USER, "Control Panel\\International", "Locale", RegValue::String(c.locale));
    EXPECT_EQ(GetLanguageName(), c.name) << c.locale;
  }
  RegRoot = HKEY_LOCAL_MACHINE;
  EXPECT_EQ(GetLanguageName(), "");
  RegRoot = HKEY_CURRENT_USER;
  Put(HKEY_CURRENT_USER, "Control Panel\\International", "Locale", RegValue::Dword(0x405));
  EXPECT_THROW(GetLanguageName(), RegistryError);
}

TEST_F(Registry, AcrobatVersionFromTheVerbText) {
  const std::string cls = "Software\\Classes\\AcroExch.FDFDoc";
  EXPECT_EQ(GetAcrobatVerbText(), "");
  EXPECT_EQ(GetAcrobatVersion(), ".0.0");
  EXPECT_EQ(GetAcrobatFirstDigit(), 0);
  const struct {
    std::string verb, version;
  } cases[] = {{"Adobe Reader XI", "11.0.0"}, {"Adobe Reader X", "10.0.0"}, {"Acrobat 9.0", "9.0"},
               {"Reader 8", "8.0.0"},         {"", ".0.0"},                  {"Reader 11.0.23", "11.0.23"}};
  for (const auto& c : cases) {
    Put(HKEY_LOCAL_MACHINE, cls + "\\shell\\Read", "", RegValue::String(c.verb));
    EXPECT_EQ(GetAcrobatVersion(), c.version) << c.verb;
    EXPECT_EQ(GetAcrobatVerbText(), c.verb);
  }
  Put(HKEY_LOCAL_MACHINE, cls + "\\shell\\Read", "", RegValue::String(""));
  Put(HKEY_LOCAL_MACHINE, cls + "\\shell\\Open", "", RegValue::String("Reader 7"));
  EXPECT_EQ(GetAcrobatVerbText(), "Reader 7");
  EXPECT_EQ(GetAcrobatVersion(), "7.0.0");
  Put(HKEY_LOCAL_MACHINE, cls + "\\shell\\Read", "", RegValue::Dword(1));
  EXPECT_EQ(GetAcrobatVerbText(), "");
  EXPECT_EQ(GetAcrobatVersion(), "");

  const struct {
    RegValue value;
    int digit;
  } digits[] = {{RegValue::String("11.0"), 1}, {RegValue::String("9"), 9}, {RegValue::String("X"), 0},
                {RegValue::String(""), 0},     {RegValue::Dword(8), 0}};
  for (const auto& d : digits) {
    Put(HKEY_LOCAL_MACHINE, cls + "\\AcrobatVersion", "", d.value);
    EXPECT_EQ(GetAcrobatFirstDigit(), d.digit) << d.value.data;
  }
}

}  // namespace
