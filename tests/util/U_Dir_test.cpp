#include "util/U_Dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "temp_dir.h"

using namespace ventor::util;
using ventor::test::TempDir;

namespace {

std::vector<std::string> List(const std::string& pattern, int attr) {
  std::vector<std::string> names;
  TSearchRec rec;
  for (int r = FindFirst(pattern, attr, rec); r == 0; r = FindNext(rec)) names.push_back(rec.Name);
  FindClose(rec);
  return names;
}

TEST(CountFiles, CountsMatchingEntries) {
  TempDir dir;
  dir.Write("a.brex", "1");
  dir.Write("b.brex", "2");
  dir.Write("c.txt", "3");
  EXPECT_EQ(CountFiles(dir.path(), "brex"), 2);
  EXPECT_EQ(CountFiles(dir.path().substr(0, dir.path().size() - 1), "brex"), 2);  // without the slash
  dir.Write("X.BREX", "4");
  EXPECT_EQ(CountFiles(dir.path(), "brex"), 3) << "names match without regard to case";
  std::filesystem::create_directory(dir / "d.brex");
  EXPECT_EQ(CountFiles(dir.path(), "brex"), 4) << "folders count too";
  EXPECT_EQ(CountFiles(dir.path(), "pdf"), -1);
  EXPECT_EQ(CountFiles(dir / "missing", "brex"), -1);
  EXPECT_EQ(CountFiles("", "brex"), -1);
}

TEST(CountFiles, OnlyHiddenMatchesCountAsNone) {
  // The probe for matches does not look at hidden entries, so a folder of hidden packages
  // reports nothing, as the listing of the source programs' platform does.
  TempDir dir;
  dir.Write(".h.brex", "1");
  EXPECT_EQ(CountFiles(dir.path(), "brex"), -1);
  dir.Write("v.brex", "1");
  EXPECT_EQ(CountFiles(dir.path(), "brex"), 2);
}

TEST(FindFirst, AttributesAndFilters) {
  TempDir dir;
  dir.Write("b.txt", "12345");
  dir.Write("A.txt", "");
  dir.Write(".hidden.txt", "");
  const std::string ro = dir.Write("ro.txt", "");
  ::chmod(ro.c_str(), 0444);
  std::filesystem::create_directory(dir / "sub.txt");
  std::filesystem::create_directory(dir / ".hdir.txt");

  EXPECT_EQ(List(dir / "*.TXT", 0), (std::vector<std::string>{"A.txt", "b.txt", "ro.txt"}));
  EXPECT_EQ(List(dir / "*.txt", faDirectory), (std::vector<std::string>{"A.txt", "b.txt", "ro.txt", "sub.txt"}));
  EXPECT_EQ(List(dir / "*.txt", faAnyFile),
            (std::vector<std::string>{".hdir.txt", ".hidden.txt", "A.txt", "b.txt", "ro.txt", "sub.txt"}));
  EXPECT_EQ(List(dir / "?.txt", faAnyFile), (std::vector<std::string>{"A.txt", "b.txt"}));
  EXPECT_EQ(List(dir / "*", faDirectory), (std::vector<std::string>{".", "..", "A.txt", "b.txt", "ro.txt", "sub.txt"}));

  const struct {
    std::string name;
    int attr;
  } expected[] = {{".hdir.txt", 0x12}, {".hidden.txt", 0x22}, {"A.txt", 0x20}, {"b.txt", 0x20}, {"ro.txt", 0x21},
                  {"sub.txt", 0x10}};
  TSearchRec rec;
  ASSERT_EQ(FindFirst(dir / "*.txt", faAnyFile, rec), 0);
  for (const auto& e : expected) {
    EXPECT_EQ(rec.Name, e.name);
    EXPECT_EQ(rec.Attr, e.attr) << e.name;
    if (e.name == "b.txt") {
      EXPECT_EQ(rec.Size, 5);
    }
    FindNext(rec);
  }
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_EQ(FindNext(rec), ERROR_NO_MORE_FILES);
  FindClose(rec);
  EXPECT_EQ(FindNext(rec), ERROR_INVALID_HANDLE);

  EXPECT_EQ(FindFirst(dir / "*.pdf", faAnyFile, rec), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(rec.Name.empty());
  EXPECT_EQ(FindFirst(dir / "missing/*.txt", faAnyFile, rec), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(FindFirst(dir.path(), faAnyFile, rec), ERROR_FILE_NOT_FOUND);  // an empty mask
}

TEST(FileGetAttr, TheAttributesASearchGives) {
  TempDir dir;
  ::chmod(dir.Write("ro.brex", "").c_str(), 0444);
  dir.Write(".h.brex", "");
  std::filesystem::create_directory(dir / "sub");
  EXPECT_EQ(FileGetAttr(dir / "ro.brex"), 0x21);
  EXPECT_EQ(FileGetAttr(dir / ".h.brex"), 0x22);
  EXPECT_EQ(FileGetAttr(dir / "sub"), 0x10);
  EXPECT_EQ(FileGetAttr(dir / "missing.brex"), -1);
}

TEST(FindFirst, MasksOfTheUsersFileDialogs) {
  TempDir dir;
  dir.Write("noext", "");
  dir.Write("a.b", "");
  EXPECT_EQ(List(dir / "*.*", 0), (std::vector<std::string>{"a.b", "noext"}));
  EXPECT_EQ(List(dir / "*.", 0), (std::vector<std::string>{"noext"}));
  EXPECT_EQ(List(dir / "noext.*", 0), (std::vector<std::string>{"noext"}));
}

TEST(IsSubDirectory, OnlyPlainDirectories) {
  const struct {
    std::string name;
    int attr;
    bool sub;
  } cases[] = {{"sub", 0x10, true},  {"sub", 0x30, true},  {"sub", 0x12, false}, {"sub", 0x11, false},
               {".", 0x10, false},   {"..", 0x10, false},  {"f", 0x20, false},   {"", 0x10, true}};
  for (const auto& c : cases) {
    TSearchRec rec;
    rec.Name = c.name;
    rec.Attr = c.attr;
    EXPECT_EQ(IsSubDirectory(rec), c.sub) << c.name << " " << c.attr;
  }
}

TEST(FindSubDirectory, StepsToTheFirstSubdirectory) {
  TempDir dir;
  dir.Write("a.txt", "");
  TSearchRec rec;
  EXPECT_EQ(FindSubDirectory(dir / "*", faDirectory, rec), ERROR_NO_MORE_FILES);
  FindClose(rec);
  std::filesystem::create_directory(dir / "z");
  EXPECT_EQ(FindSubDirectory(dir / "*", faDirectory, rec), 0);
  EXPECT_EQ(rec.Name, "z");
  FindClose(rec);
  std::filesystem::create_directory(dir / "b");
  EXPECT_EQ(FindSubDirectory(dir / "b", faDirectory, rec), 0) << "the first entry is the folder itself";
  FindClose(rec);
  EXPECT_EQ(FindSubDirectory(dir / "*.none", faDirectory, rec), ERROR_INVALID_HANDLE);
  FindClose(rec);
}

}  // namespace
