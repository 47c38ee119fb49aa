#include "authoring/author_commands.h"

#include <algorithm>
#include <exception>
#include <set>

#include "authoring/catalogue.h"
#include "authoring/line_file.h"
#include "authoring/source_data.h"
#include "package/dm_FF.h"
#include "package/dm_FF_database.h"
#include "package/dm_fr.h"
#include "package/folders.h"
#include "package/loader.h"
#include "resources/E_Message.h"
#include "resources/menu_file.h"
#include "resources/presenter.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/formats.h"
#include "util/text_file.h"

namespace ventor::authoring {

namespace {

using resources::MB_ICONWARNING;
using resources::MB_OKCANCEL;
using resources::ShowMessageKey;

constexpr const char* kCaption = "Tiskový manažer Ventor";

std::string Cp(const std::string& utf8) { return util::Utf8ToCp1250(utf8); }

void Warn(const std::string& text) { resources::CurrentMessagePresenter().ShowBox(kCaption, text, MB_ICONWARNING); }

// Turns the hourglass off and closes the datasets on every way out of a command.
class CommandScope {
 public:
  explicit CommandScope(AuthorWindow& w) : w_(w) {}
  ~CommandScope() {
    if (datasetsOpen_ && w_.Loader()) w_.Loader()->pool.OpenDatasets(false);
    if (designerOpen_) w_.SetDesignerOpen(false);
    w_.SetHourglass(false);
  }
  void OpenDatasets() {
    w_.SetHourglass(true);
    w_.Loader()->pool.OpenDatasets(true);
    datasetsOpen_ = true;
  }
  void CloseDatasets() {
    w_.Loader()->pool.OpenDatasets(false);
    datasetsOpen_ = false;
  }
  void DesignerOpen(bool open) {
    w_.SetDesignerOpen(open);
    designerOpen_ = open;
  }

 private:
  AuthorWindow& w_;
  bool datasetsOpen_ = false;
  bool designerOpen_ = false;
};

// The database's folder becomes the author data folder (created when missing) and the
// database restarts on it. False after "NoCreateDir" when the folder cannot be had.
bool UseAuthorData(package::LoaderContext& ctx) {
  package::ProgramState& g = package::Globals();
  const std::string folder = AuthorDataFolder(g.programDir);
  if (!util::DirectoryExists(folder) && !util::ForceDirectories(folder)) {
    ShowMessageKey("NoCreateDir", {Cp(folder)}, MB_ICONWARNING);
    return false;
  }
  g.tempPackageDir = folder;
  ctx.database.RestartDatabase();
  return true;
}

// The test tables the definition names that the author data folder does not hold, as load
// error lines; called with the datasets open.
std::vector<std::string> MissingTables(package::TdmFF& pool) {
  std::vector<std::string> lines;
  for (int tag = 1; tag <= package::TdmFF::kPoolSize; ++tag) {
    const db::Table& t = pool.ffTable(tag);
    if (!t.tableName().empty() && !t.active())
      lines.push_back("Tabulka " + t.tableName() + Cp(" není ve složce testovacích dat ") +
                      Cp(AuthorDataFolder(package::Globals().programDir)));
  }
  return lines;
}

// The selected definition and its template's path; nothing (after "NoSource") when none is
// selected.
struct Selected {
  const package::TSelArray* definition = nullptr;
  std::optional<std::string> templatePath;
};
std::optional<Selected> SelectedOrTell(const AuthorWindow& w, const CatalogueState& s) {
  Selected sel;
  sel.definition = SelectedDefinition(w, s);
  if (!sel.definition) {
    ShowMessageKey("NoSource", {}, MB_ICONWARNING);
    return std::nullopt;
  }
  sel.templatePath = TemplatePath(CatalogueFolder(package::Globals().programDir, s.CatalogueDir), sel.definition->fr3);
  return sel;
}

std::string TemplateRefused(const package::TSelArray& d) {
  return d.fr3.empty() ? std::string("U sestavy není vyplněna šablona (Name FR3).")
                       : "Šablona „" + util::Cp1250ToUtf8(util::Excerpt(d.fr3)) + "“ neleží ve složce katalogu.";
}

// The save values of a catalogue: ini.dta read; nothing when the catalogue has none.
std::optional<SaveDefaults> ReadDefaults(const CatalogueState& s) {
  if (s.CatalogueDir.empty()) return std::nullopt;
  const std::string file = CatalogueFolder(package::Globals().programDir, s.CatalogueDir) + kSaveDefaultsFile;
  if (!util::FileExists(file)) return std::nullopt;
  try {
    return ParseSaveDefaults(util::ReadLines(file));
  } catch (const util::FileError& e) {
    Warn(e.what());
    return std::nullopt;
  }
}

// What a save of one file says: "NoCreateDir", the refusal, or (when asked) "ResultSave".
void Report(const SaveResult& r, const std::string& savePath, const std::string& fileName,
            const std::string& saveName, bool showResult) {
  switch (r.kind) {
    case SaveResult::Kind::NoFolder: ShowMessageKey("NoCreateDir", {Cp(savePath)}, MB_ICONWARNING); break;
    case SaveResult::Kind::Refused: Warn(r.error); break;
    case SaveResult::Kind::Replaced:
    case SaveResult::Kind::Appended:
      if (showResult)
        ShowMessageKey("ResultSave",
                       {Cp(fileName), saveName,
                        r.kind == SaveResult::Kind::Replaced ? std::string("nahrazena")
                                                             : Cp("NOVĚ vytvořena.\r\nGRATULUJI")},
                       MB_ICONWARNING);
      break;
  }
}

// Asks "OkSave" for one target and saves the definition into each of its files.
void SaveTarget(const package::TSelArray& d, const std::string& templatePath, const std::string& savePath,
                const std::string& saveFiles, const std::string& saveName) {
  const std::string& programDir = package::Globals().programDir;
  const std::string folder = SaveFolder(programDir, savePath);
  std::vector<std::string> names = SaveFileList(saveFiles);
  if (ShowMessageKey("OkSave", {Cp(util::IncludeTrailingSlash(folder)), QuestionFileList(names), saveName},
                     MB_ICONWARNING | MB_OKCANCEL) != resources::IDOK)
    return;
  for (const std::string& name : names) {
    const std::string native = util::Cp1250ToUtf8(name);
    const SaveResult r = SaveToSourceFile({folder, native, saveName, templatePath, d.tableNames, d.master});
    Report(r, folder, native, saveName, true);
  }
}

}  // namespace

std::string AuthorDataFolder(const std::string& programDir) { return util::IncludeTrailingSlash(programDir) + "data/"; }

std::optional<std::string> CatalogueDirOf(const std::string& programDir, const std::string& dirLine) {
  std::string dir = util::Cp1250ToUtf8(dirLine);
  util::ReplaceAll(dir, "\\", "/");
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  if (!package::StaysInside(dir) || !package::ResolvesInside(programDir + dir, programDir)) return std::nullopt;
  return dir;
}

void OpenCatalogue(AuthorWindow& w, CatalogueState& s) {
  package::ProgramState& g = package::Globals();
  g.MenuFileName = "menu_create.src";
  resources::MenuSection menu;
  bool test = false;
  if (!util::FileExists(g.resourceDir + g.MenuFileName)) {
    menu = resources::LoadMenuSection("edit_menu", g.resourceDir + "menu_test.src");
    test = menu.found;
  }
  if (test) {
    g.MenuFileName = "menu_test.src";
    const std::string folder = g.programDir + kTestCatalogueDir;
    if (!util::DirectoryExists(folder) && !util::ForceDirectories(folder)) {
      ShowMessageKey("NoCreateDir", {kTestCatalogueDir}, MB_ICONWARNING);
      w.HaltProgram();
      return;
    }
    // Written once: the author's changes to it stay.
    const std::string file = folder + "/" + kCatalogueFile;
    if (!util::FileExists(file)) {
      try {
        RewriteFile(file, kTestCatalogueText);
      } catch (const util::FileError&) {
        // The catalogue's absence is told when it is opened.
      }
    }
  } else {
    menu = resources::LoadMenuSection("edit_menu", g.resourceDir + g.MenuFileName);
    if (!menu.found) return;
  }
  int value = 0;
  const std::string options = std::string("\x01\x02\x0C\x0E") + std::to_string(s.CatalogueChoice);
  const int chosen = w.ShowCatalogueMenu(options, menu.caption, menu.items, value);
  if (chosen < 0) return;
  s.CatalogueChoice = chosen;
  s.positions.try_emplace(chosen, 0);
  const std::string menuFile = g.resourceDir + g.MenuFileName;
  const std::string dirLine = resources::FindMenuLine("Dir", value, menuFile);
  const std::optional<std::string> dir = CatalogueDirOf(g.programDir, dirLine);
  if (!dir) {
    Warn("Katalog „" + util::Cp1250ToUtf8(util::Excerpt(dirLine)) + "“ v souboru " + menuFile +
         " leží mimo složku programu " + g.programDir + "; takový katalog nelze otevřít.");
    return;
  }
  const std::string file = CatalogueFolder(g.programDir, *dir) + kCatalogueFile;
  if (!util::FileExists(file)) {
    ShowMessageKey("Notfile", {Cp(file)}, MB_ICONWARNING);
    return;
  }
  const std::string previous = s.CatalogueDir;
  s.CatalogueDir = *dir;
  if (w.LoadCatalogue(false))
    w.SetCatalogueCaption(util::Cp1250ToUtf8(resources::FindMenuLine("provateCaption", value, menuFile)));
  else
    s.CatalogueDir = previous;
}

int CatalogueSelection(int old, const CatalogueState& s, int count, bool selectLast) {
  if (const auto it = s.positions.find(s.CatalogueChoice); it != s.positions.end()) old = it->second;
  int row = old < 0 ? 0 : std::min(old, count - 1);
  if (selectLast) row = count - 1;
  return count > 0 ? std::max(row, 0) : -1;
}

bool LoadCatalogue(AuthorWindow& w, CatalogueState& s, bool selectLast) {
  package::ProgramState& g = package::Globals();
  const std::string file = CatalogueFolder(g.programDir, s.CatalogueDir) + kCatalogueFile;
  if (s.CatalogueDir.empty() || !util::FileExists(file)) return false;
  std::vector<std::string> lines;
  const FileStamp stamp = StampOf(file);
  try {
    lines = LineFile::Read(file).Texts();
  } catch (const util::FileError& e) {
    Warn(e.what());
    return false;
  }
  const int old = w.SelectedDefinition();
  s.definitions = Definitions(ParseCatalogue(lines));
  s.stamp = stamp;
  g.selArray = s.definitions;
  std::vector<std::string> rows;
  rows.reserve(s.definitions.size());
  for (const package::TSelArray& d : s.definitions) rows.push_back(util::Cp1250ToUtf8(CatalogueRow(d)));
  w.ShowCatalogueList(rows, CatalogueSelection(old, s, static_cast<int>(rows.size()), selectLast));
  return true;
}

bool CatalogueChanged(const CatalogueState& s) {
  return !s.CatalogueDir.empty() &&
         !(StampOf(CatalogueFolder(package::Globals().programDir, s.CatalogueDir) + kCatalogueFile) == s.stamp);
}

const package::TSelArray* SelectedDefinition(const AuthorWindow& w, const CatalogueState& s) {
  const int row = w.SelectedDefinition();
  if (row < 0 || row >= static_cast<int>(s.definitions.size())) return nullptr;
  return &s.definitions[static_cast<size_t>(row)];
}

Preparation PrepareDefinition(package::LoaderContext& ctx, const package::TSelArray& d,
                              const std::optional<std::string>& templatePath) {
  Preparation p;
  std::string tables = util::LowerCaseCp1250(d.tableNames);
  if (tables.empty() || tables.back() != ',') tables += ',';
  while (!tables.empty())
    if (const std::string name = util::CutToken(tables, ","); !name.empty()) ctx.pool.AssignDataset(name);
  for (const package::PackageLink& link : package::ParseLinks(util::LowerCaseCp1250(d.master)))
    if (const std::string why = ctx.pool.LinkMasterDetail(link.master, link.detail, link.indexFieldNames,
                                                          link.masterFields);
        !why.empty())
      p.linkErrors.push_back(package::LinkErrorLine(link, why));
  if (!templatePath) return p;
  try {
    p.templateLoaded = ctx.fr.LoadFromFile(*templatePath);
  } catch (const std::exception& e) {
    p.templateError = "Šablonu " + *templatePath + " nelze načíst: " + e.what();
  }
  return p;
}

void AuthorPreview(AuthorWindow& w, CatalogueState& s) {
  if (w.JobPending()) return;
  package::ProgramState& g = package::Globals();
  g.LoadErrors.clear();
  w.ResetErrorsCommands();
  const Preparation prepared = w.ShowDefinition(true);
  g.LoadErrors = prepared.linkErrors;
  const std::optional<Selected> sel = SelectedOrTell(w, s);
  if (!sel) return;
  if (!sel->templatePath || !util::FileExists(*sel->templatePath)) {
    ShowMessageKey("NoFr3", {}, MB_ICONWARNING);
    return;
  }
  if (!prepared.templateError.empty()) {
    Warn(prepared.templateError);
    return;
  }
  package::LoaderContext* ctx = w.Loader();
  if (!ctx) return;
  CommandScope scope(w);
  try {
    if (!UseAuthorData(*ctx)) return;
    scope.OpenDatasets();
    const std::vector<std::string> missing = MissingTables(ctx->pool);
    g.LoadErrors.insert(g.LoadErrors.end(), missing.begin(), missing.end());
    report::FillOptions fill;
    fill.locale = report::Locale::fromSettings(util::Formats());
    fill.pictureFolder = CatalogueFolder(g.programDir, s.CatalogueDir);
    ctx->fr.ShowUserPreview(ctx->pool, fill, ctx->preview);
  } catch (const std::exception& e) {
    Warn("Náhled sestavy nelze zobrazit: " + std::string(e.what()));
  }
  if (!g.LoadErrors.empty()) w.MarkErrorsCommands();
}

void AuthorDesign(AuthorWindow& w, CatalogueState& s) {
  if (w.JobPending()) return;
  package::ProgramState& g = package::Globals();
  const Preparation prepared = w.ShowDefinition(true);
  const std::optional<Selected> sel = SelectedOrTell(w, s);
  if (!sel) return;
  if (!sel->templatePath) {
    Warn(TemplateRefused(*sel->definition));
    return;
  }
  if (!prepared.templateError.empty()) {
    Warn(prepared.templateError);
    return;
  }
  const std::string& path = *sel->templatePath;
  package::LoaderContext* ctx = w.Loader();
  const std::string blank = g.resourceDir + "none.fr3";
  if (!util::FileExists(path) && util::FileExists(blank)) {
    ShowMessageKey("NoneFr3", {sel->definition->fr3}, MB_ICONWARNING);
    try {
      std::string text;
      for (const std::string& line : util::ReadLines(blank)) text += line + "\r\n";
      RewriteFile(path, text);
      if (ctx) ctx->fr.LoadFromFile(path);
    } catch (const std::exception& e) {
      Warn("Novou šablonu " + path + " nelze vytvořit: " + e.what());
      return;
    }
  }
  if (!ctx) return;
  CommandScope scope(w);
  try {
    // Without the test tables' folder the program ends; the designer does not open over it.
    if (!UseAuthorData(*ctx)) {
      w.HaltProgram();
      return;
    }
    scope.OpenDatasets();
    scope.DesignerOpen(true);
    ctx->fr.ApplyPreviewSettings();
    w.OpenDesigner(path, &ctx->pool);
    scope.CloseDatasets();
    scope.DesignerOpen(false);
    ctx->database.RestartDatabase();
  } catch (const std::exception& e) {
    Warn("Návrh sestavy nelze otevřít: " + std::string(e.what()));
  }
  w.ShowDefinition(false);
}

std::string SaveFolder(const std::string& programDir, const std::string& savePath) {
  std::string folder = util::Cp1250ToUtf8(savePath);
  util::ReplaceAll(folder, "\\", "/");
  if (folder.empty() || folder[0] == '/') return folder;
  return util::IncludeTrailingSlash(programDir) + folder;
}

void SaveSelected(AuthorWindow& w, const CatalogueState& s) {
  const package::TSelArray* d = SelectedDefinition(w, s);
  if (!d) return;
  const std::optional<SaveDefaults> defaults = ReadDefaults(s);
  if (!defaults) return;
  const std::string saveFile = d->saveFile.empty() ? defaults->saveFile : d->saveFile;
  const std::string savePath = d->savePath.empty() ? defaults->savePath : d->savePath;
  if (saveFile.empty() || savePath.empty() || d->saveName.empty()) {
    ShowMessageKey("NoSave", {}, MB_ICONWARNING);
    return;
  }
  if (const std::string problem = SaveNameProblem(d->saveName); !problem.empty()) {
    Warn(problem + " Nic nebylo uloženo.");
    return;
  }
  const std::optional<std::string> templatePath =
      TemplatePath(CatalogueFolder(package::Globals().programDir, s.CatalogueDir), d->fr3);
  if (!templatePath) {
    Warn(TemplateRefused(*d) + " Nic nebylo uloženo.");
    return;
  }
  SaveTarget(*d, *templatePath, savePath, saveFile, d->saveName);
  const std::string saveFile2 = d->saveFile2.empty() ? defaults->saveFile2 : d->saveFile2;
  const std::string savePath2 = d->savePath2.empty() ? defaults->savePath2 : d->savePath2;
  if (!saveFile2.empty() && !savePath2.empty()) SaveTarget(*d, *templatePath, savePath2, saveFile2, d->saveName);
}

void SaveAll(AuthorWindow&, const CatalogueState& s) {
  const std::optional<SaveDefaults> defaults = ReadDefaults(s);
  if (!defaults) return;
  const std::string& programDir = package::Globals().programDir;
  const std::string folder = SaveFolder(programDir, defaults->savePath);
  const std::string catalogueFolder = CatalogueFolder(programDir, s.CatalogueDir);
  // A definition without save files of its own takes the catalogue's.
  auto filesOf = [&](const package::TSelArray& d) { return d.saveFile.empty() ? defaults->saveFile : d.saveFile; };
  std::string files, names;
  int n = 0;
  for (const package::TSelArray& d : s.definitions) {
    if (d.saveName.empty()) continue;
    files += "v souboru: ";
    for (const std::string& name : SaveFileList(filesOf(d))) files += name + ", ";
    names += d.saveName + ", ";
    if (++n % 5 == 0) names += "\r\n    ";
  }
  if (ShowMessageKey("OkSaveAll", {Cp(util::IncludeTrailingSlash(folder)), files, names},
                     MB_ICONWARNING | MB_OKCANCEL) != resources::IDOK)
    return;
  std::vector<std::string> failures;
  bool folderTold = false;
  for (const package::TSelArray& d : s.definitions) {
    if (d.saveName.empty()) continue;
    const std::optional<std::string> templatePath = TemplatePath(catalogueFolder, d.fr3);
    if (!templatePath) {
      failures.push_back(util::Cp1250ToUtf8(util::Excerpt(d.saveName)) + ": " + TemplateRefused(d));
      continue;
    }
    for (const std::string& name : SaveFileList(filesOf(d))) {
      const std::string native = util::Cp1250ToUtf8(name);
      const SaveResult r = SaveToSourceFile({folder, native, d.saveName, *templatePath, d.tableNames, d.master});
      if (r.kind == SaveResult::Kind::NoFolder && !folderTold) {
        Report(r, folder, native, d.saveName, false);
        folderTold = true;
      } else if (r.kind == SaveResult::Kind::Refused) {
        failures.push_back(util::Cp1250ToUtf8(util::Excerpt(d.saveName)) + ": " + r.error);
      }
    }
  }
  if (failures.empty()) return;
  std::string text = "Tyto sestavy nebyly uloženy:";
  for (const std::string& f : failures) text += "\n" + f;
  Warn(text);
}

}  // namespace ventor::authoring
