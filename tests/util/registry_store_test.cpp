#include "util/registry_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>

#include "temp_dir.h"

using namespace ventor::util;
using ventor::test::TempDir;

namespace {

TEST(FileRegistryStore, KeepsTypesApartAndSurvivesARoundTrip) {
  TempDir dir;
  auto store = FileRegistryStore::InFolder(dir.path());
  const std::string text = "P\xF8\xEDli\x9A \"\\ \x81\r\nend";  // Czech letters, quote, backslash, an undefined byte, CR LF
  store.WriteValue(HKEY_CURRENT_USER, "Software\\DUNO\\Ventor\\Program", "FormLeft", RegValue::Dword(120));
  store.WriteValue(HKEY_CURRENT_USER, "Software\\DUNO\\Ventor\\Program", "Note", RegValue::String(text));
  store.WriteValue(HKEY_CURRENT_USER, "Software\\DUNO\\Ventor\\Program", "Path", RegValue::String("%HOME%", REG_EXPAND_SZ));
  store.WriteValue(HKEY_CURRENT_USER, "Software\\DUNO\\Ventor\\Program", "Blob", RegValue{REG_BINARY, std::string("\0\xFF", 2), 0});
  store.WriteValue(HKEY_CURRENT_USER, "Software\\DUNO\\Ventor\\Program", "", RegValue::String("default"));
  store.WriteValue(HKEY_CURRENT_USER, "Software\\DUNO\\Ventor\\Program", "Neg", RegValue::Dword(0xFFFFFFFFu));

  const std::string file = TempDir::Read(dir / "HKEY_CURRENT_USER.reg");
  EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\DUNO\\Ventor\\Program]\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\"FormLeft\"=dword:00000078\n"), std::string::npos) << file;
  EXPECT_NE(file.find("Příliš"), std::string::npos) << "texts are stored as UTF-8";
  EXPECT_FALSE(std::filesystem::exists(dir / "HKEY_LOCAL_MACHINE.reg"));

  // A second store over the same files reads what the first wrote; keys and names ignore case.
  auto again = FileRegistryStore::InFolder(dir.path());
  const std::string key = "software\\duno\\VENTOR\\program";
  ASSERT_TRUE(again.ReadValue(HKEY_CURRENT_USER, key, "formleft"));
  EXPECT_EQ(again.ReadValue(HKEY_CURRENT_USER, key, "formleft")->type, REG_DWORD);
  EXPECT_EQ(again.ReadValue(HKEY_CURRENT_USER, key, "formleft")->dword, 120u);
  EXPECT_EQ(again.ReadValue(HKEY_CURRENT_USER, key, "Note")->data, text);
  EXPECT_EQ(again.ReadValue(HKEY_CURRENT_USER, key, "Path")->type, REG_EXPAND_SZ);
  EXPECT_EQ(again.ReadValue(HKEY_CURRENT_USER, key, "Blob")->data, std::string("\0\xFF", 2));
  EXPECT_EQ(again.ReadValue(HKEY_CURRENT_USER, key, "")->data, "default");
  EXPECT_EQ(again.ReadValue(HKEY_CURRENT_USER, key, "Neg")->dword, 0xFFFFFFFFu);
  EXPECT_FALSE(again.ReadValue(HKEY_CURRENT_USER, key, "Missing"));
  EXPECT_FALSE(again.ReadValue(HKEY_LOCAL_MACHINE, key, "FormLeft"));
  EXPECT_EQ(again.ValueNames(HKEY_CURRENT_USER, key),
            (std::vector<std::string>{"FormLeft", "Note", "Path", "Blob", "", "Neg"}));

  // Parents of a key exist; siblings and the other root do not.
  EXPECT_TRUE(again.KeyExists(HKEY_CURRENT_USER, "Software\\DUNO"));
  EXPECT_TRUE(again.KeyExists(HKEY_CURRENT_USER, "\\Software\\\\DUNO\\"));
  EXPECT_FALSE(again.KeyExists(HKEY_CURRENT_USER, "Software\\DUN"));
  EXPECT_FALSE(again.KeyExists(HKEY_LOCAL_MACHINE, "Software"));

  // Rewriting a value keeps its place and leaves no temporary file behind.
  again.WriteValue(HKEY_CURRENT_USER, key, "FORMLEFT", RegValue::String("now a text"));
  EXPECT_EQ(again.ValueNames(HKEY_CURRENT_USER, key).front(), "FormLeft");
  EXPECT_EQ(again.ReadValue(HKEY_CURRENT_USER, key, "FormLeft")->type, REG_SZ);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(FileRegistryStore, ReadsAHandWrittenExport) {
  TempDir dir;
  dir.Write("HKEY_LOCAL_MACHINE.reg",
            "Windows Registry Editor Version 5.00\r\n"
            "; a comment\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Classes\\AcroExch.FDFDoc\\shell\\Read]\r\n"
            "@=\"Otev\xC5\x99\xC3\xADt v Adobe Reader XI\"\r\n"
            "\"Size\"=hex(4):10,00,00,00\r\n"
            "\"Long\"=hex:01,02,\\\r\n"
            "  03,04\r\n"
            "\"Broken\"=dword:xyz\r\n"
            "\"Unclosed\"=\"abc\r\n"
            "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
            "\"Foreign\"=\"not here\"\r\n"
            "[Software\\NoRoot]\r\n"
            "\"Plain\"=dword:1\r\n");
  auto store = FileRegistryStore::InFolder(dir.path());
  const std::string key = "Software\\Classes\\AcroExch.FDFDoc\\shell\\Read";
  EXPECT_EQ(store.ReadValue(HKEY_LOCAL_MACHINE, key, "")->data, "Otev\xF8\xEDt v Adobe Reader XI");
  EXPECT_EQ(store.ReadValue(HKEY_LOCAL_MACHINE, key, "Size")->dword, 16u);
  EXPECT_EQ(store.ReadValue(HKEY_LOCAL_MACHINE, key, "Long")->data, "\x01\x02\x03\x04");
  EXPECT_FALSE(store.ReadValue(HKEY_LOCAL_MACHINE, key, "Broken"));
  EXPECT_FALSE(store.ReadValue(HKEY_LOCAL_MACHINE, key, "Unclosed"));
  EXPECT_FALSE(store.KeyExists(HKEY_LOCAL_MACHINE, "Software\\Other"));
  EXPECT_EQ(store.ReadValue(HKEY_LOCAL_MACHINE, "Software\\NoRoot", "Plain")->dword, 1u);
}

TEST(FileRegistryStore, AnyBytesParseWithoutHarm) {
  TempDir dir;
  std::mt19937 rng(7);
  const std::string alphabet = "[]\\\"=@:,;hexdwordpand()0123456789abcdefHKEY_LOCAL_MACHINE \r\n\t\x87\xE8\x81\xFF";
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const size_t len = rng() % 400;
    for (size_t k = 0; k < len; ++k)
      bytes += (rng() % 4 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    dir.Write("HKEY_LOCAL_MACHINE.reg", bytes);
    auto store = FileRegistryStore::InFolder(dir.path());
    store.KeyExists(HKEY_LOCAL_MACHINE, "a");
    store.ValueNames(HKEY_LOCAL_MACHINE, "");
    store.ReadValue(HKEY_LOCAL_MACHINE, "", "a");
    // Whatever was understood survives a rewrite and reads back the same.
    store.WriteValue(HKEY_LOCAL_MACHINE, "K", "v", RegValue::Dword(5));
    auto names = store.ValueNames(HKEY_LOCAL_MACHINE, "K");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(store.ReadValue(HKEY_LOCAL_MACHINE, "K", "v")->dword, 5u);
  }
}

TEST(FileRegistryStore, RefusesWhatItCannotHold) {
  TempDir dir;
  dir.Write("blocker", "a file where the store's folder should be");
  FileRegistryStore blocked(dir / "blocker/user.reg", dir / "blocker/machine.reg");
  EXPECT_FALSE(blocked.CanWrite(HKEY_CURRENT_USER));
  EXPECT_THROW(blocked.WriteValue(HKEY_CURRENT_USER, "K", "v", RegValue::Dword(1)), RegistryError);
  EXPECT_FALSE(blocked.KeyExists(HKEY_CURRENT_USER, "K"));

  auto store = FileRegistryStore::InFolder(dir / "deep/er");
  EXPECT_TRUE(store.CanWrite(HKEY_LOCAL_MACHINE));  // missing folders are created on the first write
  store.WriteValue(HKEY_LOCAL_MACHINE, "K", "v", RegValue::Dword(1));
  EXPECT_TRUE(std::filesystem::exists(dir / "deep/er/HKEY_LOCAL_MACHINE.reg"));
  EXPECT_THROW(store.WriteValue(HKEY_LOCAL_MACHINE, "Bad\nKey", "v", RegValue::Dword(1)), RegistryError);
  EXPECT_FALSE(store.CanWrite(RegistryRoot::ClassesRoot));
  EXPECT_FALSE(store.KeyExists(RegistryRoot::ClassesRoot, ""));
}

// Sets an environment variable for one scope and puts the old state back.
class EnvGuard {
 public:
  EnvGuard(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~EnvGuard() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(FileRegistryStore, DefaultLocationFollowsTheEnvironment) {
  {
    EnvGuard dir("VENTOR_REGISTRY_DIR", "/tmp/reg-override");
    EXPECT_EQ(FileRegistryStore::Default().FileOf(HKEY_CURRENT_USER), "/tmp/reg-override/HKEY_CURRENT_USER.reg");
  }
  EnvGuard dir("VENTOR_REGISTRY_DIR", nullptr);
  {
    EnvGuard xdg("XDG_CONFIG_HOME", "/tmp/xdg");
    EXPECT_EQ(FileRegistryStore::Default().FileOf(HKEY_CURRENT_USER), "/tmp/xdg/ventor/registry.reg");
    EXPECT_EQ(FileRegistryStore::Default().FileOf(HKEY_LOCAL_MACHINE), "/etc/xdg/ventor/registry.reg");
  }
  EnvGuard xdg("XDG_CONFIG_HOME", nullptr);
  EnvGuard home("HOME", "/home/someone");
  EXPECT_EQ(FileRegistryStore::Default().FileOf(HKEY_CURRENT_USER), "/home/someone/.config/ventor/registry.reg");
}

}  // namespace
