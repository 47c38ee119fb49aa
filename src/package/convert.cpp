#include "package/convert.h"

#include <filesystem>

#include "package/folders.h"
#include "resources/E_Message.h"
#include "resources/presenter.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/temporaries.h"
#include "util/text_file.h"

namespace ventor::package {

namespace {

constexpr char kGuillemetOpen = '\xAB', kGuillemetClose = '\xBB';
constexpr char kDagger = '\x86';

// EndConversion however the conversion ends.
class ShownWhileConverting {
 public:
  explicit ShownWhileConverting(ConversionView& view) : view_(view) {}
  ~ShownWhileConverting() { EndConversion(view_); }
  ShownWhileConverting(const ShownWhileConverting&) = delete;
  ShownWhileConverting& operator=(const ShownWhileConverting&) = delete;

 private:
  ConversionView& view_;
};

// A name from outside (UTF-8) as a message quotes it.
std::string Quoted(const std::string& utf8) { return util::Cp1250ToUtf8(util::Excerpt(util::Utf8ToCp1250(utf8))); }

void Refuse(const std::string& text) {
  resources::CurrentMessagePresenter().ShowBox("Ventor", text, resources::MB_ICONWARNING | resources::MB_OK);
}

ConversionResult ConvertList(LoaderContext& ctx, ConversionView& view, const std::string& dir,
                             const std::string& listFile, const std::string& outSub, bool protectedList) {
  ConversionResult result;
  if (!StartConversion(view, outSub)) return result;
  ShownWhileConverting shown(view);
  result.started = true;
  std::vector<std::string> lines;
  try {
    lines = ReadListFile(dir + listFile);
  } catch (const util::FileError& e) {
    resources::CurrentMessagePresenter().ShowBox("Ventor", e.what(), resources::MB_ICONERROR | resources::MB_OK);
    result.started = false;
    return result;
  }
  view.ShowProgress(static_cast<int>(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i) {
    view.StepProgress();
    view.ShowInfo(std::string(kConvertingText) + " (" + std::to_string(i + 1) + ")");
    const std::vector<ListEntry> entry = ListEntries({lines[i]}, protectedList);
    if (entry.empty()) continue;
    const std::string base = util::Cp1250ToUtf8(entry[0].baseName);
    ++result.packages;
    if (ConvertPackage(ctx, base + ".brex", base + ".pdf", entry[0].ownerPassword, entry[0].userPassword,
                       protectedList ? kLoadPdfProtected : kLoadPdf))
      ++result.converted;
  }
  return result;
}

}  // namespace

ListEntry ParseProtectedLine(std::string line) {
  ListEntry e;
  util::ExtractBetween(line, '{', '}', 0, 2);
  e.ownerPassword = util::ExtractBetween(line, kGuillemetOpen, kGuillemetClose, 0, 2);
  e.userPassword = util::ExtractBetween(line, util::kFieldSep, kDagger, 0, 2);
  e.baseName = std::move(line);
  return e;
}

std::vector<std::string> ReadListFile(const std::string& path) {
  std::string bytes = util::ReadFileBytes(path);
  if (!bytes.starts_with("\xEF\xBB\xBF")) return util::SplitLines(bytes);
  return util::SplitLines(util::Utf8ToCp1250(std::string_view(bytes).substr(3)));
}

std::vector<ListEntry> ListEntries(const std::vector<std::string>& lines, bool protectedList) {
  std::vector<ListEntry> entries;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    entries.push_back(protectedList ? ParseProtectedLine(line) : ListEntry{line, {}, {}});
  }
  return entries;
}

bool StartConversion(ConversionView& view, const std::string& outSub) {
  ProgramState& g = Globals();
  const std::optional<std::string> folder = OutputFolder(g.dataDir, outSub);
  auto outside = [&] {
    Refuse("Výstupní podsložka „" + Quoted(outSub) + "“ vede mimo složku programu " + g.dataDir +
           "; nic se nepřevádí.");
    view.HideInfo();
    return false;
  };
  if (!folder || !ResolvesInside(*folder, g.dataDir)) return outside();
  if (!util::DirectoryExists(*folder) && !util::ForceDirectories(*folder)) {
    resources::ShowMessageKey("NoCreateDir", {util::Excerpt(util::Utf8ToCp1250(*folder))}, resources::MB_ICONWARNING);
    view.HideInfo();
    return false;
  }
  // A link put in place while the folder was being created.
  if (!ResolvesInside(*folder, g.dataDir)) return outside();
  g.pdfTarget.outputDir = *folder;
  // Half-written PDFs of conversions that were killed go before new ones are written.
  util::RemoveStaleTemporaries(*folder);
  view.ShowInfo(kConvertingText);
  return true;
}

void EndConversion(ConversionView& view) {
  util::RemoveStaleTemporaries(Globals().pdfTarget.outputDir);
  view.HideProgress();
  view.HideInfo();
}

bool ConvertPackage(LoaderContext& ctx, const std::string& packageFileName, const std::string& pdfFileName,
                    const std::string& ownerPassword, const std::string& userPassword, uint8_t type) {
  ProgramState& g = Globals();
  ExportTarget& t = g.pdfTarget;
  if (!StaysInside(packageFileName) || !ResolvesInside(g.packageDir + packageFileName, g.packageDir)) {
    Refuse("Balíček „" + Quoted(packageFileName) + "“ leží mimo složku balíčků " + g.packageDir + "; nepřevádí se.");
    return false;
  }
  if (!StaysInside(pdfFileName) || !ResolvesInside(t.outputDir + pdfFileName, t.outputDir)) {
    Refuse("PDF „" + Quoted(pdfFileName) + "“ by leželo mimo výstupní složku " + t.outputDir +
           "; balíček se nepřevádí.");
    return false;
  }
  t.fileName = pdfFileName;
  // A PDF never replaces its own package (a PDF folder "brex" and a name 'B.BREX').
  std::error_code ec;
  if (std::filesystem::equivalent(g.packageDir + packageFileName, t.outputDir + t.fileName, ec)) t.fileName += ".pdf";
  t.ownerPassword = type == kLoadPdfProtected ? util::Cp1250ToUtf8(ownerPassword) : std::string();
  t.userPassword = type == kLoadPdfProtected ? util::Cp1250ToUtf8(userPassword) : std::string();
  return LoadPackage(ctx, g.packageDir, packageFileName, type);
}

ConversionResult ConvertPackageToPdf(LoaderContext& ctx, ConversionView& view, const std::string& fileName,
                                     const std::string& outSub) {
  ConversionResult result;
  if (!StartConversion(view, outSub)) return result;
  ShownWhileConverting shown(view);
  result.started = true;
  std::string pdfName = fileName;
  util::ReplaceAll(pdfName, ".brex", ".pdf");
  result.packages = 1;
  if (ConvertPackage(ctx, fileName, pdfName, {}, {}, kLoadPdf)) result.converted = 1;
  return result;
}

ConversionResult ConvertListToPdf(LoaderContext& ctx, ConversionView& view, const std::string& dir,
                                  const std::string& listFile, const std::string& outSub) {
  return ConvertList(ctx, view, dir, listFile, outSub, false);
}

ConversionResult ConvertListToPdfProtected(LoaderContext& ctx, ConversionView& view, const std::string& dir,
                                           const std::string& listFile, const std::string& outSub) {
  return ConvertList(ctx, view, dir, listFile, outSub, true);
}

}  // namespace ventor::package
