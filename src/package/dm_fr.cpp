#include "package/dm_fr.h"

#include "package/globals.h"
#include "util/U_Registry.h"

namespace ventor::package {

namespace {

constexpr uint8_t kRead = 0, kWrite = 1;
const std::string kSection = "Program";

}  // namespace

void HeadlessPreviewPresenter::ShowModal(TdmFR& fr) {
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

}  // namespace ventor::package
