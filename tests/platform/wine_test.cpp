#include "platform/wine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/tool_channel.h"
#include "temp_dir.h"

using namespace ventor::platform;
using ventor::test::TempDir;

namespace {

// The search path holds the folder's programs alone while it lives.
class OnlyPath {
 public:
  explicit OnlyPath(const std::string& dir) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    ::setenv("PATH", dir.c_str(), 1);
  }
  ~OnlyPath() { ::setenv("PATH", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

TEST(Wine, WindowsPathsAndPrograms) {
  const std::pair<const char*, bool> paths[] = {
      {"C:\\Program Files\\DUNO", true},
      {"z:/home/eva", true},
      {"C:", false},
      {"/home/eva", false},
      {"CC:\\x", false},
      {"1:\\x", false},
      {"\\\\server\\x", false},
      {"", false},
  };
  for (const auto& [path, windows] : paths) EXPECT_EQ(IsWindowsPath(path), windows) << path;

  TempDir dir;
  EXPECT_TRUE(IsWindowsProgram(dir.Write("a.exe", std::string("MZ\x90\0", 4))));
  EXPECT_FALSE(IsWindowsProgram(dir.Write("b", "#!/bin/sh\n")));
  EXPECT_FALSE(IsWindowsProgram(dir.Write("c", "M")));
  EXPECT_FALSE(IsWindowsProgram(dir / "missing"));
}

TEST(Wine, PathsThroughWinepathOrDriveZ) {
  TempDir dir;
  OnlyPath path(dir / "bin");
  EXPECT_EQ(WineProgram(), "");
  // Without winepath the path goes through drive Z:.
  EXPECT_EQ(WindowsPath("", "/home/eva/a b.pdf"), "Z:\\home\\eva\\a b.pdf");
  EXPECT_EQ(UnixPath("", "C:\\DUNO"), "");
  const std::string winepath = dir.Write(
      "bin/winepath", "#!/bin/sh\ncase \"$1\" in -w) printf 'D:%s|%s\\n' \"$WINEPREFIX\" \"$2\";; -u) exit 1;; esac\n");
  ::chmod(winepath.c_str(), 0755);
  EXPECT_EQ(WindowsPath("/p", "/home/eva/a b.pdf"), "D:/p|/home/eva/a b.pdf");
  EXPECT_EQ(UnixPath("/p", "C:\\DUNO"), "") << "a failing winepath gives nothing";
  const std::string wine = dir.Write("bin/wine", "#!/bin/sh\n");
  ::chmod(wine.c_str(), 0755);
  EXPECT_EQ(WineProgram(), wine);
}

TEST(Wine, TheEnvironmentNamesThePrefix) {
  const char* saved = std::getenv("WINEDEBUG");
  const std::string kept = saved ? saved : "";
  ::unsetenv("WINEDEBUG");
  QProcessEnvironment env = WineEnvironment("/home/eva/.wine-duno");
  EXPECT_EQ(env.value(QStringLiteral("WINEPREFIX")), QStringLiteral("/home/eva/.wine-duno"));
  EXPECT_EQ(env.value(QStringLiteral("WINEDEBUG")), QStringLiteral("-all"));
  ::setenv("WINEDEBUG", "+relay", 1);
  EXPECT_EQ(WineEnvironment("").value(QStringLiteral("WINEDEBUG")), QStringLiteral("+relay")) << "the user's choice";
  if (saved)
    ::setenv("WINEDEBUG", kept.c_str(), 1);
  else
    ::unsetenv("WINEDEBUG");
}

TEST(ToolChannel, FrameAndSocket) {
  EXPECT_EQ(ToolSocketPath("/run/user/1000", "TFormVIru"), "/run/user/1000/TFormVIru.sock");
  EXPECT_EQ(ToolSocketPath("/run/user/1000/", "TFormVIru"), "/run/user/1000/TFormVIru.sock");
  EXPECT_EQ(CopyDataFrame(0x01020304u, QByteArray("xyz")), QByteArray("C\x04\x03\x02\x01\x03\0\0\0xyz", 12));
  EXPECT_FALSE(ToolListening(QString()));
  TempDir dir;
  EXPECT_FALSE(ToolListening(QString::fromStdString(dir / "none.sock")));
  EXPECT_FALSE(SendToolCopyData(QString::fromStdString(dir / "none.sock"), 0, QByteArray("x"), 1000));
}

}  // namespace
