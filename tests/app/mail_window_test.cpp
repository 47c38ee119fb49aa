// The e-mail and web commands of the window: the selected entry of either list is what is sent,
// the author mode and an empty list send nothing, and the web command tells what it finds.
// The tools are stand-in scripts; the search path holds the stand-ins alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>

#include "app/jobs.h"
#include "app/web_links.h"
#include "app_fixture.h"
#include "authoring/U_Web.h"
#include "util/U_Registry.h"

using namespace ventor::app;
namespace authoring = ventor::authoring;
namespace util = ventor::util;
using ventor::test::TempDir;

namespace {

class MailWindow : public ventor::test::WindowFixture {
 protected:
  MailWindow() {
    savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    util::ForceDirectories(home_ / "bin");
    ::setenv("PATH", (home_ / "bin").c_str(), 1);
    ::mkdir((home_ / "run").c_str(), 0700);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    savedRuntime_ = runtime ? runtime : "";
    ::setenv("XDG_RUNTIME_DIR", (home_ / "run").c_str(), 1);
    Jobs() = JobState();
  }
  ~MailWindow() override {
    ::setenv("PATH", savedPath_.c_str(), 1);
    if (savedRuntime_.empty())
      ::unsetenv("XDG_RUNTIME_DIR");
    else
      ::setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
  }

  void Package(const std::string& file) {
    home_.Write(file, TempDir::Read(std::string(VENTOR_SOURCE_DIR) + "/tests/fixtures/packages/worked_example.brex"));
  }
  // dAvov as a Linux program that writes its one parameter down.
  std::string InstallTool() {
    util::RegKeyWriteString(util::HKEY_CURRENT_USER, "Software\\DUNO\\davov", "InstallPath", home_ / "davov");
    const std::string tool = home_.Write(
        "davov/davov", "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && /bin/mv \"$0.tmp\" \"$0.parameter\"\n");
    ::chmod(tool.c_str(), 0755);
    return tool + ".parameter";
  }
  static std::string Recorded(const std::string& file) {
    if (!QTest::qWaitFor([&] { return util::FileExists(file); }, 10000)) return "(nothing recorded)";
    return TempDir::Read(file);
  }

  std::string savedPath_, savedRuntime_;
};

TEST_F(MailWindow, TheSelectedPackageGoesToTheTool) {
  Package("brex/faktura 2024.brex");
  Package("brex/odberatele.brex");
  const std::string parameter = InstallTool();
  auto w = Start({});
  Trigger(w->mmOpen);
  ASSERT_EQ(w->ZListBoxOpen->count(), 2);
  w->ZListBoxOpen->setCurrentRow(w->listedPackages()[0].fileName == "odberatele.brex" ? 1 : 0);
  Trigger(w->mailBREX);
  EXPECT_EQ(Recorded(parameter), util::IncludeTrailingSlash(home_ / "brex") + "faktura?2024.brex");
  EXPECT_TRUE(messages_.boxes.empty()) << LastBox();

  // The button makes a PDF in the mail folder and hands it over.
  std::filesystem::remove(parameter);
  QTest::mouseClick(w->sbMail, Qt::LeftButton);
  EXPECT_EQ(Recorded(parameter), home_ / "brex_tmp/mail/faktura?2024.pdf");
  EXPECT_TRUE(util::FileExists(home_ / "brex_tmp/mail/faktura 2024.pdf"));
}

TEST_F(MailWindow, AJobIsSentFromTheFolderItWasAnnouncedIn) {
  Package("incoming/a.brex");
  const std::string parameter = InstallTool();
  auto w = Start({});
  Jobs().ExternalFiles.push_back({"a.brex", home_ / "incoming/", "", {false, false, false, true}});
  Jobs().LastAnnounced = "a.brex";
  QTest::mouseClick(w->sbAktuane, Qt::LeftButton);
  ASSERT_EQ(w->ZListBoxOpen->currentRow(), 0);
  Trigger(w->mailBREX);
  EXPECT_EQ(Recorded(parameter), home_ / "incoming/a.brex");
}

TEST_F(MailWindow, NothingIsSentInTheAuthorModeOrFromAnEmptyList) {
  Package("brex/a.brex");
  auto w = Start({"/MOJE"});
  Trigger(w->mailPDF);
  Trigger(w->mailBREX);
  EXPECT_TRUE(messages_.boxes.empty()) << LastBox();
  Trigger(w->mmShow);
  QTest::mouseClick(w->sbMail, Qt::LeftButton);  // the list shows nothing yet
  QCoreApplication::processEvents();
  EXPECT_TRUE(messages_.boxes.empty()) << LastBox();
}

TEST_F(MailWindow, AMissingToolIsNamedWithTheMakersAddress) {
  Package("brex/a.brex");
  auto w = Start({});
  Trigger(w->mmOpen);
  QTest::mouseClick(w->sbMail, Qt::LeftButton);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].caption, authoring::kMailToolMissingCaption);
  EXPECT_EQ(messages_.boxes[0].text, authoring::MailToolMissingText(kDefaultHomePage));
  EXPECT_FALSE(util::DirectoryExists(home_ / "brex_tmp/mail"));
}

TEST_F(MailWindow, TheWebCommandNamesAMissingTool) {
  auto w = Start({});
  Trigger(w->mmUpgradeWeb);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].caption, authoring::kWebToolMissingCaption);
  EXPECT_EQ(messages_.boxes[0].text, authoring::kWebToolMissingText);

  // A tool that starts but never shows its window.
  util::RegKeyWriteString(util::HKEY_CURRENT_USER, "Software\\DUNO\\vIru", "InstallPath", home_ / "vIru");
  const std::string tool = home_.Write("vIru/vIru", "#!/bin/sh\n: > \"$0.started\"\n");
  ::chmod(tool.c_str(), 0755);
  Trigger(w->mmUpgradeWeb);
  EXPECT_EQ(messages_.boxes.size(), 2u);
  EXPECT_TRUE(QTest::qWaitFor([&] { return util::FileExists(tool + ".started"); }, 10000));
  EXPECT_TRUE(util::DirectoryExists(home_ / "stahovani")) << "the download folder beside the program";
}

}  // namespace
