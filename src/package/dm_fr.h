// The report data module: the one report object of the program, its designer and export
// filters with their fixed settings, the preview settings and the preview window's place.
//
// The report object is our engine's: a template read from an .fr3 file, filled over the
// dataset pool into prepared pages, which the preview shows and the filters export. The
// preview window itself is a PreviewPresenter, installed by the program (a window) or by a
// test (a recorder); the module decides where it opens and what it shows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "package/globals.h"
#include "report/data/dataset.h"
#include "report/fill/fill.h"
#include "report/model/template.h"
#include "report/output/pdf.h"
#include "report/pages/prepared.h"

namespace ventor::package {

class TdmFR;

// The preview's zoom modes: one page at 100 %, the whole page, the page's width, many pages.
enum class ZoomMode { Default, WholePage, PageWidth, ManyPages };

// The preview's buttons.
enum PreviewButton : unsigned {
  pbPrint = 1u << 0,
  pbLoad = 1u << 1,
  pbSave = 1u << 2,
  pbExport = 1u << 3,
  pbZoom = 1u << 4,
  pbFind = 1u << 5,
  pbOutline = 1u << 6,
  pbPageSetup = 1u << 7,
  pbTools = 1u << 8,
  pbEdit = 1u << 9,
  pbNavigator = 1u << 10,
  pbExportQuick = 1u << 11,
};

struct PreviewOptions {
  unsigned buttons = pbPrint | pbExport | pbZoom | pbFind | pbOutline | pbPageSetup | pbTools | pbNavigator |
                     pbExportQuick;
  double zoom = 1;
  ZoomMode zoomMode = ZoomMode::WholePage;
  bool thumbnailVisible = false;
  bool maximized = false;
};

struct ReportPrintOptions {
  std::string printer = "Default";
  int printOnSheet = 0;
};

// The place of the preview window on the screen, in pixels.
struct PreviewPlace {
  int left = -1, top = -1, width = -1, height = -1;
  bool operator==(const PreviewPlace&) const = default;
};

// Settings every export filter has.
struct ExportCommon {
  bool useFileCache = true;
  bool showProgress = true;
  bool overwritePrompt = false;
  bool showDialog = true;  // a dialog before an export the user starts in the preview
};

struct PdfExportSettings : ExportCommon {
  bool outline = false;
  bool htmlTags = true;
  std::string author = "FastReport";
  std::string subject = "FastReport PDF export";
  std::string creator = "FastReport";
  bool allowPrint = true, allowModify = true, allowCopy = true, allowAnnotate = true;
  bool hideToolbar = false, hideMenubar = false, hideWindowUI = false, fitWindow = false, centerWindow = false,
       printScaling = false;
  // The system PDF settings (ApplySystemPdfSettings) set these before every PDF.
  bool compressed = true;
  bool embeddedFonts = false;
  bool background = false;
  bool printOptimized = false;
  bool openAfterExport = false;
  // The file of the next export and its passwords (secrets, never logged).
  std::string fileName;
  std::string ownerPassword, userPassword;
};

struct TextExportSettings : ExportCommon {
  bool frames = false;
  bool emptyLines = false;
  bool oemCodePage = false;
};

struct CsvExportSettings : ExportCommon {
  std::string separator = ";";
  bool oemCodePage = false;
};

struct HtmlExportSettings : ExportCommon {
  bool fixedWidth = true;
  bool background = false;
  bool centered = false;
  bool emptyLines = true;
};

// The image export (JPEG, and PNG the same way): one file per page.
struct JpegExportSettings : ExportCommon {
  int resolution = 96;  // dpi
};

struct DesignerSettings {
  std::string scriptLanguage = "PascalScript";
  std::string fontName = "Arial";
  int fontHeightPx = 13;
  double marginMm = 10;
  int paperSize = 9;  // A4
  bool portrait = true;
  std::string templateExtension = "fr3";
  bool restrictions = false;
  bool rightToLeft = false;
  bool memoParentFont = false;
};

// The preview window. ShowModal returns when the user has closed it; a window asks the module
// for its place when it opens (MainReportPreview) and tells it where it was when it closes
// (MainReportClosePreview). The report is prepared while the preview is shown: the presenter
// runs TdmFR::FillPreview, so that a window can show the first pages before the last ones are
// laid out.
class PreviewPresenter {
 public:
  virtual ~PreviewPresenter() = default;
  virtual void ShowModal(TdmFR& fr) = 0;
};

// A preview without a screen: it prepares the report, notes that a preview was asked for, and
// closes at once.
class HeadlessPreviewPresenter : public PreviewPresenter {
 public:
  void ShowModal(TdmFR& fr) override;
  int requests() const { return requests_; }
  // The place the last preview would have opened at; nothing when the window chooses.
  const std::optional<PreviewPlace>& lastPlace() const { return lastPlace_; }

 private:
  int requests_ = 0;
  std::optional<PreviewPlace> lastPlace_;
};

class TdmFR {
 public:
  // The report object's fixed settings.
  struct MainReportSettings {
    std::string version = "4.7.71";
    std::string scriptLanguage = "PascalScript";
    std::vector<std::string> script = {"begin", "", "end."};
    PreviewOptions previewOptions;
    ReportPrintOptions printOptions;
    std::string iniFile = "\\Software\\Fast Reports";
    bool dotMatrixReport = false;
  };

  MainReportSettings MainReport;

  // The report object's template: the one loaded last.
  const report::Template& Template() const { return template_; }
  // Loads the template file into the report object. A missing file is no error: the report
  // keeps its template and the result is false. A file that is no template throws
  // report::TemplateError. The parent of a derived template is looked up beside the file,
  // then in `folders`.
  bool LoadFromFile(const std::string& path, const std::vector<std::string>& folders = {});
  // The template to fill from now on, as a designer holds it (not yet saved, maybe).
  void SetTemplate(report::Template t) { template_ = std::move(t); }
  // The report prepared last; nothing before the first preparation.
  report::PreparedReport* Prepared() const { return prepared_.get(); }
  // What the last preparation says the user should know (unsupported objects, scripts not
  // run), Czech.
  const std::vector<std::string>& FillWarnings() const { return warnings_; }
  // The last preparation was stopped by its progress callback: it left no report and no file.
  bool Cancelled() const { return cancelled_; }

  // Prepares the report over the datasets, clearing the last one.
  void PrepareReport(report::DataSetProvider& data, const report::FillOptions& options);
  // Prepares the report and writes it into a PDF with the PDF filter's settings in one pass:
  // each page goes to the file as soon as it is laid out, and none is kept (nothing shows
  // the pages of a conversion), so a long report costs no more memory than its PDF writer.
  // The file appears only when complete; a cancelled preparation leaves none.
  void PrepareToPdf(report::DataSetProvider& data, const report::FillOptions& options, const std::string& path);
  // The preview: ApplyPreviewSettings, ReadPreviewPlace, show the report modally while the
  // presenter prepares it (FillPreview), WritePreviewPlace.
  void ShowPreview(report::DataSetProvider& data, const report::FillOptions& options, PreviewPresenter& presenter);
  // The preview a user asked for: an export started in it asks for its file and never takes
  // the passwords of a conversion before it; then ShowPreview.
  void ShowUserPreview(report::DataSetProvider& data, const report::FillOptions& options, PreviewPresenter& presenter);
  // While a preview is shown (inside the presenter's ShowModal): fills the report being
  // previewed into Prepared(), which holds it, empty, from the moment the preview opens; its
  // pages can be read while the fill goes on. progress is called as FillOptions::progress is
  // (false stops the fill); observer, when given, sees every page as it comes. It may run on a
  // thread of the presenter's, which then touches neither the datasets nor this module until
  // it returns. Outside a preview it does nothing.
  report::FillResult FillPreview(const std::function<bool(int pages)>& progress = {},
                                 report::PageSink* observer = nullptr);
  // While a preview is shown and no fill runs: the report's pages take the paper of setup (the
  // preview's page setup), and Prepared() becomes a new, empty report for FillPreview to fill
  // again. The template keeps the change until the next one is loaded.
  struct PageSetup {
    double widthMm = 210, heightMm = 297;  // in the orientation's direction
    int paperSize = 9;                     // Windows DMPAPER_* code, 256 = custom
    report::Orientation orientation = report::Orientation::Portrait;
    double leftMm = 10, rightMm = 10, topMm = 10, bottomMm = 10;
  };
  void ApplyPageSetup(const PageSetup& setup);
  // The paper of the template's first page (A4 portrait when it has none).
  PageSetup CurrentPageSetup() const;

  // Exports the prepared report through the filter of the format, with that filter's
  // settings; the file appears under its name only when complete. Throws on failure.
  void ExportPrepared(ExportFormat format, const std::string& path);
  // The PDF filter's settings as options of our PDF output (see dm_fr.cpp), the passwords
  // prepared for AES-256 (pdf_password.h). Throws PdfPasswordError.
  report::PdfOptions PdfOptions() const;
  DesignerSettings frxDesigner1;
  PdfExportSettings frxPDFExport1;
  TextExportSettings frxSimpleTextExport1;
  CsvExportSettings frxCSVExport1;
  HtmlExportSettings frxHTMLExport1;
  JpegExportSettings frxJPEGExport1;

  // Sets ThumbnailVisible, Maximized and the zoom mode from the preview choices of the
  // program (Globals()), in this order.
  void ApplyPreviewSettings();
  // The system PDF settings: no compression, no embedded fonts, no background, optimised for
  // printing, not opened afterwards.
  void ApplySystemPdfSettings();

  // Reads "PreviewProsel" (default 0), "PreviewLeft", "PreviewTop", "PreviewWidth" and
  // "PreviewHeight" (default -1 each) of the section "Program" and keeps them.
  void ReadPreviewPlace();
  // Unless the preview is maximised: writes "PreviewProsel" = 1 and the place back, the place
  // the last preview was closed at when there is one, else the kept values unchanged.
  void WritePreviewPlace();
  // The preview window closed at that place: remembered for the run, unless the program was
  // started in the author mode.
  void MainReportClosePreview(const PreviewPlace& place);
  // Where the opening preview window goes: the place remembered in this run, else the one
  // stored by an earlier run; nothing (the window chooses) in the author mode, when the
  // preview is maximised, or when no place is known.
  std::optional<PreviewPlace> MainReportPreview() const;

  int keptProsel() const { return keptProsel_; }
  const PreviewPlace& keptPlace() const { return kept_; }

 private:
  report::Template template_;
  std::unique_ptr<report::PreparedReport> prepared_;
  // The data and options of the preview being shown.
  struct PendingFill {
    report::DataSetProvider* data;
    report::FillOptions options;
  };
  std::optional<PendingFill> previewFill_;
  std::vector<std::string> warnings_;
  bool cancelled_ = false;
  int keptProsel_ = 0;
  PreviewPlace kept_;
  std::optional<PreviewPlace> remembered_;
};

// Reads the preview choices of the preview-settings dialog from the settings ("cbThumbnails",
// "cbMaximized" as "1" or "0", "rgPages" an item index) into the program's values (Globals()).
void ReadPreviewChoices();

}  // namespace ventor::package
