// Program-wide values of the package subsystem, in one place.
//
// The database's alias and session, the folders the database works in, the tables of the
// loaded package and the errors of its data area live here for the whole run. The loader
// and the start-up code set and extend them; everything runs on the user-interface thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/table.h"

namespace ventor::package {

// The alias under which the database starts, and which is never deleted.
inline constexpr const char* kDefaultAlias = "DUNOdata";

// One created table of the loaded package.
struct TSelTable {
  // The table object the rows are written through; its object name is the table name in
  // upper case.
  std::unique_ptr<db::Table> table;
  // True once a row of this table has been started in the data area.
  bool rowStarted = false;
};

struct ProgramState {
  // The alias of the database; after the first restart the temporary package folder's path.
  std::string currentAlias = kDefaultAlias;
  // The session the package tables are created and opened under; set by OpenDatabase.
  std::string sessionName;
  // The temporary package folder (holds the package tables and the extracted template) and
  // the engine folder, both with a trailing '/'. Set by the start-up and by the loader.
  std::string tempPackageDir;
  std::string engineDir;
  // What did not convert in the last data area, one line each, in code page 1250.
  std::vector<std::string> LoadErrors;
  // The tables of the loaded package, in the order they were created.
  std::vector<TSelTable> selTables;
};

ProgramState& Globals();

// How the program is asked to end: under a window the application leaves its event loop
// when control returns to it; the console tool and the tests only take note.
class Application {
 public:
  virtual ~Application() = default;
  virtual void Terminate() = 0;
};

// Installs the application (not owned; nullptr removes it) and returns the previous one.
Application* SetApplication(Application* application);
// Notes the request and passes it to the installed application.
void RequestTerminate();
bool TerminateRequested();

}  // namespace ventor::package
