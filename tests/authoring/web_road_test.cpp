// The web tool on this desk: a Linux program found in its install folder, started, and handed
// the request over our tools' local socket (a stand-in listener, stand_in_viru); the decision
// between a Linux and a Windows program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "authoring/U_Web.h"
#include "package/home_fixture.h"
#include "platform/single_instance.h"
#include "platform/tool_channel.h"
#include "web_values.h"

using namespace ventor;
using authoring::ToolProgram;
using authoring::WebToolOutcome;

namespace {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (saved_)
      ::setenv(name_, saved_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

class WebRoadTest : public HomeTest {
 protected:
  WebRoadTest()
      : runtime_(home_ / "run"),
        runtimeEnv_("XDG_RUNTIME_DIR", home_ / "run"),
        record_("STAND_IN_VIRU_RECORD", home_ / "request.bin"),
        values_(test::SampleWebToolValues(home_ / "stahovani")) {
    ::mkdir(runtime_.c_str(), 0700);
    util::ForceDirectories(home_ / "vIru");
    util::RegKeyWriteString(util::HKEY_CURRENT_USER, "Software\\DUNO\\vIru", "InstallPath", home_ / "vIru");
  }
  ~WebRoadTest() override {
    if (listener_.state() != QProcess::NotRunning) {
      listener_.kill();
      listener_.waitForFinished(2000);
    }
  }
  authoring::ToolSetup Setup() const { return {"", "", platform::PrivateRuntimeDir().value_or("")}; }
  QString SocketPath() const {
    return QString::fromStdString(platform::ToolSocketPath(runtime_, authoring::kWebToolWindowClass));
  }

  std::string runtime_;
  ScopedEnv runtimeEnv_, record_;
  authoring::WebToolValues values_;
  QProcess listener_;
};

TEST_F(WebRoadTest, ALinuxToolIsStartedAndGetsTheRequestOnItsSocket) {
  ASSERT_EQ(platform::PrivateRuntimeDir(), runtime_ + "/");
  ASSERT_EQ(::symlink(STAND_IN_VIRU, (home_ / "vIru/vIru").c_str()), 0);
  // A tool that takes longer than the first wait to listen.
  ScopedEnv delay("STAND_IN_VIRU_DELAY_MS", "900");
  authoring::SystemWebToolDesk desk(Setup());
  EXPECT_EQ(authoring::RunWebTool(values_, desk), WebToolOutcome::Delivered);
  EXPECT_TRUE(messages_.boxes.empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return util::FileExists(home_ / "request.bin"); }, 10000));
  const std::string expected = authoring::RecordBytes(authoring::MakeWebToolRecord(values_, 0));
  EXPECT_EQ(test::TempDir::Read(home_ / "request.bin"), "copydata 0 654\n" + expected);
  EXPECT_TRUE(util::DirectoryExists(home_ / "stahovani"));
}

TEST_F(WebRoadTest, ARunningToolIsBusy) {
  ASSERT_EQ(::symlink(STAND_IN_VIRU, (home_ / "vIru/vIru").c_str()), 0);
  listener_.start(QString::fromLatin1(STAND_IN_VIRU), {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return platform::ToolListening(SocketPath()); }, 10000));
  authoring::SystemWebToolDesk desk(Setup());
  EXPECT_EQ(authoring::RunWebTool(values_, desk), WebToolOutcome::Busy);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].caption, authoring::kWebToolBusyCaption);

  // The socket takes a request, answers it, and the tool comes to the front on 'F'.
  EXPECT_TRUE(platform::AskToComeToFront(SocketPath(), 5000));
  EXPECT_TRUE(platform::SendToolCopyData(SocketPath(), 7, QByteArray("abc")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return util::FileExists(home_ / "request.bin"); }, 10000));
  EXPECT_EQ(test::TempDir::Read(home_ / "request.bin"), "front\ncopydata 7 3\nabc");
}

TEST_F(WebRoadTest, CloseWindowByClassEndsTheToolAndIsQuietWithoutOne) {
  platform::CloseWindowByClass(authoring::kWebToolWindowClass);  // no tool yet: nothing happens
  listener_.start(QString::fromLatin1(STAND_IN_VIRU), {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return platform::ToolListening(SocketPath()); }, 10000));
  platform::CloseWindowByClass("TFormJiny");  // another class leaves the tool alone
  platform::CloseWindowByClass(authoring::kWebToolWindowClass);
  EXPECT_TRUE(listener_.waitForFinished(10000));
  EXPECT_EQ(listener_.exitCode(), 0);
  EXPECT_EQ(test::TempDir::Read(home_ / "request.bin"), "quit\n");
  EXPECT_FALSE(platform::ToolListening(SocketPath()));
}

TEST_F(WebRoadTest, AToolThatNeverListensIsReported) {
  const std::string tool = home_.Write("vIru/vIru", "#!/bin/sh\nexit 0\n");
  ::chmod(tool.c_str(), 0755);
  authoring::SystemWebToolDesk desk(Setup());
  EXPECT_EQ(authoring::RunWebTool(values_, desk), WebToolOutcome::NoWindow);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].caption, authoring::kWebToolMissingCaption);
}

TEST_F(WebRoadTest, WithoutARuntimeFolderNoWindowIsEverFound) {
  authoring::SystemWebToolDesk desk({"", "", ""});
  EXPECT_FALSE(desk.Window(ToolProgram{}).Exists());
  EXPECT_FALSE(desk.Window(ToolProgram{}).Send(authoring::MakeWebToolRecord(values_, 0)));
}

class ToolProgramTest : public ::testing::Test {
 protected:
  ToolProgramTest() : path_("PATH", dir_ / "bin") { util::ForceDirectories(dir_ / "bin"); }
  std::string File(const std::string& name, const std::string& bytes, mode_t mode) {
    const std::string path = dir_.Write(name, bytes);
    ::chmod(path.c_str(), mode);
    return path;
  }
  test::TempDir dir_;
  ScopedEnv path_;
};

TEST_F(ToolProgramTest, TheInstallFolderDecides) {
  using K = ToolProgram::Kind;
  EXPECT_EQ(authoring::FindToolProgram("", "davov", "").kind, K::None);
  EXPECT_EQ(authoring::FindToolProgram("", "davov", "").problem, "");

  // Nothing there.
  ToolProgram t = authoring::FindToolProgram(dir_ / "tool", "davov", "");
  EXPECT_EQ(t.kind, K::None);
  EXPECT_EQ(t.problem, "Ve složce " + (dir_ / "tool/") + " není program davov.");

  // A file that may not be executed.
  File("tool/davov", "#!/bin/sh\n", 0644);
  t = authoring::FindToolProgram(dir_ / "tool/", "davov", "");
  EXPECT_EQ(t.kind, K::None);
  EXPECT_EQ(t.problem, "Program " + (dir_ / "tool/davov") + " nelze spustit: chybí mu právo spuštění.");

  // A Windows program without Wine, then with it.
  File("tool/davov.exe", "MZ\x90", 0644);
  t = authoring::FindToolProgram(dir_ / "tool", "davov", "");
  EXPECT_EQ(t.kind, K::None);
  EXPECT_EQ(t.problem, "Program " + (dir_ / "tool/davov") + " nelze spustit: chybí mu právo spuštění.")
      << "the first file's problem is told";
  File("bin/wine", "#!/bin/sh\n", 0755);
  t = authoring::FindToolProgram(dir_ / "tool", "davov", "");
  EXPECT_EQ(t.kind, K::Windows);
  EXPECT_EQ(t.path, dir_ / "tool/davov.exe");

  // A Linux program wins over a Windows one.
  ::chmod((dir_ / "tool/davov").c_str(), 0755);
  t = authoring::FindToolProgram(dir_ / "tool", "davov", "");
  EXPECT_EQ(t.kind, K::Linux);
  EXPECT_EQ(t.path, dir_ / "tool/davov");

  // A Windows program without the ".exe" is still one.
  File("win/vIru", "MZ", 0755);
  EXPECT_EQ(authoring::FindToolProgram(dir_ / "win", "vIru", "").kind, K::Windows);
}

TEST_F(ToolProgramTest, AWindowsInstallFolderIsLookedUpInWine) {
  File("prefix/drive_c/DUNO/vIru/vIru.exe", "MZ", 0644);
  // winepath -u with the prefix it is given.
  File("bin/winepath",
       "#!/bin/sh\n[ \"$1\" = -u ] && [ \"$2\" = 'C:\\DUNO\\vIru' ] && printf '%s\\n' "
       "\"$WINEPREFIX/drive_c/DUNO/vIru\"\n",
       0755);
  const ToolProgram none = authoring::FindToolProgram("C:\\DUNO\\vIru", "vIru", dir_ / "prefix");
  EXPECT_EQ(none.kind, ToolProgram::Kind::None);
  EXPECT_EQ(none.problem, "Složku C:\\DUNO\\vIru lze otevřít jen ve Wine, který není nainstalovaný.");
  File("bin/wine", "#!/bin/sh\n", 0755);
  const ToolProgram t = authoring::FindToolProgram("C:\\DUNO\\vIru", "vIru", dir_ / "prefix");
  EXPECT_EQ(t.kind, ToolProgram::Kind::Windows);
  EXPECT_EQ(t.path, dir_ / "prefix/drive_c/DUNO/vIru/vIru.exe");
  EXPECT_EQ(authoring::FindToolProgram("D:\\jinde", "vIru", dir_ / "prefix").problem,
            "Složku D:\\jinde nelze najít v prostředí Wine.");
}

}  // namespace
