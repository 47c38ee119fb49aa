// A program folder for one test of the window: the shipped message catalogue, the settings of
// this folder only, and the messages recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>

#include "package/folders.h"
#include "package/globals.h"
#include "scripted_presenter.h"
#include "temp_dir.h"
#include "util/U_Registry.h"
#include "util/U_String.h"
#include "util/text_file.h"

namespace ventor::test {

// The one application of the test program, on the offscreen platform.
inline QApplication& Application() {
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

class HomeFixture : public ::testing::Test {
 protected:
  HomeFixture() {
    Application();
    package::Globals() = package::ProgramState();
    package::SetApplication(nullptr);
    home_.Write("SOURCEVENTOR/message.src",
                TempDir::Read(std::string(VENTOR_SOURCE_DIR) + "/home/SOURCEVENTOR/message.src"));
    util::ForceDirectories(home_ / "brex");
    store_ = std::make_unique<util::FileRegistryStore>(util::FileRegistryStore::InFolder(home_ / "registry"));
    previousStore_ = util::SetRegistryStore(store_.get());
    util::RegRoot = util::HKEY_CURRENT_USER;
    util::RegSection.clear();
  }
  ~HomeFixture() override {
    util::SettingsInFiles = false;
    util::SetRegistryStore(previousStore_);
  }

  // The settings file of the section Program, once the window made it.
  std::string ProgramSettingsFile() const { return util::SettingsDir + util::SettingsFilePrefix + "Program"; }
  std::string Setting(const std::string& name, const std::string& file) const {
    return util::ReadKeyValue(name, file);
  }

  TempDir home_;
  std::unique_ptr<util::FileRegistryStore> store_;
  util::RegistryStore* previousStore_ = nullptr;
  ScriptedMessages messages_;
};

}  // namespace ventor::test
