#include "platform/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "temp_dir.h"

using namespace ventor::platform;
using ventor::test::TempDir;

namespace {

// Waits for a file that a started program writes; the program runs detached.
std::string WaitForFile(const std::string& path) {
  for (int k = 0; k < 200; ++k) {
    if (std::filesystem::exists(path)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return TempDir::Read(path);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

TEST(ShellRun, StartsAProgramWithItsParametersInItsFolder) {
  TempDir dir;
  const std::string script = dir.Write("tool", "#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; } > out.tmp && mv out.tmp out.txt\n");
  ::chmod(script.c_str(), 0755);
  std::filesystem::create_directory(dir / "work");
  ShellRun(script, "a \"b c\" ;rm -rf $HOME", dir / "work", SW_SHOWNORMAL);
  const std::string cwd = std::filesystem::canonical(dir / "work").string();
  EXPECT_EQ(WaitForFile(dir / "work/out.txt"), cwd + "\na\nb c\n;rm\n-rf\n$HOME\n") << "no shell reads the parameters";

  // A relative program name is looked up in the folder it is given.
  std::filesystem::remove(dir / "work/out.txt");
  ShellRun("../tool", "again", dir / "work", SW_SHOWNORMAL);
  EXPECT_EQ(WaitForFile(dir / "work/out.txt"), cwd + "\nagain\n");
}

TEST(ShellRun, NothingHappensForNothing) {
  EXPECT_NO_THROW(ShellRun("", "", "", SW_SHOWNORMAL));
  TempDir dir;
  EXPECT_NO_THROW(ShellRun(dir / "missing.pdf", "", "", SW_SHOWNORMAL));
}

}  // namespace
