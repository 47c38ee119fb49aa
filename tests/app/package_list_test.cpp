// The package list and the list of current jobs without a window: the first line of a
// package, the filters, the four sort orders, the selection, the captions, and what a folder of
// odd entries gives.
#include "app/package_list.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "dated_files.h"
#include "temp_dir.h"
#include "util/datetime.h"

using namespace ventor::app;
namespace util = ventor::util;
using ventor::test::ListDate;
using ventor::test::SetFileDay;
using ventor::test::TempDir;
using ventor::test::WritePackage;

namespace {

ListRequest Request(const TempDir& dir, int sortOrder = kSortName) {
  ListRequest r;
  r.folder = dir.path();
  r.sortOrder = sortOrder;
  r.today = util::Today();
  r.locale = QLocale(QStringLiteral("cs_CZ"));
  return r;
}

std::vector<std::string> Names(const std::vector<PackageEntry>& entries) {
  std::vector<std::string> names;
  for (const PackageEntry& e : entries) names.push_back(e.fileName);
  return names;
}

TEST(PackageHead, ReadsTheFirstLineOnly) {
  TempDir dir;
  const struct {
    const char* name;
    std::string bytes;
    bool hasLine;
    std::string line;
  } cases[] = {
      {"crlf", "[EXTPROGRAM]DAVoda\r\n[TableName]A\r\n", true, "[EXTPROGRAM]DAVoda"},
      {"lf", "[EXTPROGRAM]ZUZire\n[TableName]A\n", true, "[EXTPROGRAM]ZUZire"},
      {"cr", "[EXTPROGRAM]X\r[TableName]A", true, "[EXTPROGRAM]X"},
      {"no line end", "[EXTPROGRAM]Y", true, "[EXTPROGRAM]Y"},
      {"empty first line", "\r\n[EXTPROGRAM]Z\r\n", true, ""},
      {"empty file", "", false, ""},
      {"long line", "[EXTPROGRAM]" + std::string(3'000'000, 'x'), true,
       "[EXTPROGRAM]" + std::string(kFirstLineLimit - 12, 'x')},
  };
  for (const auto& c : cases) {
    const auto head = ReadPackageHead(dir.Write(c.name, c.bytes));
    ASSERT_TRUE(head) << c.name;
    EXPECT_EQ(head->hasLine, c.hasLine) << c.name;
    EXPECT_EQ(head->firstLine, c.line) << c.name;
  }
}

TEST(PackageHead, NothingForWhatIsNoFile) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "folder.brex").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe.brex").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir / "zero.brex").c_str()), 0);
  ASSERT_EQ(::symlink("missing.brex", (dir / "dangling.brex").c_str()), 0);
  for (const char* name : {"folder.brex", "pipe.brex", "zero.brex", "dangling.brex", "missing.brex"})
    EXPECT_FALSE(ReadPackageHead(dir / name)) << name;
  // The date is the file's, as a local date.
  const std::string file = dir.Write("dated.brex", "x");
  SetFileDay(file, util::EncodeDate(2024, 2, 29));
  EXPECT_EQ(ReadPackageHead(file)->date, 20240229);
}

TEST(PackageSource, FromTheMarkerOfTheFirstLine) {
  const struct {
    std::string line;
    bool hasLine;
    std::string source;
  } cases[] = {
      {"[EXTPROGRAM]DAVoda", true, "DAVoda"},
      {"[extprogram]ZUZire", true, "ZUZire"},
      {"[ExtProgram]Účetnictví \xE8", true, "Účetnictví \xE8"},  // code page 1250 stays as it is
      {"x[EXTPROGRAM]DAVoda", true, "xDAVoda"},                  // the line without its first bracketed piece
      {"[TableName]A,B", true, kNoSource},
      {"EXTPROGRAM DAVoda", true, kNoSource},
      {"[EXTPROGRAM", true, kNoSource},
      {"", true, kNoSource},
      {"", false, kNoSource},
      {"[EXTPROGRAM]", true, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PackageSource(c.line, c.hasLine), c.source) << c.line;
}

TEST(DateFilter, BoundsCountCalendarDaysIncludingToday) {
  const int32_t march1 = util::EncodeDate(2024, 3, 1);
  const struct {
    int filter;
    int low;
  } cases[] = {{1, 20240301}, {2, 20240229}, {3, 20240228}, {7, 20240224}, {14, 20240217}, {5, 20240301}};
  for (const auto& c : cases) {
    const auto bounds = DateFilterBounds(c.filter, march1);
    ASSERT_TRUE(bounds) << c.filter;
    EXPECT_EQ(bounds->low, c.low) << c.filter;
    EXPECT_EQ(bounds->high, 20240301) << c.filter;
  }
  EXPECT_FALSE(DateFilterBounds(0, march1));
  // Not a leap year: yesterday of 1 March is 28 February.
  EXPECT_EQ(DateFilterBounds(2, util::EncodeDate(2023, 3, 1))->low, 20230228);
}

TEST(PackageList, EachFilter) {
  TempDir dir;
  WritePackage(dir, "a.brex", "DAVoda", 0);
  WritePackage(dir, "b.brex", "ZUZire", 1);
  WritePackage(dir, "c.brex", "DAVoda", 2);
  WritePackage(dir, "d.brex", "", 6);
  WritePackage(dir, "e.brex", "ZUZire", 13);
  WritePackage(dir, "f.brex", "DAVoda", 20);
  WritePackage(dir, "G.BREX", "ZUZire", 0);
  dir.Write("notes.txt", "[EXTPROGRAM]DAVoda");
  const struct {
    int type;
    std::string match;
    int date;
    std::vector<std::string> names;
  } cases[] = {
      {0, "", 0, {"a.brex", "b.brex", "c.brex", "d.brex", "e.brex", "f.brex", "G.BREX"}},
      {0, "", 1, {"a.brex", "G.BREX"}},
      {0, "", 2, {"a.brex", "b.brex", "G.BREX"}},
      {0, "", 3, {"a.brex", "b.brex", "c.brex", "G.BREX"}},
      {0, "", 7, {"a.brex", "b.brex", "c.brex", "d.brex", "G.BREX"}},
      {0, "", 14, {"a.brex", "b.brex", "c.brex", "d.brex", "e.brex", "G.BREX"}},
      {0, "", 4, {"a.brex", "G.BREX"}},  // an unknown date filter: today only
      {1, "DAVoda", 0, {"a.brex", "c.brex", "f.brex"}},
      {2, "ZUZire", 2, {"b.brex", "G.BREX"}},
      {3, "davoda", 0, {}},   // the match is case-sensitive
      {1, "", 0, {}},         // no match text: nothing
      {10, "DAVoda", 0, {}},  // no such type: nothing
  };
  for (const auto& c : cases) {
    ListRequest r = Request(dir);
    r.viewSeznam = c.type;
    r.match = c.match;
    r.viewSeznamDate = c.date;
    EXPECT_EQ(Names(ListPackages(r)), c.names) << c.type << " " << c.match << " " << c.date;
  }
}

TEST(PackageList, EachSortOrderInTheUsersCollation) {
  TempDir dir;
  WritePackage(dir, "beta.brex", "DAVoda", 1);
  WritePackage(dir, "Alfa.brex", "ZUZire", 3);
  WritePackage(dir, "cesta.brex", "", 1);
  WritePackage(dir, "chata.brex", "DAVoda", 3);
  WritePackage(dir, "hrad.brex", "ZUZire", 0);
  const struct {
    int order;
    std::vector<std::string> names;
  } cases[] = {
      // Czech: "ch" after "h"; letter case does not count.
      {kSortName, {"Alfa.brex", "beta.brex", "cesta.brex", "hrad.brex", "chata.brex"}},
      // Oldest first, within one day by name.
      {kSortDateName, {"Alfa.brex", "chata.brex", "beta.brex", "cesta.brex", "hrad.brex"}},
      // By source, ZZZ (no source) last.
      {kSortSourceName, {"beta.brex", "chata.brex", "Alfa.brex", "hrad.brex", "cesta.brex"}},
      {kSortSourceDateName, {"chata.brex", "beta.brex", "Alfa.brex", "hrad.brex", "cesta.brex"}},
  };
  for (const auto& c : cases) {
    const std::vector<PackageEntry> entries = ListPackages(Request(dir, c.order));
    EXPECT_EQ(Names(entries), c.names) << c.order;
  }
  // Every order shows the items in one form: name, source in braces, TAB, date.
  const std::vector<PackageEntry> entries = ListPackages(Request(dir, kSortSourceDateName));
  EXPECT_EQ(entries[0].text, "chata.brex {DAVoda}\t" + ListDate(3));
  EXPECT_EQ(entries[4].text, "cesta.brex {ZZZ}\t" + ListDate(1));
  EXPECT_EQ(SortText(entries[0], kSortSourceDateName), "DAVoda\t" + ListDate(3) + "\tchata.brex {DAVoda}");
  EXPECT_EQ(SortText(entries[0], kSortDateName), ListDate(3) + "\tchata.brex {DAVoda}");
  EXPECT_EQ(SortText(entries[0], kSortSourceName), "DAVoda\tchata.brex {DAVoda}\t" + ListDate(3));
  EXPECT_EQ(SortText(entries[0], kSortName), entries[0].text);
}

// Runs work as a user without the administrator's powers, for whom a file that its owner
// locked cannot be read: in a child process under "nobody" when the tests run as root.
std::string AsPlainUser(const std::function<std::string()>& work) {
  if (::geteuid() != 0) return work();
  int pipe[2];
  if (::pipe(pipe) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    std::string result = ::setgid(65534) == 0 && ::setuid(65534) == 0 ? work() : std::string("setuid failed");
    (void)!::write(pipe[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(pipe[1]);
  std::string result;
  char buf[4096];
  for (ssize_t n; (n = ::read(pipe[0], buf, sizeof buf)) > 0;) result.append(buf, static_cast<size_t>(n));
  ::close(pipe[0]);
  ::waitpid(child, nullptr, 0);
  return result;
}

TEST(PackageList, OddEntriesArePassedOverAndOddNamesShown) {
  TempDir dir;
  TempDir outside;
  WritePackage(dir, "good.brex", "DAVoda", 0);
  ASSERT_EQ(::mkdir((dir / "folder.brex").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe.brex").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir / "zero.brex").c_str()), 0);
  ASSERT_EQ(::symlink("gone.brex", (dir / "dangling.brex").c_str()), 0);
  WritePackage(outside, "linked.brex", "ZUZire", 0);
  ASSERT_EQ(::symlink((outside / "linked.brex").c_str(), (dir / "link.brex").c_str()), 0);
  dir.Write("empty.brex", "");
  dir.Write("blank.brex", "\r\n[EXTPROGRAM]DAVoda\r\n");
  dir.Write("long.brex", "[EXTPROGRAM]" + std::string(2'000'000, 'L'));
  dir.Write("\xE8\x61s.brex", "[EXTPROGRAM]DAVoda\r\n");  // "čas" in code page 1250: no UTF-8
  dir.Write("\x81x.brex", "[EXTPROGRAM]DAVoda\r\n");       // a byte code page 1250 leaves undefined
  dir.Write("tab\tname.brex", "[EXTPROGRAM]tab\there\r\n");
  ::chmod(dir.Write("locked.brex", "[EXTPROGRAM]DAVoda").c_str(), 0);
  for (const TempDir* d : {&dir, &outside}) ::chmod(d->path().c_str(), 0755);

  const std::string shown = AsPlainUser([&] {
    ListProgress progress;
    std::string text;
    for (const PackageEntry& e : ListPackages(Request(dir), &progress))
      text += e.name + " {" + e.source.substr(0, 8) + "}\n";
    return text + std::to_string(progress.done) + " of " + std::to_string(progress.total);
  });
  // Every entry found is counted, also those passed over.
  EXPECT_EQ(shown,
            "blank.brex {ZZZ}\n"
            "čas.brex {DAVoda}\n"
            "empty.brex {ZZZ}\n"
            "good.brex {DAVoda}\n"
            "link.brex {ZUZire}\n"
            "long.brex {LLLLLLLL}\n"
            "tab name.brex {tab here}\n"
            "\uFFFDx.brex {DAVoda}\n"
            "13 of 13");
  // The name as the folder gives it opens the file; a first line without end is cut.
  for (const PackageEntry& e : ListPackages(Request(dir))) {
    if (e.name == "čas.brex") {
      EXPECT_EQ(e.fileName, "\xE8\x61s.brex");
    }
    if (e.name == "long.brex") {
      EXPECT_EQ(e.source.size(), kFirstLineLimit - 12);
    }
  }
}

TEST(PackageList, MissingFolderAndCancel) {
  ListRequest r;
  r.folder = "/nonexistent/ventor/brex/";
  r.locale = QLocale(QStringLiteral("cs_CZ"));
  EXPECT_TRUE(ListPackages(r).empty());
  TempDir dir;
  WritePackage(dir, "a.brex", "DAVoda", 0);
  ListProgress progress;
  progress.cancel = true;
  EXPECT_TRUE(ListPackages(Request(dir), &progress).empty());
}

TEST(ItemFileName, TextBeforeTheTabAndTheBrace) {
  const std::pair<std::string, std::string> cases[] = {
      {"faktura.brex {DAVoda}\t2024.03.01", "faktura.brex"},
      {"faktura.brex {DAVoda}", "faktura.brex"},
      {"faktura.brex\t2024.03.01", "faktura.brex"},
      {"faktura.brex  {Poznámka}", "faktura.brex "},
      {"faktura.brex", "faktura.brex"},
      {"", ""},
  };
  for (const auto& [text, name] : cases) EXPECT_EQ(ItemFileName(text), name) << text;
}

PackageEntry Entry(const std::string& name) {
  PackageEntry e;
  e.fileName = e.name = name;
  e.text = name + " {DAVoda}\t2024.03.01";
  return e;
}

TEST(Selection, TheLastAnnouncedJobInBothLists) {
  // The jobs a.brex and b.brex, announced in this order.
  JobState jobs;
  jobs.ExternalFiles = {{"a.brex", "/in/", "Faktura", {false, false, false, true}},
                        {"b.brex", "/in/", "", {false, false, false, true}}};
  jobs.LastAnnounced = "b.brex";
  const std::vector<JobRow> rows = JobRows(jobs.ExternalFiles);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, "a.brex  {Faktura}");
  EXPECT_EQ(rows[1].text, "b.brex");
  EXPECT_EQ(JobSelection(rows, jobs), 1);

  // The package list keeps its own selection until the jobs' list has found the job ...
  const std::vector<PackageEntry> packages = {Entry("ab.brex"), Entry("b.brex"), Entry("c.brex")};
  EXPECT_EQ(PackageSelection(packages, 2, jobs), 2);
  // ... and then selects that very package, not ab.brex that sorts first and contains the name.
  jobs.LastJobIndex = 1;
  EXPECT_EQ(PackageSelection(packages, 2, jobs), 1);
  // A job whose package is not in the list: the first item containing its name, else the previous row.
  jobs.LastAnnounced = "b";
  EXPECT_EQ(PackageSelection(packages, 2, jobs), 0);
  jobs.LastAnnounced = "x.brex";
  EXPECT_EQ(PackageSelection(packages, 2, jobs), 2);
}

TEST(Selection, PreviousRowWithinTheList) {
  const JobState none;
  const std::vector<PackageEntry> packages = {Entry("a.brex"), Entry("b.brex")};
  EXPECT_EQ(PackageSelection(packages, -1, none), 0);
  EXPECT_EQ(PackageSelection(packages, 1, none), 1);
  EXPECT_EQ(PackageSelection(packages, 5, none), 1);
  EXPECT_EQ(PackageSelection({}, 0, none), -1);
  EXPECT_EQ(JobSelection({}, none), -1);
}

TEST(Selection, OnlyListedJobsShowAndTheLatestOfOneNameIsChosen) {
  JobState jobs;
  jobs.ExternalFiles = {{"f.brex", "/a/", "", {false, false, false, true}},
                        {"hidden.brex", "/a/", "", {false, false, false, false}},
                        {"f.brex", "/b/", "druhá", {false, true, true, true}}};
  jobs.LastAnnounced = "f.brex";
  const std::vector<JobRow> rows = JobRows(jobs.ExternalFiles);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].entry, 2u);
  EXPECT_EQ(JobSelection(rows, jobs), 1);
  jobs.LastAnnounced.clear();
  EXPECT_EQ(JobSelection(rows, jobs), 0);
}

TEST(ListCaption, TypeAndDate) {
  const struct {
    int type, date;
    std::string name, caption;
  } cases[] = {
      {0, 0, "", "Seznam: všechny soubory, bez rozlišení data"},
      {1, 1, "DAVoda", "Seznam: DAVoda, pouze z dnešního dne"},
      {2, 2, "Z\xFA\xE8tov\xE1n\xED", "Seznam: Zúčtování, z minulého dne"},
      {9, 3, "", "Seznam: , 2 dny staré"},
      {0, 7, "", "Seznam: všechny soubory, týden staré"},
      {0, 14, "", "Seznam: všechny soubory, 14 dní staré"},
      {12, 5, "x", "Seznam: "},
  };
  for (const auto& c : cases) EXPECT_EQ(ListCaption(c.type, c.date, c.name), c.caption) << c.type << c.date;
}

TEST(TypeTexts, FromTheShippedMenuFiles) {
  const std::string resources = std::string(VENTOR_SOURCE_DIR) + "/home/SOURCEVENTOR/";
  EXPECT_EQ(TypeItemCaption(resources, 1), "Zobrazit jen sestavy programu &DAVoda");
  EXPECT_EQ(TypeName(resources, 2), "ZUZire");
  EXPECT_EQ(TypeItemCaption(resources, 3), "");
  // Until the author chooses a menu file, the catalogues' one names the types.
  EXPECT_EQ(TypeMatch(resources, "", 1), "DAVoda");
  EXPECT_EQ(TypeMatch(resources, "menu_test.src", 1),
            "Zku\x9A"
            "ebn\xED sestavy");
  EXPECT_EQ(TypeMatch(resources, "missing.src", 1), "");
  EXPECT_EQ(TypeItemCaption("/nonexistent/", 1), "");
}

TEST(DefinitionDisplay, LabelsOfADefinition) {
  ventor::package::TSelArray d;
  d.tableNames = std::string(65, 'T') + ",A*B";  // 71 characters once shown
  d.master =
      "HLAVICKA\x87POLOZKY\x87IDH\x87ID,A\x87"
      "B\x87X\x87Y";
  d.saveName = "Faktura";
  d.note = "Pozn\xE1mka";
  const DefinitionLabels labels = DefinitionDisplay(d, false, 1234567);
  EXPECT_EQ(labels.tableHint, std::string(65, 'T') + ", A, B");
  EXPECT_EQ(labels.table, std::string(65, 'T') + ", A, " + " ...>");
  EXPECT_EQ(labels.master, "HLAVICKA, POLOZKY, IDH, ID -- A, B, X, Y");
  EXPECT_EQ(labels.save, "Faktura");
  EXPECT_EQ(labels.note, "Poznámka");
  EXPECT_EQ(labels.fileSize, "1\u00A0234\u00A0567 Byte");
  EXPECT_EQ(DefinitionDisplay(d, false, 0).fileSize, "?");
  EXPECT_EQ(DefinitionDisplay(d, false, 999).fileSize, "999 Byte");

  // 70 characters stay whole; prepared names show in lower case.
  d.tableNames = "HLAVICKA,POLOZKY";
  const DefinitionLabels prepared = DefinitionDisplay(d, true, 0);
  EXPECT_EQ(prepared.table, "hlavicka, polozky");
  EXPECT_EQ(prepared.tableHint, "");
  EXPECT_EQ(prepared.master, "hlavicka, polozky, idh, id -- a, b, x, y");
  d.tableNames = std::string(70, 'T');
  EXPECT_EQ(DefinitionDisplay(d, false, 0).table, std::string(70, 'T'));
}

}  // namespace
