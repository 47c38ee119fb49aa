#include "package/folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "package/globals.h"
#include "resources/E_Message.h"
#include "temp_dir.h"
#include "util/temporaries.h"
#include "util/text_file.h"

using namespace ventor::package;

TEST(Folders, LayoutBelowTheProgramFolder) {
  const FolderLayout f = MakeFolderLayout("/opt/ventor", false, "1ABC2DEF");
  EXPECT_EQ(f.programDir, "/opt/ventor/");
  EXPECT_EQ(f.resourceDir, "/opt/ventor/SOURCEVENTOR/");
  EXPECT_EQ(f.packageDir, "/opt/ventor/brex/");
  EXPECT_EQ(f.settingsDir, "/opt/ventor/reg/");
  EXPECT_EQ(f.tempPackageDir, "/opt/ventor/brex_tmp/");
  EXPECT_EQ(f.engineDir, "/opt/ventor/tmp/ventor/1ABC2DEF/");
}

TEST(Folders, AProgramFolderOnTheNetworkKeepsItsWorkingFilesLocal) {
  ventor::test::TempDir cache;
  const char* old = getenv("XDG_CACHE_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  const FolderLayout f = MakeFolderLayout("/mnt/server/ventor/", true, "1ABC2DEF");
  if (old) setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(f.tempPackageDir, cache.path() + "DUNO/brex_tmp/");
  EXPECT_EQ(f.engineDir, cache.path() + "DUNO/tmp/ventor/1ABC2DEF/");
  // What the user works with stays on the network.
  EXPECT_EQ(f.packageDir, "/mnt/server/ventor/brex/");
  EXPECT_EQ(f.resourceDir, "/mnt/server/ventor/SOURCEVENTOR/");
}

TEST(Folders, ProgramFolderFromTheOptionTheEnvironmentOrTheExecutable) {
  EXPECT_EQ(ResolveProgramDir("/srv/home"), "/srv/home/");
  setenv("VENTOR_HOME", "/srv/env", 1);
  EXPECT_EQ(ResolveProgramDir(), "/srv/env/");
  EXPECT_EQ(ResolveProgramDir("/srv/home/"), "/srv/home/");
  unsetenv("VENTOR_HOME");
  // A program of the build tree works on the repository's shipped home.
  EXPECT_EQ(ResolveProgramDir(), std::string(VENTOR_SOURCE_DIR) + "/home/");
  const std::string relative = ResolveProgramDir("rel");
  EXPECT_EQ(relative.front(), '/');
  EXPECT_TRUE(relative.ends_with("/rel/"));
}

TEST(Folders, DefaultHomeOfAnExecutable) {
  ventor::test::TempDir dir;
  // A folder holding the resources is a home of its own, wherever it is.
  ventor::util::ForceDirectories(dir / "bin/SOURCEVENTOR");
  EXPECT_EQ(DefaultProgramDir(dir / "bin"), dir / "bin/");
  // Installed: the data folder of the program's prefix.
  ventor::util::ForceDirectories(dir / "usr/bin");
  ventor::util::ForceDirectories(dir / "usr/share/ventor/SOURCEVENTOR");
  EXPECT_EQ(DefaultProgramDir(dir / "usr/bin/"), dir / "usr/share/ventor/");
  // Neither: the executable's folder.
  ventor::util::ForceDirectories(dir / "elsewhere");
  EXPECT_EQ(DefaultProgramDir(dir / "elsewhere/"), dir / "elsewhere/");
}

TEST(Folders, AProgramFolderTheUserCannotWriteSendsTheUsersFilesToTheirFolders) {
  ventor::test::TempDir user;
  const char* names[] = {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
  std::string saved[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = getenv(names[i]);
    saved[i] = v ? v : "";
  }
  setenv("XDG_CACHE_HOME", (user / "cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (user / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (user / "config").c_str(), 1);
  const FolderLayout f = MakeFolderLayout("/usr/share/ventor", false, "1ABC2DEF", false);
  for (int i = 0; i < 3; ++i) {
    if (saved[i].empty()) unsetenv(names[i]);
    else setenv(names[i], saved[i].c_str(), 1);
  }
  EXPECT_EQ(f.resourceDir, "/usr/share/ventor/SOURCEVENTOR/");
  EXPECT_EQ(f.dataDir, user / "data/ventor/");
  EXPECT_EQ(f.packageDir, user / "data/ventor/brex/");
  EXPECT_EQ(f.settingsDir, user / "config/ventor/reg/");
  EXPECT_EQ(f.tempPackageDir, user / "cache/DUNO/brex_tmp/");
  EXPECT_EQ(f.engineDir, user / "cache/DUNO/tmp/ventor/1ABC2DEF/");
}

TEST(Folders, LayOutAndCreateTheWorkingFolders) {
  ventor::test::TempDir home;
  LayOutFolders(home.path());
  const ProgramState& g = Globals();
  EXPECT_EQ(g.packageTempDir, g.tempPackageDir);
  EXPECT_EQ(ventor::resources::MessageFileName, home.path() + "SOURCEVENTOR/message.src");
  EXPECT_EQ(CreateWorkFolders(), "");
  EXPECT_TRUE(ventor::util::DirectoryExists(g.tempPackageDir));
  EXPECT_TRUE(ventor::util::DirectoryExists(g.engineDir));
}

TEST(Folders, PathsFromOutsideMustStayInside) {
  for (const char* ok : {"pdf", "pdf/", "pdf\\", "a/b", "..a", "a..", "", "./pdf", "x/.../y"})
    EXPECT_TRUE(StaysInside(ok)) << ok;
  for (const char* bad : {"/tmp", "\\tmp", "..", "../x", "pdf/../..", "a\\..\\b", "C:\\x", "c:x", "x/.."})
    EXPECT_FALSE(StaysInside(bad)) << bad;
}

TEST(Folders, OutputFolderOfASubfolder) {
  EXPECT_EQ(OutputFolder("/h/", "pdf"), "/h/pdf/");
  EXPECT_EQ(OutputFolder("/h/", "pdf/"), "/h/pdf/");
  EXPECT_EQ(OutputFolder("/h/", "pdf\\"), "/h/pdf/");
  EXPECT_EQ(OutputFolder("/h/", "a\\b"), "/h/a/b/");
  EXPECT_EQ(OutputFolder("/h/", ""), "/h/");
  EXPECT_FALSE(OutputFolder("/h/", "/etc"));
  EXPECT_FALSE(OutputFolder("/h/", "../pdf"));
}

TEST(Folders, OneProcessAtATimeHoldsTheTemporaryPackageFolderTheOthersHaveTheirOwn) {
  ventor::test::TempDir home;
  LayOutFolders(home.path());
  ASSERT_EQ(CreateWorkFolders(), "");
  const std::string shared = Globals().packageTempDir;
  // What a killed process left: a folder of its own and a half-written file.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  std::string stale = ventor::util::TemporaryNameIn("");
  char pid[9];
  std::snprintf(pid, sizeof pid, "%08x", static_cast<unsigned>(dead));
  stale.replace(12, 8, pid);
  home.Write("brex_tmp/" + stale + "/HLAVICKA.FF2", "table");
  home.Write("brex_tmp/HLAVICKA.FF2", "the window's table");
  {
    TempPackageFolderClaim window(true);
    ASSERT_TRUE(window.ok());
    EXPECT_FALSE(window.own());
    EXPECT_EQ(Globals().packageTempDir, shared);
    EXPECT_FALSE(Globals().ownPackageTempDir);
    EXPECT_FALSE(std::filesystem::exists(home / ("brex_tmp/" + stale)));
    std::string ownFolder;
    {
      // A second window (another user of a shared program folder) and a tool.
      for (bool wantShared : {true, false}) {
        TempPackageFolderClaim other(wantShared);
        ASSERT_TRUE(other.ok());
        EXPECT_TRUE(other.own());
        ownFolder = Globals().packageTempDir;
        EXPECT_EQ(ownFolder.rfind(shared, 0), 0u);
        const std::string name = ownFolder.substr(shared.size(), ownFolder.size() - shared.size() - 1);
        EXPECT_TRUE(ventor::util::IsTemporaryName(name)) << name;
        EXPECT_EQ(Globals().tempPackageDir, ownFolder);
        EXPECT_TRUE(Globals().ownPackageTempDir);
        EXPECT_TRUE(ventor::util::DirectoryExists(ownFolder));
      }
    }
    EXPECT_FALSE(ventor::util::DirectoryExists(ownFolder));
    EXPECT_EQ(Globals().packageTempDir, shared);
    EXPECT_EQ(Globals().tempPackageDir, shared);
    EXPECT_FALSE(Globals().ownPackageTempDir);
  }
  EXPECT_EQ(ventor::test::TempDir::Read(home / "brex_tmp/HLAVICKA.FF2"), "the window's table");
}
