// ventor-limits: runs one parser or one engine step on a (generated, huge) input file and
// says what came of it, for bench/limits.sh, which measures time and peak memory around it.
//
//   ventor-limits settings FILE            read a key, rewrite an entry
//   ventor-limits registry FOLDER          HKEY_CURRENT_USER.reg in FOLDER: look up, write
//   ventor-limits message FILE KEY ARGFILE the message of KEY with ARGFILE's bytes as %1
//   ventor-limits template FILE.fr3        read, derive bands, compile expressions
//   ventor-limits expr FILE                compile and evaluate the expression in FILE
//   ventor-limits fill FILE.fr3 ROWS OUT.pdf|OUT.txt|OUT.csv|OUT.html
//                                          fill with a dataset of ROWS rows, streaming the
//                                          pages into a PDF, or keeping them (beyond a memory
//                                          budget in the page cache) and exporting them to
//                                          text, CSV or HTML page by page; without OUT
//                                          pages into a PDF
//   ventor-limits tables FILE [FOLDER]     structure lines, an empty line, data lines of
//                                          table T, loaded into a table file (as the fuzz
//                                          target fuzz_package_tables reads them)
//
// Prints one line "ok: ..." (exit 0) or "error: ..." (exit 1). Anything else (a crash, a
// kill by the memory limit) is a failure of the case.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "package/CreateFF.h"
#include "package/dm_FF.h"
#include "package/dm_FF_database.h"
#include "package/globals.h"
#include "report/data/memory_dataset.h"
#include "report/expr/eval_context.h"
#include "report/expr/expr.h"
#include "report/expr/template_expressions.h"
#include "report/fill/fill.h"
#include "report/fr3/fr3.h"
#include "report/model/template_bands.h"
#include "report/output/export.h"
#include "report/output/pdf.h"
#include "resources/E_Message.h"
#include "resources/presenter.h"
#include "util/U_String.h"
#include "util/registry_store.h"
#include "util/text_file.h"

namespace {

using namespace ventor;

[[noreturn]] void Usage() {
  std::fprintf(stderr, "usage: ventor-limits settings|registry|message|template|expr|fill|tables ...\n");
  std::exit(2);
}

class Quiet : public resources::MessagePresenter {
 public:
  int ShowBox(const std::string&, const std::string&, unsigned) override { return resources::IDOK; }
};

std::string Settings(const std::string& file) {
  const std::string value = util::ReadKeyValue("Value", file);
  util::WriteKeyValues({"Other"}, {"1"}, file);
  return "value of " + std::to_string(value.size()) + " bytes read, file rewritten";
}

std::string Registry(const std::string& folder) {
  util::FileRegistryStore store = util::FileRegistryStore::InFolder(folder);
  const bool exists = store.KeyExists(util::HKEY_CURRENT_USER, "Software\\Last");
  store.WriteValue(util::HKEY_CURRENT_USER, "Software\\New", "X", util::RegValue::Dword(1));
  return std::string("last key ") + (exists ? "found" : "missing") + ", value written";
}

std::string Message(const std::string& file, const std::string& key, const std::string& argFile) {
  resources::MessageFileName = file;
  std::string shown;
  struct Capture : resources::MessagePresenter {
    std::string* out;
    int ShowBox(const std::string&, const std::string& text, unsigned) override {
      *out = text;
      return resources::IDOK;
    }
  } capture;
  capture.out = &shown;
  resources::SetMessagePresenter(&capture);
  resources::ShowMessageKey(key, {util::ReadFileBytes(argFile)}, resources::MB_OK);
  resources::SetMessagePresenter(nullptr);
  return "message of " + std::to_string(shown.size()) + " bytes shown";
}

std::string TemplateCase(const std::string& file) {
  std::vector<report::Diagnostic> diagnostics;
  const report::Template t = report::readTemplateFile(file, &diagnostics);
  size_t objects = 0, bands = 0;
  for (const report::ReportPage& p : t.pages) {
    (void)report::deriveBandStructure(p);
    bands += p.bands.size();
    for (const report::Band& b : p.bands) objects += b.objects.size();
  }
  const report::TemplateExpressions compiled = report::compileTemplate(t);
  return std::to_string(bands) + " bands, " + std::to_string(objects) + " objects, " +
         std::to_string(compiled.program.diagnostics().size()) + " expression diagnostics";
}

std::string Expr(const std::string& file) {
  report::ExprProgram program;
  const report::ExprId id = program.compile(util::ReadFileBytes(file));
  report::MemoryDataProvider none;
  report::DataEvalContext ctx(none);
  const report::Value v = program.evaluate(id, ctx);
  std::string text = report::defaultText(v, ctx.locale());
  if (text.size() > 60) text = text.substr(0, 60) + "...";
  return std::string(program.valid(id) ? "valid" : "refused") + ", value " + text +
         (program.diagnostics().empty() ? "" : " (" + program.diagnostics().back().message.substr(0, 120) + ")");
}

std::string Fill(const std::string& file, long rows, const std::string& out) {
  const report::Template t = report::readTemplateFile(file);
  report::MemoryDataProvider data;
  report::MemoryDataSet& ds = data.add("Data", {{"ID", report::FieldKind::Integer},
                                                {"Name", report::FieldKind::String, 40},
                                                {"Amount", report::FieldKind::Currency, 0, 2}});
  for (long r = 0; r < rows; ++r)
    ds.addRow({int64_t{r + 1}, "Položka " + std::to_string(r + 1), report::Currency{r * 12345}});
  const std::string ext = std::filesystem::path(out).extension().string();
  report::FillResult result;
  if (ext == ".pdf") {
    report::PdfWriter writer(out, report::PdfOptions{});
    result = report::fillReport(t, data, {}, writer);
  } else {
    report::PreparedReport prepared;
    result = report::fillReport(t, data, {}, prepared);
    if (ext == ".txt") report::exportText(prepared, out);
    else if (ext == ".csv") report::exportCsv(prepared, out);
    else report::exportHtml(prepared, out);
  }
  return std::to_string(result.totalPages) + " pages, " + ext.substr(1) + " of " +
         std::to_string(std::filesystem::file_size(out) >> 10) + " KB";
}

std::string Tables(const std::string& file, std::string folder) {
  // The data lines stay in the file's bytes, as the loader holds a package.
  const util::TextLines text = util::TextLines::Read(file);
  std::vector<std::string> structure;
  std::vector<std::string_view> area = {"[DATAAREA]", "[TABLE]<T>"};
  bool inArea = false;
  for (std::string_view l : text.lines()) {
    if (l.empty()) inArea = true;
    if (inArea) area.push_back(l);
    else structure.emplace_back(l);
  }
  if (folder.empty()) folder = util::ExtractFilePath(file);
  package::Globals().tempPackageDir = util::IncludeTrailingSlash(folder);
  package::TdmFFdatabase database;
  database.RestartDatabase();
  package::TdmFF pool(database);
  pool.ResetDatasets();
  pool.AddPackageTable(structure, "T");
  pool.LoadDataArea(area, folder);
  pool.OpenDatasets(true);
  int64_t rows = 0;
  if (report::DataSet* d = pool.find("T"))
    for (d->first(); !d->eof(); d->next()) ++rows;
  pool.OpenDatasets(false);
  return std::to_string(rows) + " rows, " + std::to_string(package::Globals().LoadErrors.size()) + " load errors";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Usage();
  Quiet quiet;
  resources::NoProgress noProgress;
  resources::SetMessagePresenter(&quiet);
  resources::SetProgressPresenter(&noProgress);
  const std::string what = argv[1];
  auto arg = [&](int i) -> std::string { return i < argc ? argv[i] : std::string(); };
  try {
    std::string result;
    if (what == "settings") result = Settings(arg(2));
    else if (what == "registry") result = Registry(arg(2));
    else if (what == "message" && argc >= 5) result = Message(arg(2), arg(3), arg(4));
    else if (what == "template") result = TemplateCase(arg(2));
    else if (what == "expr") result = Expr(arg(2));
    else if (what == "fill" && argc >= 5) result = Fill(arg(2), std::atol(argv[3]), arg(4));
    else if (what == "tables") result = Tables(arg(2), arg(3));
    else Usage();
    std::printf("ok: %s\n", result.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::printf("error: %s\n", e.what());
  }
  return 1;
}
