#include "package/dm_FF_database.h"

#include <unistd.h>

#include "package/globals.h"
#include "util/text_file.h"

namespace ventor::package {

TdmFFdatabase::TdmFFdatabase() { ffD.setAliasName(kDefaultAlias); }

void TdmFFdatabase::DeleteEngineFiles() {
  const std::string& dir = Globals().engineDir;
  if (dir.empty()) return;  // never delete beside the current directory by mistake
  for (const char* name : {"FFSALIAS.FF2", "FFSINFO.FF2", "FFSTRAN.CFG"})
    ::unlink((util::IncludeTrailingSlash(dir) + name).c_str());
}

void TdmFFdatabase::HaltProgram() {
  DeleteEngineFiles();
  RequestTerminate();
}

void TdmFFdatabase::CloseDatabase(const std::string& alias) {
  if (alias == kDefaultAlias) return;
  ffS.deleteAlias(alias);
  ffD.close();
}

void TdmFFdatabase::OpenDatabase() {
  ProgramState& g = Globals();
  g.currentAlias = g.tempPackageDir;
  g.sessionName = kSessionName;
  ffD.close();
  ffD.setSessionName(g.sessionName);
  ffD.setAliasName(g.currentAlias);
  // The alias is not defined yet at the first restart: the database then opens on the folder.
  ffD.open();
}

void TdmFFdatabase::SetDatabaseFolder(const std::string& alias, const std::string& folder) {
  ffD.close();
  ffD.setAliasName(alias);
  ffS.deleteAlias(alias);
  ffS.addAlias(alias, folder);
  ffD.open();
}

void TdmFFdatabase::RestartDatabase() {
  CloseDatabase(Globals().currentAlias);
  OpenDatabase();
  SetDatabaseFolder(Globals().currentAlias, Globals().tempPackageDir);
}

}  // namespace ventor::package
