#include "package/loader.h"

#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "package/dm_FF.h"
#include "package/dm_FF_database.h"
#include "package/dm_fr.h"
#include "package/folders.h"
#include "package/globals.h"
#include "resources/E_Message.h"
#include "resources/presenter.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/formats.h"
#include "util/text_file.h"

namespace ventor::package {

namespace {

using Result = LoadOutcome::Result;

// The marker of a line (upper-cased, brackets included) and the line without it.
struct Marked {
  std::string marker, rest;
  bool is(std::string_view word) const { return marker.find(word) != std::string::npos; }
};

Marked Mark(std::string_view line) {
  Marked m;
  m.rest = line;
  if (line.find('[') != std::string::npos)
    m.marker = util::UpperCaseCp1250(util::ExtractBetween(m.rest, '[', ']', 0, 1));
  return m;
}

// The pieces of a list separated by sep, as CutToken cuts them after a trailing separator
// has been added: "a,b" and "a,b," both give a and b; "" gives nothing. Linear in the text.
std::vector<std::string_view> SplitList(std::string_view text, char sep) {
  std::vector<std::string_view> items;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(sep, start);
    if (end == std::string_view::npos) end = text.size();
    items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// The hourglass from the start of the load to its end, on every path.
class Hourglass {
 public:
  explicit Hourglass(LoaderHost& host) : host_(host) { host_.SetHourglass(true); }
  ~Hourglass() { host_.SetHourglass(false); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  LoaderHost& host_;
};

LoadOutcome Stop(LoadOutcome out, Result result, const std::string& key, const std::vector<std::string>& args) {
  resources::ShowMessageKey(key, args, resources::MB_ICONWARNING);
  out.result = result;
  return out;
}

bool StartsDataArea(std::string_view line) { return Mark(line).is("[DATAAREA]"); }

// The lines held before the data area (its first line last, when there is one), then the
// rest of the package as it is read.
class HeadThenRest : public util::LineSource {
 public:
  HeadThenRest(const std::vector<std::string>& head, util::LineReader& rest) : head_(head), rest_(rest) {}
  bool next(std::string_view& line) override {
    if (pos_ < head_.size()) {
      line = head_[pos_++];
      return true;
    }
    return rest_.next(line);
  }
  uint64_t done() const override { return rest_.done(); }
  uint64_t total() const override { return rest_.total(); }

 private:
  const std::vector<std::string>& head_;
  util::LineReader& rest_;
  size_t pos_ = 0;
};

}  // namespace

PackageScan ScanPackage(const std::vector<std::string_view>& lines) {
  PackageScan scan;
  bool inStructure = false, inTemplate = false;
  StructureBlock block;
  for (std::string_view line : lines) {
    const Marked m = Mark(line);
    if (m.is("[DATAAREA]")) break;
    if (m.is("[STRUCTURETABLE]")) inStructure = false;
    if (m.is("[TABLENAME]")) scan.tableList = m.rest;
    if (m.is("[MASTER]")) scan.linkList = m.rest;
    if (inStructure && !line.empty()) block.lines.emplace_back(line);
    if (inTemplate && !m.is("[END_FR3]")) scan.templateLines.emplace_back(line);
    if (m.is("[FR3]")) {
      scan.hasTemplate = true;
      inTemplate = true;
      inStructure = false;
    }
    if (m.is("[END_FR3]")) {
      inTemplate = false;
      inStructure = false;
    }
    if (m.is("[STRUCTURETABLE]")) {
      inStructure = true;
      if (!block.lines.empty()) scan.blocks.push_back(std::move(block));
      block = StructureBlock{m.rest, {}};
    }
    if (m.is("[TABLE]")) inStructure = false;
  }
  if (!block.lines.empty()) scan.blocks.push_back(std::move(block));
  return scan;
}

std::vector<PackageLink> ParseLinks(std::string linkList) {
  std::vector<PackageLink> links;
  for (std::string_view item : SplitList(linkList, ',')) {
    std::string link(item);
    PackageLink l;
    l.master = util::CutToken(link, std::string(1, util::kFieldSep));
    l.detail = util::CutToken(link, std::string(1, util::kFieldSep));
    l.indexFieldNames = util::CutToken(link, std::string(1, util::kFieldSep));
    l.masterFields = util::CutToken(link, std::string(1, util::kFieldSep));
    links.push_back(std::move(l));
  }
  return links;
}

std::vector<std::string> UnnamedTables(std::string tableList, const std::vector<std::string>& createdUpper) {
  std::vector<bool> marked(createdUpper.size(), false);
  for (std::string_view name : SplitList(tableList, ',')) {
    const std::string upper = util::UpperCaseCp1250(std::string(name));
    for (size_t i = 0; i < createdUpper.size(); ++i)
      if (createdUpper[i] == upper) marked[i] = true;
  }
  std::vector<std::string> unnamed;
  for (size_t i = 0; i < createdUpper.size(); ++i)
    if (!marked[i]) unnamed.push_back(createdUpper[i]);
  return unnamed;
}

std::string NoStructureText(const std::vector<std::string>& upperNames) {
  std::string text;
  for (const std::string& name : upperNames) {
    if (!text.empty()) text += "\r\n";
    text += "   \"" + name + "\"";
  }
  return text;
}

std::string LinkErrorLine(const PackageLink& link, const std::string& why) {
  const std::string sep(1, util::kFieldSep);
  return util::Utf8ToCp1250("Vazba \"") +
         util::Excerpt(link.master + sep + link.detail + sep + link.indexFieldNames + sep + link.masterFields) +
         util::Utf8ToCp1250("\"  ..." + why + "; vazba se nepoužije");
}

std::string TemplateFileName(const std::string& packageFileName) {
  const std::string name = util::ExtractFileName(packageFileName);
  return name.substr(0, name.size() >= 4 ? name.size() - 4 : 0) + "fr3";
}

bool LoadPackage(LoaderContext& ctx, const std::string& dir, const std::string& fileName, uint8_t type) {
  const LoadOutcome out = LoadPackageOutcome(ctx, dir, fileName, type);
  return out.result == Result::Ok && type >= kLoadPreview && type <= kLoadPdfProtected;
}

LoadOutcome LoadPackageOutcome(LoaderContext& ctx, const std::string& dir, const std::string& fileName,
                               uint8_t type) {
  LoadOutcome out;
  ctx.host.UpdateCaption();
  ctx.host.Repaint();
  const std::string path = dir + fileName;
  // File names are native (UTF-8); the messages and the package record hold code page 1250.
  const std::string fileNameCp = util::Utf8ToCp1250(fileName);
  if (!util::FileExists(path)) return Stop(std::move(out), Result::NoFile, "NoFile", {util::Excerpt(fileNameCp)});

  Hourglass hourglass(ctx.host);
  ProgramState& g = Globals();
  g.selArray.clear();
  g.selTables.clear();
  g.selArray.push_back(TSelArray{});
  g.selArray.back().description = fileNameCp;
  bool datasetsOpen = false;
  try {
    g.tempPackageDir = g.packageTempDir;
    // A folder of this process's own holds nothing of an earlier load that this one needs.
    if (g.ownPackageTempDir) EmptyOwnFolder(g.tempPackageDir);
    ctx.database.RestartDatabase();

    // The package is read once, line by line: what comes before the data area is held for
    // the scan, the data area goes into the tables as it is read.
    std::optional<util::LineReader> reader(std::in_place, path);
    std::vector<std::string> head;
    std::string_view line;
    while (reader->next(line)) {
      head.emplace_back(line);
      if (StartsDataArea(line)) break;
    }
    ctx.pool.ResetDatasets();
    const PackageScan scan = ScanPackage(util::Views(head));  // it stops at the data area's line
    // Every table costs a file and an open database while the data area is stored.
    if (scan.blocks.size() > static_cast<size_t>(g.loadSettings.maxTables))
      throw std::runtime_error("balíček definuje " + std::to_string(scan.blocks.size()) +
                               " tabulek, nejvýše se jich smí načíst " + std::to_string(g.loadSettings.maxTables) +
                               " (nastavení MaxTables).");
    g.selArray.back().tableNames = scan.tableList;
    g.selArray.back().master = scan.linkList;

    std::vector<std::string> created;
    for (const StructureBlock& block : scan.blocks)
      if (ctx.pool.AddPackageTable(block.lines, block.name)) created.push_back(util::UpperCaseCp1250(block.name));

    out.links = ParseLinks(scan.linkList);
    std::vector<std::string> linkErrors;
    for (const PackageLink& l : out.links)
      if (const std::string why = ctx.pool.LinkMasterDetail(l.master, l.detail, l.indexFieldNames, l.masterFields);
          !why.empty())
        linkErrors.push_back(LinkErrorLine(l, why));

    if (!scan.hasTemplate) return Stop(std::move(out), Result::NoFr3, "NoFr3", {});
    const std::vector<std::string> unnamed = UnnamedTables(scan.tableList, created);
    if (!unnamed.empty()) return Stop(std::move(out), Result::NoStructure, "NoStructure", {NoStructureText(unnamed)});

    const bool showErrors = g.StartedPrivate || g.ErrorsSwitch;
    if (showErrors) {
      g.LoadErrors.clear();
      ctx.host.ResetErrorsCommands();
    }
    ctx.host.Repaint();
    {
      HeadThenRest lines(head, *reader);
      ctx.pool.LoadDataArea(lines, dir);
    }
    reader.reset();
    head = {};
    g.LoadErrors.insert(g.LoadErrors.begin(), linkErrors.begin(), linkErrors.end());
    if (!g.LoadErrors.empty()) {
      ctx.host.DataErrors(fileName, g.LoadErrors);
      if ((type == kLoadPdf || type == kLoadPdfProtected) && g.pdfTarget.refuseDataErrors) {
        out.result = Result::DataErrors;
        out.error = fileName + ": " + kDataErrorsText;
        resources::CurrentMessagePresenter().ShowBox("Ventor", out.error, resources::MB_ICONERROR | resources::MB_OK);
        return out;
      }
    }

    // The template goes where the package's tables are: the temporary package folder of
    // this computer (also when the program folder is on the network).
    out.templateFile = TemplateFileName(fileName);
    out.templateLines = scan.templateLines.size();
    std::string text;
    for (const std::string& templateLine : scan.templateLines) {
      text += templateLine;
      text += "\r\n";
    }
    util::WriteFileAtomic(g.tempPackageDir + out.templateFile, text, false);
    // A derived template's parent is not in the package: it stays beside the package.
    ctx.fr.LoadFromFile(g.tempPackageDir + out.templateFile, {dir});

    ctx.pool.OpenDatasets(true);
    datasetsOpen = true;
    ctx.pool.HoldReads();  // nothing writes the package's tables while its report is filled

    if (showErrors && !g.LoadErrors.empty()) {
      std::string item = ctx.host.SelectedReportItem();
      if (item.empty()) item = fileNameCp;
      g.LoadErrors.push_back("\r\n" + util::Utf8ToCp1250("Platí pro tiskopis: ") + item);
      ctx.host.MarkErrorsCommands();
      if (util::FileExists(g.resourceDir + "glass.wav")) ctx.host.PlaySoundAsync(g.resourceDir + "glass.wav");
    }

    report::FillOptions fill;
    fill.locale = report::Locale::fromSettings(util::Formats());  // the user's formats, chosen at start-up
    fill.pictureFolder = dir;
    fill.progress = [&host = ctx.host](int pages) { return host.FillProgress(pages); };
    fill.maxPages = g.loadSettings.maxPages;
    fill.documentName = util::ExtractFileName(path);
    if (fill.documentName.size() > 5 && util::SameTextAscii(fill.documentName.substr(fill.documentName.size() - 5), ".brex"))
      fill.documentName.resize(fill.documentName.size() - 5);
    PdfExportSettings& pdf = ctx.fr.frxPDFExport1;
    if (type == kLoadPdf || type == kLoadPdfProtected) {
      const ExportTarget& target = g.pdfTarget;
      pdf.fileName = target.outputDir + target.fileName;
      ctx.fr.ApplySystemPdfSettings();
      // A plain PDF never inherits the passwords of an earlier protected one.
      pdf.ownerPassword = type == kLoadPdfProtected ? target.ownerPassword : std::string();
      pdf.userPassword = type == kLoadPdfProtected ? target.userPassword : std::string();
      pdf.showDialog = false;
      ctx.fr.frxJPEGExport1.resolution = target.imageResolution;
      if (target.format == ExportFormat::Pdf) {
        ctx.fr.PrepareToPdf(ctx.pool, fill, pdf.fileName);
      } else {
        ctx.fr.PrepareReport(ctx.pool, fill);
        if (!ctx.fr.Cancelled()) ctx.fr.ExportPrepared(target.format, pdf.fileName);
      }
    } else if (type == kLoadPreview) {
      ctx.fr.ShowUserPreview(ctx.pool, fill, ctx.preview);
    }

    ctx.pool.OpenDatasets(false);
    out.result = ctx.fr.Cancelled() ? Result::Cancelled : Result::Ok;
  } catch (const std::exception& e) {
    if (datasetsOpen) ctx.pool.OpenDatasets(false);
    out.result = Result::Error;
    // Memory running out is the one fault whose own text says nothing to the user.
    const bool noMemory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr;
    out.error = fileName + ": " + (noMemory ? std::string(kNoMemoryText) : std::string(e.what()));
    resources::CurrentMessagePresenter().ShowBox("Ventor", out.error, resources::MB_ICONERROR | resources::MB_OK);
  }
  return out;
}

}  // namespace ventor::package
