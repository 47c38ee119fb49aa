#include "package/dm_fr.h"

#include <stdexcept>

#include "package/globals.h"
#include "package/pdf_password.h"
#include "report/fr3/fr3.h"
#include "report/output/export.h"
#include "report/output/render.h"
#include "util/U_Registry.h"
#include "util/text_file.h"

namespace ventor::package {

namespace {

constexpr uint8_t kRead = 0, kWrite = 1;
const std::string kSection = "Program";

}  // namespace

void HeadlessPreviewPresenter::ShowModal(TdmFR& fr) {
  fr.FillPreview();
  ++requests_;
  lastPlace_ = fr.MainReportPreview();
}

void ReadPreviewChoices() {
  ProgramState& g = Globals();
  g.PreviewThumbnails =
      util::SettingSectionString(kSection, "cbThumbnails", g.PreviewThumbnails ? "1" : "0", kRead) == "1";
  g.PreviewMaximized = util::SettingSectionString(kSection, "cbMaximized", g.PreviewMaximized ? "1" : "0", kRead) == "1";
  g.PagesChoice = util::SettingInteger(kSection, "rgPages", g.PagesChoice, kRead);
}

void TdmFR::ApplyPreviewSettings() {
  const ProgramState& g = Globals();
  PreviewOptions& o = MainReport.previewOptions;
  o.thumbnailVisible = g.PreviewThumbnails;
  o.maximized = g.PreviewMaximized;
  switch (g.PagesChoice) {
    case 0: o.zoomMode = ZoomMode::ManyPages; break;
    case 1: o.zoomMode = ZoomMode::PageWidth; break;
    case 2: o.zoomMode = ZoomMode::WholePage; break;
    default: break;
  }
}

void TdmFR::ApplySystemPdfSettings() {
  frxPDFExport1.compressed = false;
  frxPDFExport1.embeddedFonts = false;
  frxPDFExport1.background = false;
  frxPDFExport1.printOptimized = true;
  frxPDFExport1.openAfterExport = false;
}

void TdmFR::ReadPreviewPlace() {
  keptProsel_ = util::SettingInteger(kSection, "PreviewProsel", 0, kRead);
  kept_.left = util::SettingInteger(kSection, "PreviewLeft", -1, kRead);
  kept_.top = util::SettingInteger(kSection, "PreviewTop", -1, kRead);
  kept_.width = util::SettingInteger(kSection, "PreviewWidth", -1, kRead);
  kept_.height = util::SettingInteger(kSection, "PreviewHeight", -1, kRead);
}

void TdmFR::WritePreviewPlace() {
  if (MainReport.previewOptions.maximized) return;
  const PreviewPlace& p = remembered_ ? *remembered_ : kept_;
  util::SettingInteger(kSection, "PreviewProsel", 1, kWrite);
  util::SettingInteger(kSection, "PreviewLeft", p.left, kWrite);
  util::SettingInteger(kSection, "PreviewTop", p.top, kWrite);
  util::SettingInteger(kSection, "PreviewWidth", p.width, kWrite);
  util::SettingInteger(kSection, "PreviewHeight", p.height, kWrite);
}

void TdmFR::MainReportClosePreview(const PreviewPlace& place) {
  if (Globals().StartedPrivate) return;
  remembered_ = place;
}

std::optional<PreviewPlace> TdmFR::MainReportPreview() const {
  if (Globals().StartedPrivate || MainReport.previewOptions.maximized) return std::nullopt;
  if (remembered_) return remembered_;
  if (keptProsel_ == 1 && kept_.width > 0 && kept_.height > 0) return kept_;
  return std::nullopt;
}

bool TdmFR::LoadFromFile(const std::string& path, const std::vector<std::string>& folders) {
  if (!util::FileExists(path)) return false;
  report::ReadOptions options;
  options.folders = folders;
  template_ = report::readTemplateFile(path, nullptr, options);
  return true;
}

// The PDF filter's settings where our PDF output has them. Of the system PDF settings,
// Background and PrintOptimized need nothing (pages carry no background picture, pictures
// keep their full resolution), and EmbeddedFonts and Compressed are not followed: the fonts
// are our stand-ins for the Windows fonts, so a reader without them would lose Czech letters,
// and uncompressed PDFs are four times larger for the e-mails and archives they go to.
void TdmFR::PrepareReport(report::DataSetProvider& data, const report::FillOptions& options) {
  prepared_ = std::make_unique<report::PreparedReport>();
  cancelled_ = false;
  const report::FillResult r = report::fillReport(template_, data, options, *prepared_);
  warnings_ = r.warnings;
  cancelled_ = r.cancelled;
}

void TdmFR::PrepareToPdf(report::DataSetProvider& data, const report::FillOptions& options, const std::string& path) {
  prepared_.reset();
  cancelled_ = false;
  report::PdfWriter pdf(path, PdfOptions());
  const report::FillResult r = report::fillReport(template_, data, options, pdf);
  warnings_ = r.warnings;
  cancelled_ = r.cancelled;
}

void TdmFR::ShowPreview(report::DataSetProvider& data, const report::FillOptions& options,
                        PreviewPresenter& presenter) {
  ApplyPreviewSettings();
  ReadPreviewPlace();
  prepared_ = std::make_unique<report::PreparedReport>();
  warnings_.clear();
  cancelled_ = false;
  previewFill_ = PendingFill{&data, options};
  struct Done {
    std::optional<PendingFill>& fill;
    ~Done() { fill.reset(); }
  } done{previewFill_};
  presenter.ShowModal(*this);
  WritePreviewPlace();
}

void TdmFR::ShowUserPreview(report::DataSetProvider& data, const report::FillOptions& options,
                            PreviewPresenter& presenter) {
  frxPDFExport1.showDialog = true;
  ApplySystemPdfSettings();
  frxPDFExport1.ownerPassword.clear();
  frxPDFExport1.userPassword.clear();
  ShowPreview(data, options, presenter);
}

report::FillResult TdmFR::FillPreview(const std::function<bool(int)>& progress, report::PageSink* observer) {
  if (!previewFill_ || !prepared_) return {};
  report::FillOptions options = previewFill_->options;
  if (progress) {
    options.progress = [own = std::move(options.progress), &progress](int pages) {
      return (!own || own(pages)) && progress(pages);
    };
  }
  report::TeeSink both({prepared_.get(), observer});
  report::PageSink& sink = observer ? static_cast<report::PageSink&>(both) : *prepared_;
  report::FillResult result = report::fillReport(template_, *previewFill_->data, options, sink);
  warnings_ = result.warnings;
  cancelled_ = result.cancelled;
  return result;
}

void TdmFR::ApplyPageSetup(const PageSetup& setup) {
  for (report::ReportPage& page : template_.pages) {
    page.paperWidth = setup.widthMm;
    page.paperHeight = setup.heightMm;
    page.paperSize = setup.paperSize;
    page.orientation = setup.orientation;
    page.leftMargin = setup.leftMm;
    page.rightMargin = setup.rightMm;
    page.topMargin = setup.topMm;
    page.bottomMargin = setup.bottomMm;
  }
  if (previewFill_) prepared_ = std::make_unique<report::PreparedReport>();
}

TdmFR::PageSetup TdmFR::CurrentPageSetup() const {
  PageSetup s;
  if (template_.pages.empty()) return s;
  const report::ReportPage& p = template_.pages.front();
  s.widthMm = p.paperWidth;
  s.heightMm = p.paperHeight;
  s.paperSize = p.paperSize;
  s.orientation = p.orientation;
  s.leftMm = p.leftMargin;
  s.rightMm = p.rightMargin;
  s.topMm = p.topMargin;
  s.bottomMm = p.bottomMargin;
  return s;
}

report::PdfOptions TdmFR::PdfOptions() const {
  const PdfExportSettings& s = frxPDFExport1;
  report::PdfOptions o;
  o.author = s.author;
  o.subject = s.subject;
  o.creator = s.creator;
  o.outline = s.outline;
  o.allowPrint = s.allowPrint;
  o.allowModify = s.allowModify;
  o.allowCopy = s.allowCopy;
  o.allowAnnotate = s.allowAnnotate;
  o.ownerPassword = PreparePdfPassword(s.ownerPassword);
  o.userPassword = PreparePdfPassword(s.userPassword);
  o.maxBytes = Globals().loadSettings.maxOutputBytes();
  return o;
}

void TdmFR::ExportPrepared(ExportFormat format, const std::string& path) {
  if (!prepared_) throw std::runtime_error("Sestava není připravena.");
  const report::PreparedReport& r = *prepared_;
  const uint64_t maxBytes = Globals().loadSettings.maxOutputBytes();
  switch (format) {
    case ExportFormat::Pdf: report::exportPdf(r, path, PdfOptions()); break;
    case ExportFormat::Text: {
      report::TextExportOptions o;
      o.maxBytes = maxBytes;
      report::exportText(r, path, o);
      break;
    }
    case ExportFormat::Csv: {
      report::CsvExportOptions o;
      o.separator = frxCSVExport1.separator.empty() ? ';' : frxCSVExport1.separator[0];
      o.maxBytes = maxBytes;
      report::exportCsv(r, path, o);
      break;
    }
    case ExportFormat::Html: {
      report::HtmlExportOptions o;
      o.maxBytes = maxBytes;
      report::exportHtml(r, path, o);
      break;
    }
    case ExportFormat::Jpeg:
    case ExportFormat::Png: {
      report::ImageExportOptions o;
      o.dpi = frxJPEGExport1.resolution;
      o.maxBytes = maxBytes;
      report::exportImages(r, path, o);
      break;
    }
  }
}

}  // namespace ventor::package
