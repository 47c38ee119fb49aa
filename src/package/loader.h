// The package loader: one .brex package in, a previewed or exported report out.
//
// A package is a code page 1250 text file of lines, each classified by its marker (the text
// from its first "[" to the first "]", upper-cased; a marker word counts when it occurs in it):
//
//   [EXTPROGRAM]DAVoda                  the sending program (read by the report list only)
//   [TableName]HLAVICKA,POLOZKY         the package's tables
//   [Master]HLAVICKA‡POLOZKY‡IDH‡ID     master-detail links: master, detail, index fields, master fields
//   [FR3] ... [end_fr3]                 the embedded .fr3 template, line by line
//   [STRUCTURETABLE]HLAVICKA            a structure block: FIELD and INDEX lines (CreateFF.h)
//   [DATAAREA]                          the rows, to the end of the file (dm_FF.h)
//
// LoadPackage restarts the database on the temporary package folder, creates the tables and
// assigns them to the dataset pool, links them, checks that every table is named in
// "[TableName]", fills them from the data area, writes the template into the temporary
// package folder and loads it, and then previews or exports the report as the type code asks.
// A package that cannot be loaded ends the load with a keyed message ("NoFile", "NoFr3",
// "NoStructure") or, for structural faults (a table name that is no identifier, a structure
// the database refuses, a template that cannot be read), with the fault's text; both go to
// the installed MessagePresenter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ventor::package {

class TdmFF;
class TdmFFdatabase;
class TdmFR;
class PreviewPresenter;

// The type codes of a load.
enum LoadType : uint8_t { kLoadOnly = 0, kLoadPreview = 1, kLoadPdf = 2, kLoadPdfProtected = 3 };

// What a load does on the main window; the window implements it. Without a window there is
// nothing to show, which the defaults do.
class LoaderHost {
 public:
  virtual ~LoaderHost() = default;
  virtual void UpdateCaption() {}
  virtual void Repaint() {}
  virtual void SetHourglass(bool /*on*/) {}
  // The errors commands ("Chyby", "Errors"): back to normal colour and type, disabled; or
  // dark red, bold and enabled when the load left errors.
  virtual void ResetErrorsCommands() {}
  virtual void MarkErrorsCommands() {}
  // The text of the selected item of the report list (code page 1250); empty when none.
  virtual std::string SelectedReportItem() const { return {}; }
  // Plays a sound file without waiting.
  virtual void PlaySoundAsync(const std::string& /*file*/) {}
  // The data area of the package (file name UTF-8) left load errors (code page 1250), told
  // before the report is shown or exported; the window lists them on request, a console
  // tells them at once.
  virtual void DataErrors(const std::string& /*fileName*/, const std::vector<std::string>& /*loadErrors*/) {}
  // The report being prepared has `pages` pages so far; false stops it (the user cancelled):
  // nothing is shown or written then.
  virtual bool FillProgress(int /*pages*/) { return true; }
};

// The modules a load works with; all of them live for the whole run.
struct LoaderContext {
  TdmFFdatabase& database;
  TdmFF& pool;
  TdmFR& fr;
  PreviewPresenter& preview;
  LoaderHost& host;
};

// One master-detail link of "[Master]".
struct PackageLink {
  std::string master, detail, indexFieldNames, masterFields;
};

// One "[STRUCTURETABLE]" block with its collected lines.
struct StructureBlock {
  std::string name;
  std::vector<std::string> lines;
};

// What the scan of a package up to "[DATAAREA]" collects.
struct PackageScan {
  std::string tableList;  // the text after "[TableName]"
  std::string linkList;   // the text after "[Master]"
  std::vector<StructureBlock> blocks;  // blocks with lines, in file order
  std::vector<std::string> templateLines;
  bool hasTemplate = false;
};

// Scans the lines of a package (any bytes) up to "[DATAAREA]".
PackageScan ScanPackage(const std::vector<std::string_view>& lines);
// The links of a "[Master]" text: links separated by ",", fields by "‡".
std::vector<PackageLink> ParseLinks(std::string linkList);
// The created tables (names in upper case) that the "[TableName]" text does not name; its
// names are compared after upper-casing in code page 1250.
std::vector<std::string> UnnamedTables(std::string tableList, const std::vector<std::string>& createdUpper);
// The argument of "NoStructure": each name as three spaces and the name in double quotes,
// lines separated by CR LF.
std::string NoStructureText(const std::vector<std::string>& upperNames);
// The load error line of a link that was refused (why: UTF-8), code page 1250:
// Vazba "M‡D‡I‡F"  ...why; vazba se nepoužije
std::string LinkErrorLine(const PackageLink& link, const std::string& why);
// The template file's name for a package: the file name with its last four characters
// replaced by "fr3" ('x.brex' gives 'x.fr3').
std::string TemplateFileName(const std::string& packageFileName);

// The fault's text when a package needs more memory than the computer gives.
inline constexpr const char* kNoMemoryText = "na zpracování balíčku nestačí paměť počítače";

// The fault's text when an export was to be refused for load errors (ExportTarget).
inline constexpr const char* kDataErrorsText = "nepřevedeno kvůli chybám při načítání dat balíčku";

struct LoadOutcome {
  // DataErrors: an export refused because the data area left load errors. Cancelled: the
  // host stopped the report while it was prepared (FillProgress); no file was written.
  enum class Result { Ok, NoFile, NoFr3, NoStructure, Error, DataErrors, Cancelled };
  Result result = Result::Error;
  // The fault's text (UTF-8) for Result::Error.
  std::string error;
  // Of the package: its links, the template file written and its number of lines.
  std::vector<PackageLink> links;
  std::string templateFile;
  size_t templateLines = 0;
};

// Loads Dir + FileName (Dir ends with '/') and acts by Type; true when the report was
// previewed or exported (types 1 to 3), false when the load stopped or for any other type.
bool LoadPackage(LoaderContext& ctx, const std::string& dir, const std::string& fileName, uint8_t type);
// The same, with what happened.
LoadOutcome LoadPackageOutcome(LoaderContext& ctx, const std::string& dir, const std::string& fileName,
                               uint8_t type);

}  // namespace ventor::package
