// The author's commands on the page "Private": opening a catalogue ("Open fr3"), reading it
// into the catalogue list, the author's preview and design of the selected definition's
// template against the test tables, and the saves to the source programs' data files.
//
// The commands run on the main window through AuthorWindow, which shows what they decide;
// the logic needs no window, so tests drive it with a window of their own.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "authoring/line_file.h"
#include "package/globals.h"

namespace ventor::package {
struct LoaderContext;
}
namespace ventor::report {
class DataSetProvider;
}

namespace ventor::authoring {

// The author's open catalogue and the catalogue menu's choices, held by the main window for
// the whole run.
struct CatalogueState {
  // The open catalogue's folder below the program folder (native); empty while none is open.
  std::string CatalogueDir;
  // The item of the catalogue menu chosen last; the menu focuses it first.
  int CatalogueChoice = 0;
  // For every catalogue chosen in this run (by its menu item), the list row selected last.
  std::map<int, int> positions;
  // The open catalogue's definitions in the list's order. The package loader refills the
  // program's array of definitions with a package's one definition; the author's commands
  // keep working on the catalogue all the same.
  std::vector<package::TSelArray> definitions;
  // select.dta as it was when the definitions were read: a change to a record is written
  // only into the file it was read from.
  FileStamp stamp;
};

// What preparing a definition for preview and design found.
struct Preparation {
  bool templateLoaded = false;
  std::string templateError;              // why an existing template could not be read (UTF-8)
  std::vector<std::string> linkErrors;    // load error lines of refused links (code page 1250)
};
// What the commands need of the main window.
class AuthorWindow {
 public:
  virtual ~AuthorWindow() = default;
  // The selected row of the catalogue list; -1 when none.
  virtual int SelectedDefinition() const = 0;
  // Fills the catalogue list with the rows (UTF-8), selects row `select` (none for -1) and
  // shows the selected definition, as a choice in the list does.
  virtual void ShowCatalogueList(const std::vector<std::string>& rows, int select) = 0;
  // Reads the open catalogue into the list (authoring::LoadCatalogue) and enables the
  // catalogue's commands when it was read; false when it was not.
  virtual bool LoadCatalogue(bool selectLast) = 0;
  // The caption of the panel above the catalogue list (UTF-8).
  virtual void SetCatalogueCaption(const std::string& caption) = 0;
  // Shows the selected definition on the author page; with prepare, its tables are assigned
  // and linked and its template loaded (PrepareDefinition), and what that found is returned.
  virtual Preparation ShowDefinition(bool prepare) = 0;
  // The catalogue menu (Form_Menu's options, caption and items, code page 1250): the chosen
  // item's index, -1 when cancelled; value takes its number.
  virtual int ShowCatalogueMenu(const std::string& options, const std::string& caption, const std::string& items,
                                int& value) = 0;
  // A job's opening is pending: the author's preview and design wait.
  virtual bool JobPending() const = 0;
  // While the designer is open, announced jobs are only listed.
  virtual void SetDesignerOpen(bool open) = 0;
  virtual void SetHourglass(bool on) = 0;
  virtual void ResetErrorsCommands() = 0;
  virtual void MarkErrorsCommands() = 0;
  virtual void HaltProgram() = 0;
  // The template designer, modal over the window; true when the template was saved.
  virtual bool OpenDesigner(const std::string& templatePath, report::DataSetProvider* data) = 0;
  // The modules of the window's loads; null when the run has none.
  virtual package::LoaderContext* Loader() = 0;
};

// The file of the test catalogue, written when "TEST_fr3" has none.
inline constexpr const char* kTestCatalogueDir = "TEST_fr3";
inline constexpr const char* kTestCatalogueText =
    "##[Test]\r\n[TableName]\r\n[Master]\r\n[FR3]test.fr3\r\n[SaveName]test\r\n\r\n";
// The folder of the author's test tables: program folder + "data/".
std::string AuthorDataFolder(const std::string& programDir);

// The folder a catalogue menu's "Dir" line names (code page 1250, "\" or "/" between folders)
// as a native folder name below the program folder; nothing when it leads out of it.
std::optional<std::string> CatalogueDirOf(const std::string& programDir, const std::string& dirLine);

// "Open fr3": the catalogue menu of "menu_create.src" (or the test setup of "menu_test.src"),
// and the chosen catalogue opened.
void OpenCatalogue(AuthorWindow& w, CatalogueState& s);

// The row LoadCatalogue selects: the remembered one of the chosen catalogue, else the one
// selected before (old), kept within the list; the last with selectLast.
int CatalogueSelection(int old, const CatalogueState& s, int count, bool selectLast);
// Reads the open catalogue's select.dta into the definitions and the list. False (nothing
// changed) when the file does not exist or cannot be read.
bool LoadCatalogue(AuthorWindow& w, CatalogueState& s, bool selectLast);
// True when the open catalogue's file is no longer what LoadCatalogue read.
bool CatalogueChanged(const CatalogueState& s);
// The definition at the selected row; null when none is selected.
const package::TSelArray* SelectedDefinition(const AuthorWindow& w, const CatalogueState& s);

// Assigns the definition's tables (lower case) to the dataset pool, links them and loads its
// template (nothing for a missing file, or for none).
Preparation PrepareDefinition(package::LoaderContext& ctx, const package::TSelArray& d,
                              const std::optional<std::string>& templatePath);

// The author's preview and design of the selected definition (sbPreviewClick, sbDesignClick).
void AuthorPreview(AuthorWindow& w, CatalogueState& s);
void AuthorDesign(AuthorWindow& w, CatalogueState& s);

// "Save to source data" of the selected definition and "Save all to source data".
void SaveSelected(AuthorWindow& w, const CatalogueState& s);
void SaveAll(AuthorWindow& w, const CatalogueState& s);

// A save folder of a definition or of ini.dta (code page 1250) as a native folder: "\" read as
// "/", a relative folder taken in the program folder.
std::string SaveFolder(const std::string& programDir, const std::string& savePath);

}  // namespace ventor::authoring
