// The embedded database of the program: one session, one database, and the restart that
// points the database at the temporary package folder before every package.
//
// The database engine is ours (db/): a session maps aliases to folders, the database ffD
// stands for the folder of its alias. The engine keeps no configuration files; the three
// file names of the engine folder are still deleted, since other programs may have left them.
#pragma once

#include <string>

#include "db/database.h"

namespace ventor::package {

inline constexpr const char* kSessionName = "SESSIONDUNO";
inline constexpr const char* kDatabaseName = "DATABASEDUNO";

class TdmFFdatabase {
 public:
  TdmFFdatabase();

  // Deletes "FFSALIAS.FF2", "FFSINFO.FF2" and "FFSTRAN.CFG" from the engine folder; a missing
  // file or a failed deletion is no error.
  void DeleteEngineFiles();
  // DeleteEngineFiles, then asks the application to end. The caller's remaining steps still run.
  void HaltProgram();
  // Unless Alias is the default alias: deletes its definition and closes the database. Never fails.
  void CloseDatabase(const std::string& alias);
  // Makes the temporary package folder the current alias, the session name "SESSIONDUNO",
  // and opens the database on it. Throws db::DbError (for instance when the folder is missing).
  void OpenDatabase();
  // Defines Alias as the name of Folder and opens the database on it. Throws db::DbError.
  void SetDatabaseFolder(const std::string& alias, const std::string& folder);
  // The restart before each package: CloseDatabase(current alias), OpenDatabase,
  // SetDatabaseFolder(current alias, temporary package folder).
  void RestartDatabase();

  db::Session ffS{"SessionDUNO"};
  db::Database ffD{kDatabaseName};
};

}  // namespace ventor::package
