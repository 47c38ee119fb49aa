#include "package/dm_fr.h"

#include <gtest/gtest.h>

#include <memory>

#include "package/globals.h"
#include "temp_dir.h"
#include "util/U_Registry.h"

using namespace ventor::package;
namespace util = ventor::util;

namespace {

// Settings in the settings files of a fresh program folder.
class PreviewSettings : public ::testing::Test {
 protected:
  PreviewSettings() {
    Globals() = ProgramState();
    store_ = std::make_unique<util::FileRegistryStore>(util::FileRegistryStore::InFolder(dir_ / "registry"));
    previous_ = util::SetRegistryStore(store_.get());
    util::RegProgramKey = "\\Ventor";
    util::InitSettingsFiles(dir_ / "ventor", "1ABC2DEF");
  }
  ~PreviewSettings() override {
    util::SettingsInFiles = false;
    util::SetRegistryStore(previous_);
  }
  static int Get(const std::string& name) { return util::SettingInteger("Program", name, -99, 0); }

  ventor::test::TempDir dir_;
  std::unique_ptr<util::FileRegistryStore> store_;
  util::RegistryStore* previous_ = nullptr;
};

}  // namespace

TEST(TdmFR, FixedSettings) {
  TdmFR fr;
  EXPECT_EQ(fr.MainReport.version, "4.7.71");
  EXPECT_EQ(fr.MainReport.script, (std::vector<std::string>{"begin", "", "end."}));
  EXPECT_EQ(fr.MainReport.previewOptions.zoomMode, ZoomMode::WholePage);
  EXPECT_EQ(fr.MainReport.previewOptions.buttons & pbExportQuick, pbExportQuick);
  EXPECT_EQ(fr.MainReport.previewOptions.buttons & (pbLoad | pbSave | pbEdit), 0u);
  EXPECT_EQ(fr.frxCSVExport1.separator, ";");
  EXPECT_FALSE(fr.frxPDFExport1.overwritePrompt);
  fr.ApplySystemPdfSettings();
  EXPECT_FALSE(fr.frxPDFExport1.compressed);
  EXPECT_TRUE(fr.frxPDFExport1.printOptimized);
  EXPECT_FALSE(fr.frxPDFExport1.openAfterExport);
}

TEST(TdmFR, PageChoiceGivesTheZoomMode) {
  Globals() = ProgramState();
  TdmFR fr;
  const std::pair<int, ZoomMode> cases[] = {{0, ZoomMode::ManyPages}, {1, ZoomMode::PageWidth}, {2, ZoomMode::WholePage}};
  for (auto [choice, mode] : cases) {
    Globals().PagesChoice = choice;
    Globals().PreviewThumbnails = choice == 0;
    fr.ApplyPreviewSettings();
    EXPECT_EQ(fr.MainReport.previewOptions.zoomMode, mode);
    EXPECT_EQ(fr.MainReport.previewOptions.thumbnailVisible, choice == 0);
  }
}

TEST_F(PreviewSettings, ChoicesAreReadFromTheDialogsSettings) {
  ReadPreviewChoices();
  EXPECT_FALSE(Globals().PreviewMaximized);
  EXPECT_EQ(Globals().PagesChoice, 1);
  util::SettingSectionString("Program", "cbMaximized", "1", 1);
  util::SettingSectionString("Program", "cbThumbnails", "1", 1);
  util::SettingInteger("Program", "rgPages", 0, 1);
  ReadPreviewChoices();
  EXPECT_TRUE(Globals().PreviewMaximized);
  EXPECT_TRUE(Globals().PreviewThumbnails);
  EXPECT_EQ(Globals().PagesChoice, 0);
}

TEST_F(PreviewSettings, ThePlaceOfAClosedPreviewIsUsedAgainAndStored) {
  TdmFR fr;
  HeadlessPreviewPresenter preview;
  fr.ReadPreviewPlace();
  EXPECT_EQ(fr.keptProsel(), 0);
  EXPECT_EQ(fr.keptPlace(), PreviewPlace{});
  preview.ShowModal(fr);
  EXPECT_FALSE(preview.lastPlace());  // the first preview: the window chooses
  fr.MainReportClosePreview({10, 20, 800, 600});
  fr.WritePreviewPlace();
  EXPECT_EQ(Get("PreviewProsel"), 1);
  EXPECT_EQ(Get("PreviewWidth"), 800);

  preview.ShowModal(fr);
  EXPECT_EQ(preview.lastPlace(), (PreviewPlace{10, 20, 800, 600}));
  EXPECT_EQ(preview.requests(), 2);

  // A later run opens at the stored place.
  TdmFR next;
  next.ReadPreviewPlace();
  EXPECT_EQ(next.MainReportPreview(), (PreviewPlace{10, 20, 800, 600}));
}

TEST_F(PreviewSettings, MaximisedPreviewsNeitherApplyNorStoreAPlace) {
  TdmFR fr;
  Globals().PreviewMaximized = true;
  fr.ApplyPreviewSettings();
  fr.MainReportClosePreview({1, 2, 3, 4});
  EXPECT_FALSE(fr.MainReportPreview());
  fr.WritePreviewPlace();
  EXPECT_EQ(Get("PreviewProsel"), -99);
}

TEST_F(PreviewSettings, TheAuthorSwitchRemembersNoPlace) {
  TdmFR fr;
  Globals().StartedPrivate = true;
  fr.ReadPreviewPlace();
  fr.MainReportClosePreview({1, 2, 300, 400});
  EXPECT_FALSE(fr.MainReportPreview());
  fr.WritePreviewPlace();  // the values read are written back unchanged
  EXPECT_EQ(Get("PreviewProsel"), 1);
  EXPECT_EQ(Get("PreviewLeft"), -1);
}
