#include "util/XFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "temp_dir.h"
#include "util/cp1250.h"

using namespace ventor::util;
using ventor::test::TempDir;

namespace {

TEST(TXFileVersion, AnswersFromTheCompiledRecord) {
  TXFileVersion v;
  const std::string project = VENTOR_TEST_PROJECT_VERSION;
  const std::string fileVersion = v.GetVersionString("FileVersion");
  EXPECT_EQ(fileVersion.rfind(project, 0), 0u) << fileVersion;
  EXPECT_EQ(std::count(fileVersion.begin(), fileVersion.end(), '.'), 3) << fileVersion;
  EXPECT_EQ(v.GetVersionString("ProductVersion"), v.GetVersionString("FileVersion"));
  EXPECT_EQ(v.GetVersionString("ProductName"), "Ventor");
  EXPECT_EQ(v.GetVersionString("CompanyName"), "DUNO s.r.o.");
  EXPECT_EQ(v.GetVersionString("FileDescription"), Utf8ToCp1250("Tiskový manažer Ventor"));
  EXPECT_NE(v.GetVersionString("legalcopyright").find('\xA9'), std::string::npos) << "© in code page 1250";
  EXPECT_EQ(v.GetVersionString("Comments"), "");
  EXPECT_EQ(v.GetVersionString(""), "");
  EXPECT_EQ(v.GetTranslation(), "040504E2");
}

TEST(FileHelpers, SizeOfFiles) {
  TempDir dir;
  const std::string file = dir.Write("a.brex", "12345");
  EXPECT_EQ(GetFileSizeBytes(file), 5);
  ::chmod(file.c_str(), 0444);
  EXPECT_EQ(GetFileSizeBytes(file), 5) << "a read-only file has its size too";
  EXPECT_EQ(GetFileSizeBytes(dir.Write("empty", "")), 0);
  EXPECT_EQ(GetFileSizeBytes(dir / "missing"), 0);
  EXPECT_EQ(GetFileSizeBytes(dir.path()), 0);
}

TEST(FileHelpers, ForceDeleteFile) {
  TempDir dir;
  const std::string ro = dir.Write("ro.FF2", "x");
  ::chmod(ro.c_str(), 0444);
  ForceDeleteFile(ro);
  EXPECT_FALSE(std::filesystem::exists(ro));
  EXPECT_NO_THROW(ForceDeleteFile(dir / "missing"));
  EXPECT_NO_THROW(ForceDeleteFile(""));
  std::filesystem::create_directory(dir / "sub");
  ForceDeleteFile(dir / "sub");
  EXPECT_TRUE(std::filesystem::exists(dir / "sub"));

  // A link goes; its read-only target stays as it was.
  const std::string target = dir.Write("target", "x");
  ::chmod(target.c_str(), 0444);
  std::filesystem::create_symlink(target, dir / "link");
  ForceDeleteFile(dir / "link");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "link")));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
}

TEST(FileHelpers, ComputerName) {
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  std::string expected(host);
  expected = expected.substr(0, expected.find('.')).substr(0, 15);
  const std::string name = GetComputerNameText();
  EXPECT_LE(name.size(), 15u);
  EXPECT_EQ(name, Utf8ToCp1250(expected));
}

}  // namespace
