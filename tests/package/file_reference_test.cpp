#include "package/file_reference.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "temp_dir.h"

using namespace ventor::package;
using ventor::test::TempDir;
using R = ReferencedFile::Result;

namespace {

class FileReferenceTest : public ::testing::Test {
 protected:
  FileReferenceTest() {
    dir_.Write("home/brex/logo.bmp", "BM logo");
    dir_.Write("home/SOURCEVENTOR/x.bmp", "BM program");
    dir_.Write("obrazky/razitko.bmp", "BM stamp");
    dir_.Write("venku/tajne.txt", "secret");
    dir_.Write("wine/drive_c/Program Files/DUNO/Logo.BMP", "BM wine");
    std::filesystem::create_directories(dir_ / "wine/dosdevices");
    std::filesystem::create_directory_symlink("../drive_c", dir_ / "wine/dosdevices/c:");
    std::filesystem::create_directory_symlink("/", dir_ / "wine/dosdevices/z:");
    std::filesystem::create_symlink(dir_ / "venku/tajne.txt", dir_ / "home/brex/odkaz.bmp");
    std::filesystem::create_symlink(dir_ / "obrazky/razitko.bmp", dir_ / "home/brex/razitko.bmp");
    ::mkfifo((dir_ / "home/brex/roura").c_str(), 0600);
    settings_.fileFolders = {dir_ / "obrazky/"};
    settings_.winePrefix = dir_ / "wine/";
  }

  ReferencedFile Read(const std::string& path) {
    return ReadReferencedFile(path, MakeFileReferenceRoots(dir_ / "home/", dir_ / "home/brex/", settings_));
  }

  TempDir dir_;
  LoadSettings settings_;
};

TEST_F(FileReferenceTest, FilesUnderTheAllowedFoldersAreRead) {
  const struct {
    std::string path, bytes;
  } cases[] = {
      {"logo.bmp", "BM logo"},
      {"..\\SOURCEVENTOR\\x.bmp", "BM program"},
      {dir_ / "obrazky/razitko.bmp", "BM stamp"},
      {"razitko.bmp", "BM stamp"},  // a link to an allowed folder
      {"C:\\PROGRAM FILES\\duno\\logo.bmp", "BM wine"},  // letter case aside, as Wine finds it
      {"c:/Program Files/DUNO/Logo.BMP", "BM wine"},
  };
  for (const auto& c : cases) {
    const ReferencedFile f = Read(c.path);
    EXPECT_EQ(f.result, R::Read) << c.path;
    EXPECT_EQ(f.bytes, c.bytes) << c.path;
  }
}

TEST_F(FileReferenceTest, EverythingElseIsRefusedOrNotThere) {
  const struct {
    std::string path;
    R result;
  } cases[] = {
      {"../../venku/tajne.txt", R::Outside},
      {dir_ / "venku/tajne.txt", R::Outside},
      {"odkaz.bmp", R::Outside},  // a link that leads out
      {"/etc/passwd", R::Outside},
      {"/proc/self/environ", R::Outside},
      {"/dev/zero", R::NotRegular},
      {"Z:\\etc\\passwd", R::Outside},  // Wine's drive of the whole file system
      {"C:\\..\\..\\venku\\tajne.txt", R::Outside},
      {"roura", R::NotRegular},
      {".", R::NotRegular},
      {"chybi.bmp", R::NotFound},
      {"D:\\logo.bmp", R::NotFound},
      {"\\\\server\\share\\logo.bmp", R::NotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.path).result, c.result) << c.path;
  // Without a Wine prefix a Windows path names nothing.
  settings_.winePrefix.clear();
  EXPECT_EQ(Read("C:\\Program Files\\DUNO\\Logo.BMP").result, R::NotFound);
}

TEST_F(FileReferenceTest, AllowedFoldersAreRealPaths) {
  std::filesystem::create_directory_symlink(dir_ / "obrazky", dir_ / "odkaz-na-obrazky");
  settings_.fileFolders = {dir_ / "odkaz-na-obrazky/", dir_ / "chybi/"};
  const FileReferenceRoots roots = MakeFileReferenceRoots(dir_ / "home/", dir_ / "home/brex/", settings_);
  const std::string real = std::filesystem::canonical(dir_.path()).string() + "/";
  EXPECT_EQ(roots.allowed, (std::vector<std::string>{real + "home/", real + "home/brex/", real + "obrazky/",
                                                     real + "wine/drive_c/"}));
}

}  // namespace
