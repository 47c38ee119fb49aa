#include "util/temporaries.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "temp_dir.h"
#include "util/text_file.h"

namespace {

using namespace ventor::util;
using ventor::test::TempDir;

// The pid of a process that has ended.
pid_t DeadPid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// A temporary's name as another process (or computer) would have made it.
std::string NameOf(const std::string& ours, pid_t pid, const char* host = nullptr) {
  std::string name = ours;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(pid));
  name.replace(12, 8, hex);
  if (host) name.replace(4, 8, host);
  return name;
}

size_t Entries(const std::string& dir) {
  return static_cast<size_t>(
      std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

TEST(Temporaries, NamesAreShortOfFixedLengthAndUnique) {
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) {
    const std::string n = TemporaryNameIn("");
    EXPECT_EQ(n.size(), kTemporaryNameLength);
    EXPECT_TRUE(IsTemporaryName(n)) << n;
    EXPECT_FALSE(IsStaleTemporaryName(n)) << "our own temporaries are never stale";
    names.insert(n);
  }
  EXPECT_EQ(names.size(), 200u);
  EXPECT_EQ(TemporaryNameBeside("/a/b/" + std::string(250, 'x') + ".pdf").size(), 5 + kTemporaryNameLength);
  EXPECT_EQ(TemporaryNameBeside("/a/b/c.pdf").substr(0, 5), "/a/b/");
  EXPECT_EQ(TemporaryNameIn("/a/b").substr(0, 5), "/a/b/");
  for (const char* other : {"x.tmp", ".~vtZZZZZZZZ0000000000000000.tmp", "f.pdf.tmp0123456789ab"})
    EXPECT_FALSE(IsTemporaryName(other)) << other;
}

TEST(Temporaries, AnAtomicWriteNextToANameOfTheLongestLengthWorks) {
  TempDir dir;
  const std::string target = dir / (std::string(251, 'n') + ".pdf");  // 255 bytes
  WriteFileAtomic(target, "whole", false);
  EXPECT_EQ(TempDir::Read(target), "whole");
  EXPECT_EQ(Entries(dir.path()), 1u);
}

TEST(Temporaries, StaleOnesOfEndedProcessesOfThisComputerAreRemoved) {
  TempDir dir;
  const std::string ours = TemporaryNameIn("");
  const std::string deadFile = NameOf(ours, DeadPid()), deadFolder = NameOf(ours, DeadPid());
  const std::string live = NameOf(ours, ::getppid()), mine = TemporaryNameIn("");
  const std::string otherComputer = NameOf(ours, DeadPid(), ours.substr(4, 8) == "00000000" ? "00000001" : "00000000");
  dir.Write(deadFile, "half a PDF");
  dir.Write(deadFolder + "/HLAVICKA.FF2", "table");
  dir.Write(live, "being written");
  dir.Write(mine, "mine");
  dir.Write(otherComputer, "another computer's");
  dir.Write("faktura.pdf", "a PDF");
  EXPECT_TRUE(IsStaleTemporaryName(deadFile));
  EXPECT_FALSE(IsStaleTemporaryName(live));
  EXPECT_FALSE(IsStaleTemporaryName(otherComputer));

  EXPECT_EQ(RemoveStaleTemporaries(dir.path()), 2);
  EXPECT_FALSE(std::filesystem::exists(dir / deadFile));
  EXPECT_FALSE(std::filesystem::exists(dir / deadFolder));
  for (const std::string& kept : {live, mine, otherComputer, std::string("faktura.pdf")})
    EXPECT_TRUE(std::filesystem::exists(dir / kept)) << kept;
  EXPECT_EQ(RemoveStaleTemporaries(dir / "missing"), 0);
}

TEST(Temporaries, AKilledProcessNotYetTakenNoteOfHasEnded) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  // Waits for the end without taking note: the child stays a zombie.
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
  EXPECT_TRUE(IsStaleTemporaryName(NameOf(TemporaryNameIn(""), pid)));
  ::waitpid(pid, nullptr, 0);
}

TEST(Temporaries, RegisteredOnesGoWhenTheProcessIsStopped) {
  TempDir dir;
  // In a child, which ends as a stopped process does after the removal.
  const pid_t pid = ::fork();
  if (pid == 0) {
    AtomicFile pdf(dir / "faktura.pdf");
    pdf.write("half");
    const std::string folder = TemporaryNameIn(dir.path());
    if (CreateTemporaryFolder(folder) != 0) ::_exit(2);
    WriteFileAtomic(folder + "/HLAVICKA.FF2", "table", false);
    AtomicFile committed(dir / "hotovo.pdf");
    committed.write("whole");
    committed.commit(false);
    RemoveLiveTemporaries();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Entries(dir.path()), 1u);
  EXPECT_EQ(TempDir::Read(dir / "hotovo.pdf"), "whole");
}

TEST(SystemErrorText, CzechTextsForTheUsualFailures) {
  EXPECT_EQ(SystemErrorText(ENOSPC), "na disku není místo");
  EXPECT_EQ(SystemErrorText(EACCES), "chybí oprávnění");
  EXPECT_EQ(SystemErrorText(12345), "systémová chyba č. 12345");
  try {
    ReadFileBytes("/nonexistent-ventor/x");
    FAIL();
  } catch (const FileError& e) {
    EXPECT_STREQ(e.what(), "Nelze otevřít soubor /nonexistent-ventor/x: soubor nebo složka neexistuje");
  }
}

}  // namespace
