// Removing old packages without a window: what one deletion removes and refuses, the date
// bounds of the deletion menu, removal by date and of the temporary files: exactly the right
// files gone, nothing else touched.
#include "app/delete_packages.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "dated_files.h"
#include "temp_dir.h"
#include "util/datetime.h"
#include "util/text_file.h"

using namespace ventor::app;
namespace util = ventor::util;
using ventor::test::TempDir;

namespace {

void DaysAgo(const std::string& path, int days) {
  // The first second of the day: still that day.
  ventor::test::SetFileDay(path, util::Today() - days, 0);
}

// Every entry of a folder, links included.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST(DeleteInFolder, RemovesOnlyFilesAndInwardLinksOfTheFolder) {
  TempDir home;
  const std::string dir = home / "brex/";
  util::ForceDirectories(dir);
  const std::string outside = home.Write("outside.brex", "x");
  home.Write("brex/plain.brex", "x");
  ::chmod(home.Write("brex/readonly.brex", "x").c_str(), 0444);
  home.Write("brex/target.brex", "x");
  ASSERT_EQ(::symlink("target.brex", (dir + "inward.brex").c_str()), 0);
  ASSERT_EQ(::symlink(outside.c_str(), (dir + "outward.brex").c_str()), 0);
  ASSERT_EQ(::symlink("../outside.brex", (dir + "upward.brex").c_str()), 0);
  ASSERT_EQ(::symlink("gone.brex", (dir + "dangling.brex").c_str()), 0);
  util::ForceDirectories(dir + "folder.brex");
  home.Write("brex/sub/inner.brex", "x");

  const struct {
    std::string name;
    bool force;
    DeleteResult result;
  } cases[] = {
      {"plain.brex", false, DeleteResult::Deleted},
      {"readonly.brex", false, DeleteResult::ReadOnly},
      {"inward.brex", false, DeleteResult::Deleted},
      {"outward.brex", false, DeleteResult::Refused},
      {"upward.brex", true, DeleteResult::Refused},
      {"dangling.brex", false, DeleteResult::Refused},
      {"folder.brex", true, DeleteResult::Refused},
      {"../outside.brex", true, DeleteResult::Refused},
      {"sub/inner.brex", true, DeleteResult::Refused},
      {"..", true, DeleteResult::Refused},
      {"", true, DeleteResult::Refused},
      {"missing.brex", false, DeleteResult::Missing},
  };
  for (const auto& c : cases) EXPECT_EQ(DeleteInFolder(dir, c.name, c.force), c.result) << c.name;
  EXPECT_EQ(Entries(dir), (std::set<std::string>{"readonly.brex", "target.brex", "outward.brex", "upward.brex",
                                                 "dangling.brex", "folder.brex", "sub"}));
  EXPECT_TRUE(util::FileExists(outside));
  EXPECT_TRUE(util::FileExists(dir + "sub/inner.brex"));
  // Forced, a read-only file goes too.
  EXPECT_EQ(DeleteInFolder(dir, "readonly.brex", true), DeleteResult::Deleted);
  EXPECT_EQ(DeleteInFolder("/nonexistent/brex/", "a.brex", true), DeleteResult::Failed);
}

TEST(DeleteBound, TheNewestDateEachValueRemoves) {
  const int32_t march10 = util::EncodeDate(2024, 3, 10);
  EXPECT_EQ(DeleteBound(kDeleteUpToYesterday, march10), 20240309);
  EXPECT_EQ(DeleteBound(kDeleteUpTo2DaysAgo, march10), 20240308);
  EXPECT_EQ(DeleteBound(kDeleteUpTo6DaysAgo, march10), 20240304);  // keeps 4 to 10 March
  EXPECT_EQ(DeleteBound(kDeleteAll, march10), 30000000);
  for (int other : {int{kDeleteNothing}, int{kDeleteSelected}, int{kDeleteTemporary}, 4, 97, -1})
    EXPECT_FALSE(DeleteBound(other, march10)) << other;
  EXPECT_EQ(DeleteBound(kDeleteUpToYesterday, util::EncodeDate(2024, 3, 1)), 20240229);
}

TEST(DeleteByDate, ExactlyThePackagesOfThoseDaysGo) {
  for (int choice : {kDeleteUpToYesterday, kDeleteUpTo2DaysAgo, kDeleteUpTo6DaysAgo, kDeleteAll}) {
    TempDir home;
    const std::string dir = home / "brex/";
    for (int days : {0, 1, 2, 5, 6, 7, 30}) DaysAgo(home.Write("brex/d" + std::to_string(days) + ".brex", "x"), days);
    DaysAgo(home.Write("brex/OLD.BREX", "x"), 30);             // *.brex in any letter case
    DaysAgo(home.Write("brex/notes.txt", "x"), 30);            // no package
    ::chmod(home.Write("brex/kept.brex", "x").c_str(), 0444);  // read-only: stays
    DaysAgo(dir + "kept.brex", 30);
    util::ForceDirectories(dir + "old.brex");  // a folder: stays
    DaysAgo(dir + "old.brex", 30);
    DaysAgo(home.Write("brex_tmp/x.FF2", "x"), 30);  // another folder: untouched

    const int bound = *DeleteBound(choice, util::Today());
    const DeleteCount count = DeletePackagesUpTo(dir, bound);
    std::set<std::string> expected = {"notes.txt", "kept.brex", "old.brex"};
    const int keepDays = choice == kDeleteUpToYesterday  ? 0
                         : choice == kDeleteUpTo2DaysAgo ? 1
                         : choice == kDeleteUpTo6DaysAgo ? 5
                                                         : -1;
    for (int days : {0, 1, 2, 5, 6, 7, 30})
      if (days <= keepDays) expected.insert("d" + std::to_string(days) + ".brex");
    EXPECT_EQ(Entries(dir), expected) << choice;
    EXPECT_EQ(count.kept, 2) << choice;  // the read-only package and the folder
    EXPECT_TRUE(util::FileExists(home / "brex_tmp/x.FF2"));
  }
}

TEST(DeleteTemporary, TemplatesAndTablesReadOnlyIncluded) {
  TempDir home;
  const std::string tmp = home / "brex_tmp/";
  ::chmod(home.Write("brex_tmp/faktura.fr3", "x").c_str(), 0444);
  home.Write("brex_tmp/HLAVICKA.FF2", "x");
  home.Write("brex_tmp/polozky.ff2", "x");
  home.Write("brex_tmp/notes.txt", "x");
  home.Write("brex_tmp/HLAVICKA.FF2-journal", "x");
  util::ForceDirectories(tmp + "mail");
  util::ForceDirectories(tmp + "dir.fr3");
  home.Write("brex/faktura.brex", "x");
  home.Write("brex/faktura.fr3", "x");
  const DeleteCount count = DeleteTemporaryFiles(tmp);
  EXPECT_EQ(count.deleted, 3);
  EXPECT_EQ(Entries(tmp), (std::set<std::string>{"notes.txt", "HLAVICKA.FF2-journal", "mail", "dir.fr3"}));
  EXPECT_EQ(Entries(home / "brex/"), (std::set<std::string>{"faktura.brex", "faktura.fr3"}));
}

TEST(DeleteChoiceWords, ReturnTextElseCaption) {
  const std::string items =
      "|~Smazat|^Ze v\xE8"
      "erej\x9Aka\x87"
      "1<sestavy ze v\xE8"
      "erej\x9Aka>|^Nic nemazat\x87"
      "0|Dal\x9A\xED\x87"
      "5";
  EXPECT_EQ(DeleteChoiceWords(items, 0,
                              "sestavy ze v\xE8"
                              "erej\x9Aka"),
            "sestavy ze v\xE8"
            "erej\x9Aka");
  EXPECT_EQ(DeleteChoiceWords(items, 2, ""), "Dal\x9A\xED");
  EXPECT_EQ(DeleteChoiceWords(items, 1, ""), "Nic nemazat");  // the hot key's mark removed
  EXPECT_EQ(DeleteChoiceWords(items, 0,
                              "slova\x87"
                              "a"),
            "slova");  // ticked check boxes follow "‡"
  EXPECT_EQ(DeleteChoiceWords(items, 9, ""), "");
}

}  // namespace
