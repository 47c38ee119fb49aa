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
#include "package/load_settings.h"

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
  // The name as the package writes it in its "[STRUCTURETABLE]" line (code page 1250).
  std::string name;
};

// One report definition: the open catalogue's definitions, or after a package load the
// package's one definition (its file name, table names and links). Code page 1250.
struct TSelArray {
  std::string description, note, tableNames, master, fr3, saveName, saveName2, saveFile, saveFile2, savePath,
      savePath2;
};

// The export filters a conversion can write through.
enum class ExportFormat { Pdf, Text, Csv, Html, Jpeg, Png };

// Where the PDF of a conversion goes and how it is protected; set by the conversions before
// each package and read by the loader for the type codes 2 and 3, which export through the
// filter of `format` (the PDF filter unless the console tool asks for another). The passwords
// are secrets: never written to a log, a message or any file but the protected PDF.
struct ExportTarget {
  std::string outputDir;  // the PDF output folder, with a trailing '/'
  std::string fileName;   // the PDF file name in it
  std::string ownerPassword, userPassword;
  ExportFormat format = ExportFormat::Pdf;
  int imageResolution = 96;  // dpi of jpeg and png pages
  // Export nothing when a value of the data area did not convert (load errors).
  bool refuseDataErrors = false;
};

struct ProgramState {
  // The working folders, native paths ending with '/'; laid out by LayOutFolders (folders.h).
  std::string programDir;   // the program folder
  std::string resourceDir;  // program folder + "SOURCEVENTOR/"
  std::string packageDir;   // program folder + "brex/"
  std::string settingsDir;  // program folder + "reg/"
  // Where PDF output folders are made: the program folder, or the user's data folder when
  // the program folder is not writable.
  std::string dataDir;
  // The command-line switches "/MOJE", "/ERRORS" and "/MEM" of this run, and the author mode.
  bool PrivateMode = false;
  bool StartedPrivate = false;
  bool ErrorsSwitch = false;
  bool ShowFreeMemory = false;
  // The preview choices of the preview-settings dialog: page thumbnails, a maximised window,
  // and the page view (0 many pages, 1 page width, 2 whole page).
  bool PreviewThumbnails = false;
  bool PreviewMaximized = false;
  int PagesChoice = 1;
  // The delete choices of the same dialog: ask first, one package at a time, or by date.
  bool DeleteAsk = false;
  bool DeleteOne = true;
  bool DeleteByDate = false;
  // The alias of the database; after the first restart the temporary package folder's path.
  std::string currentAlias = kDefaultAlias;
  // The session the package tables are created and opened under; set by OpenDatabase.
  std::string sessionName;
  // The temporary package folder (holds the package tables and the extracted template) and
  // the engine folder, both with a trailing '/'. Set by the start-up and by the loader.
  std::string tempPackageDir;
  std::string engineDir;
  // The temporary package folder of package loads: program folder + "brex_tmp/" or its local
  // fallback, or a folder of this process's own inside it (TempPackageFolderClaim, folders.h),
  // which every load empties first. The author's preview points tempPackageDir elsewhere;
  // every package load points it back here.
  std::string packageTempDir;
  bool ownPackageTempDir = false;
  // What loads read besides the package (load_settings.h).
  LoadSettings loadSettings;
  // What did not convert in the last data area, one line each, in code page 1250.
  std::vector<std::string> LoadErrors;
  // The tables of the loaded package, in the order they were created.
  std::vector<TSelTable> selTables;
  // The menu file (in the resource folder) whose "provateCaption" lines name the types of
  // packages; chosen with the author's catalogue, empty until then.
  std::string MenuFileName;
  // The array of definitions.
  std::vector<TSelArray> selArray;
  // The current PDF target of the conversions.
  ExportTarget pdfTarget;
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
