#include "package/dm_FF_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "db/database.h"
#include "db/sqlite.h"
#include "package/CreateFF.h"
#include "package_fixture.h"

using namespace ventor::package;

namespace {

class RecordingApplication : public Application {
 public:
  void Terminate() override { ++calls; }
  int calls = 0;
};

}  // namespace

TEST(DmFFdatabase, RestartPointsTheDatabaseAtTheTemporaryFolder) {
  TempDir first, second;
  Globals() = ProgramState();
  TdmFFdatabase db;
  EXPECT_EQ(Globals().currentAlias, "DUNOdata");
  EXPECT_EQ(Globals().sessionName, "");
  db.CloseDatabase("DUNOdata");  // the default alias: nothing happens

  Globals().tempPackageDir = first.path();
  db.RestartDatabase();
  EXPECT_EQ(Globals().currentAlias, first.path());
  EXPECT_EQ(Globals().sessionName, "SESSIONDUNO");
  EXPECT_TRUE(db.ffD.active());
  EXPECT_EQ(db.ffD.folder(), first.path());
  EXPECT_EQ(ventor::db::ResolveFolder("SESSIONDUNO", "DATABASEDUNO"), first.path());
  EXPECT_EQ(ventor::db::ResolveFolder("SESSIONDUNO", first.path()), first.path());

  CreateTable({"FIELD=A,FFTINT32,10,0,F,x"}, Globals().currentAlias, Globals().sessionName, "Prvni");
  Globals().tempPackageDir = second.path();
  db.RestartDatabase();
  EXPECT_EQ(db.ffD.folder(), second.path());
  EXPECT_EQ(db.ffS.aliasFolder(first.path()), nullptr);  // no definition of the earlier package remains
  CreateTable({"FIELD=A,FFTINT32,10,0,F,x"}, Globals().currentAlias, Globals().sessionName, "Druha");
  EXPECT_TRUE(ventor::util::FileExists(first.path() + "PRVNI.FF2"));  // the first load's tables stay as files
  EXPECT_TRUE(ventor::util::FileExists(second.path() + "DRUHA.FF2"));
  EXPECT_FALSE(ventor::util::FileExists(first.path() + "DRUHA.FF2"));

  db.CloseDatabase(Globals().currentAlias);
  EXPECT_FALSE(db.ffD.active());
  EXPECT_EQ(db.ffS.aliasFolder(second.path()), nullptr);
}

TEST(DmFFdatabase, AFolderThatCannotBeUsedStopsTheRestart) {
  TempDir dir;
  Globals() = ProgramState();
  Globals().tempPackageDir = dir.path() + "chybi/";
  TdmFFdatabase db;
  EXPECT_THROW(db.RestartDatabase(), ventor::db::DbError);
  EXPECT_FALSE(db.ffD.active());
}

TEST(DmFFdatabase, DeletesExactlyTheEngineFilesAndHalts) {
  TempDir dir;
  Globals() = ProgramState();
  TdmFFdatabase db;
  RecordingApplication app;
  Application* old = SetApplication(&app);
  Globals().engineDir = dir.path();
  for (const char* name : {"FFSALIAS.FF2", "FFSINFO.FF2", "FFSTRAN.CFG", "OTHER.FF2", "ffsinfo.ff2"})
    ventor::util::WriteFileAtomic(dir.path() + name, "x");
  ::chmod((dir.path() + "FFSINFO.FF2").c_str(), 0444);  // read-only goes too
  db.HaltProgram();
  EXPECT_EQ(app.calls, 1);
  EXPECT_TRUE(TerminateRequested());
  for (const char* gone : {"FFSALIAS.FF2", "FFSINFO.FF2", "FFSTRAN.CFG"})
    EXPECT_FALSE(ventor::util::FileExists(dir.path() + gone)) << gone;
  EXPECT_TRUE(ventor::util::FileExists(dir.path() + "OTHER.FF2"));
  EXPECT_TRUE(ventor::util::FileExists(dir.path() + "ffsinfo.ff2"));
  db.HaltProgram();  // the files are missing now: no error
  EXPECT_EQ(app.calls, 2);
  SetApplication(old);
}
