// A program folder for one test: the shipped message catalogue, an empty package folder,
// the working folders laid out and created, the data modules and a recording main window.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "package/dm_FF.h"
#include "package/dm_FF_database.h"
#include "package/dm_fr.h"
#include "package/folders.h"
#include "package/globals.h"
#include "package/loader.h"
#include "scripted_presenter.h"
#include "package_text.h"
#include "temp_dir.h"
#include "util/U_Registry.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/formats.h"
#include "util/text_file.h"

// The main window's part of a load, recorded.
class RecordingHost : public ventor::package::LoaderHost {
 public:
  void ResetErrorsCommands() override { ++resets; }
  void MarkErrorsCommands() override { ++marks; }
  std::string SelectedReportItem() const override { return selected; }
  void PlaySoundAsync(const std::string& file) override { sounds.push_back(file); }
  bool FillProgress(int pages) override { return stopAtPage <= 0 || pages < stopAtPage; }
  int stopAtPage = 0;  // the user cancels when the report has this many pages (0: never)
  int resets = 0, marks = 0;
  std::string selected;
  std::vector<std::string> sounds;
};

class HomeTest : public ::testing::Test {
 protected:
  HomeTest() : savedFormats_(ventor::util::Formats()), savedPackageFormats_(ventor::util::PackageFormats()) {
    namespace package = ventor::package;
    package::Globals() = package::ProgramState();
    home_.Write("SOURCEVENTOR/message.src",
                ventor::test::TempDir::Read(std::string(VENTOR_SOURCE_DIR) + "/home/SOURCEVENTOR/message.src"));
    ventor::util::ForceDirectories(home_ / "brex");
    package::LayOutFolders(home_.path());
    EXPECT_EQ(package::CreateWorkFolders(), "");
    ventor::util::Formats() = ventor::util::CzechFormats();
    ventor::util::PackageFormats() = ventor::util::CzechFormats();
    // The settings of this program folder only.
    store_ = std::make_unique<ventor::util::FileRegistryStore>(
        ventor::util::FileRegistryStore::InFolder(home_ / "registry"));
    previousStore_ = ventor::util::SetRegistryStore(store_.get());
    ventor::util::RegProgramKey = "\\Ventor";
    ventor::util::InitSettingsFiles(home_ / "ventor", "1ABC2DEF");
  }
  ~HomeTest() override {
    ventor::package::Globals().selTables.clear();
    ventor::util::Formats() = savedFormats_;
    ventor::util::PackageFormats() = savedPackageFormats_;
    ventor::util::SettingsInFiles = false;
    ventor::util::SetRegistryStore(previousStore_);
  }

  // Writes a package given as UTF-8 text with LF line ends into the package folder as a
  // source program writes it: CR LF, code page 1250, and the embedded template, an .fr3
  // file's lines, in UTF-8. Returns its file name.
  std::string WritePackage(const std::string& name, const std::string& utf8) {
    home_.Write("brex/" + name, ventor::test::PackageBytes(utf8));
    return name;
  }
  // A package of tests/fixtures/packages as UTF-8 text with LF line ends (the inverse of
  // WritePackage).
  static std::string Fixture(const std::string& name) {
    return ventor::test::PackageText(
        ventor::test::TempDir::Read(std::string(VENTOR_SOURCE_DIR) + "/tests/fixtures/packages/" + name));
  }

  ventor::package::LoadOutcome Load(const std::string& name, uint8_t type = ventor::package::kLoadOnly) {
    return ventor::package::LoadPackageOutcome(ctx_, ventor::package::Globals().packageDir, name, type);
  }

  // The message texts shown, UTF-8.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const auto& b : messages_.boxes) out.push_back(b.text);
    return out;
  }

  ventor::test::TempDir home_;
  std::unique_ptr<ventor::util::FileRegistryStore> store_;
  ventor::util::RegistryStore* previousStore_ = nullptr;
  ventor::util::FormatSettings savedFormats_, savedPackageFormats_;
  ventor::test::ScriptedMessages messages_;
  ventor::package::TdmFFdatabase database_;
  ventor::package::TdmFF pool_{database_};
  ventor::package::TdmFR fr_;
  ventor::package::HeadlessPreviewPresenter preview_;
  RecordingHost host_;
  ventor::package::LoaderContext ctx_{database_, pool_, fr_, preview_, host_};
};
