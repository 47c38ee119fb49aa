// A program folder for one test of the window: the shipped message catalogue, the settings of
// this folder only, and the messages recorded instead of shown; and the main window started
// on it with its data modules and dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/About.h"
#include "app/Form_SetVentor.h"
#include "app/hlavni.h"
#include "package/dm_FF.h"
#include "package/dm_FF_database.h"
#include "package/dm_fr.h"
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

// Runs act on the modal window once it is up. The commands run queued, as after a menu
// closes, so the window may come up one event later than the call that asks for it.
inline void WhenModal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, qApp, [act] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      act(modal);
      return;
    }
    WhenModal(act);
  });
}

// Counts the requests to end the program.
class RecordingApplication : public package::Application {
 public:
  void Terminate() override { ++requests; }
  int requests = 0;
};

// The main window on the program folder, with the data modules of a run (its loads preview
// through a preview that only counts) and its dialogs.
class WindowFixture : public HomeFixture {
 protected:
  WindowFixture() { package::SetApplication(&application_); }
  ~WindowFixture() override { package::SetApplication(nullptr); }

  std::unique_ptr<app::TFormVentor> Start(std::vector<std::string> args, int dpi = 96) {
    app::StartContext c;
    c.layout = layout_ ? *layout_ : package::MakeFolderLayout(home_.path(), false, "1ABC2DEF");
    c.arguments = std::move(args);
    c.database = &database_;
    c.pool = &pool_;
    c.fr = &fr_;
    c.preview = &preview_;
    c.screenDpi = dpi;
    auto w = std::make_unique<app::TFormVentor>(c);
    about_ = std::make_unique<app::TFormAbout>();
    settings_ = std::make_unique<app::TFormSetVentor>();
    w->SetDialogs(about_.get(), settings_.get());
    QSignalSpy activated(w.get(), &app::TFormVentor::activatedFirst);
    w->show();
    EXPECT_TRUE(activated.wait(5000));
    return w;
  }
  // Triggers a menu item as a click on it does, and lets its queued handler run.
  static void Trigger(QAction* a) {
    ASSERT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    a->trigger();
    QCoreApplication::processEvents();
  }
  std::string LastBox() const { return messages_.boxes.empty() ? std::string() : messages_.boxes.back().text; }

  RecordingApplication application_;
  std::optional<package::FolderLayout> layout_;
  package::TdmFFdatabase database_;
  package::TdmFR fr_;
  package::TdmFF pool_{database_};
  package::HeadlessPreviewPresenter preview_;
  std::unique_ptr<app::TFormAbout> about_;
  std::unique_ptr<app::TFormSetVentor> settings_;
};

}  // namespace ventor::test
