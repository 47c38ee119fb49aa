// Sending a package by e-mail: the e-mail tool dAvov as a Linux program and as a Windows
// program under Wine, and the user's own mail program where dAvov is missing. Every program
// the hand-over starts is a stand-in script that records its arguments (NUL-separated) and
// its environment beside itself; the search path holds the stand-ins alone, so that the real
// Wine or xdg-email of the machine never answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTest>

#include <cstdlib>
#include <filesystem>

#include "authoring/U_Web.h"
#include "package/home_fixture.h"

using namespace ventor;
using authoring::MailOutcome;
using authoring::ToolProgram;

namespace {

// A stand-in that writes its arguments to <itself>.argv and its environment to <itself>.env.
std::string RecordingScript() {
  return "#!/bin/sh\n"
         "printf '%s\\0' \"$@\" > \"$0.argv.tmp\"\n"
         "export -p > \"$0.env\"\n"
         "/bin/mv \"$0.argv.tmp\" \"$0.argv\"\n";
}

void MakeExecutable(const std::string& path) { ::chmod(path.c_str(), 0755); }

// The NUL-separated arguments a stand-in recorded, once it has run.
std::vector<std::string> RecordedArguments(const std::string& program) {
  const std::string file = program + ".argv";
  if (!QTest::qWaitFor([&] { return util::FileExists(file); }, 10000)) return {"(the stand-in did not run)"};
  const std::string bytes = test::TempDir::Read(file);
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    out.push_back(bytes.substr(start, end - start));
  return out;
}

class MailTest : public HomeTest {
 protected:
  MailTest() {
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    bin_ = home_ / "bin/";
    util::ForceDirectories(bin_);
    ::setenv("PATH", bin_.c_str(), 1);
    util::ForceDirectories(home_ / "davov");
    request_.listCount = 3;
    request_.folder = package::Globals().packageDir;
    request_.loader = &ctx_;
    request_.mailDir = home_ / "brex_tmp/mail/";
    request_.webAddress = "https://www.duno.cz/";
    request_.setup.winePrefix = home_ / "prefix";
  }
  ~MailTest() override { ::setenv("PATH", savedPath_.c_str(), 1); }

  // A stand-in program of the search path (wine, winepath, xdg-email, a mail program).
  std::string StandIn(const std::string& name, const std::string& script = RecordingScript()) {
    const std::string file = home_.Write("bin/" + name, script);
    MakeExecutable(file);
    return file;
  }
  // dAvov installed as a Linux program (a recording script) in the folder InstallPath names.
  std::string InstallLinuxTool() {
    util::RegKeyWriteString(util::HKEY_CURRENT_USER, "Software\\DUNO\\davov", "InstallPath", home_ / "davov");
    const std::string tool = home_.Write("davov/davov", RecordingScript());
    MakeExecutable(tool);
    return tool;
  }
  // A package of the package folder, the worked example under another name.
  std::string Package(const std::string& name) {
    home_.Write("brex/" + name,
                test::TempDir::Read(std::string(VENTOR_SOURCE_DIR) + "/tests/fixtures/packages/worked_example.brex"));
    return name;
  }
  MailOutcome Mail(int kind, const std::string& fileName) {
    request_.kind = kind;
    request_.fileName = fileName;
    return authoring::MailPackage(request_);
  }

  std::string savedPath_, bin_;
  authoring::MailRequest request_;
};

// Names that a shell would take apart or act on.
const char* const kAwkwardNames[] = {
    "faktura leden 2024.brex",
    "a $(touch pwned) `touch pwned2`; rm -rf ~ | b & c.brex",
    "\"uvozovky\" a 'apostrofy' \\ * ? [x].brex",
    "Účtenka č. 5 – Žluťoučký kůň.brex",
    "-n --help.brex",
};

TEST_F(MailTest, APackageReachesTheLinuxToolAsOneParameter) {
  const std::string tool = InstallLinuxTool();
  for (const char* name : kAwkwardNames) {
    SCOPED_TRACE(name);
    std::filesystem::remove(tool + ".argv");
    Package(name);
    EXPECT_EQ(Mail(authoring::kMailPackage, name), MailOutcome::ToolStarted);
    std::string expected = request_.folder + name;
    std::replace(expected.begin(), expected.end(), ' ', '?');
    EXPECT_EQ(RecordedArguments(tool), std::vector<std::string>{expected});
  }
  EXPECT_FALSE(util::FileExists(home_ / "davov/pwned"));
  EXPECT_FALSE(util::FileExists(home_ / "pwned"));
  EXPECT_TRUE(messages_.boxes.empty());
  // The tool runs in the program's environment, unchanged.
  EXPECT_NE(test::TempDir::Read(tool + ".env").find("PATH='" + bin_ + "'"), std::string::npos);
}

TEST_F(MailTest, APictureBesideThePackageGoesWithIt) {
  const std::string tool = InstallLinuxTool();
  Package("faktura 7.brex");
  home_.Write("brex/faktura 7.jpg", "JPEG");
  EXPECT_EQ(Mail(authoring::kMailPackage, "faktura 7.brex"), MailOutcome::ToolStarted);
  const std::string dir = request_.folder;
  std::string expected = dir + "faktura 7.brex\r\n" + dir + "faktura 7.jpg";
  std::replace(expected.begin(), expected.end(), ' ', '?');
  EXPECT_EQ(RecordedArguments(tool), std::vector<std::string>{expected});

  // A package written in capitals is sent once, with its picture when there is one.
  std::filesystem::remove(tool + ".argv");
  Package("PRIJEMKA.BREX");
  EXPECT_EQ(Mail(authoring::kMailPackage, "PRIJEMKA.BREX"), MailOutcome::ToolStarted);
  EXPECT_EQ(RecordedArguments(tool), std::vector<std::string>{dir + "PRIJEMKA.BREX"});
  std::filesystem::remove(tool + ".argv");
  home_.Write("brex/PRIJEMKA.JPG", "JPEG");
  EXPECT_EQ(Mail(authoring::kMailPackage, "PRIJEMKA.BREX"), MailOutcome::ToolStarted);
  EXPECT_EQ(RecordedArguments(tool), std::vector<std::string>{dir + "PRIJEMKA.BREX\r\n" + dir + "PRIJEMKA.JPG"});
}

TEST_F(MailTest, APdfIsMadeInTheMailFolderAndHandedOver) {
  const std::string tool = InstallLinuxTool();
  Package("faktura leden.brex");
  EXPECT_EQ(Mail(authoring::kMailPdf, "faktura leden.brex"), MailOutcome::ToolStarted);
  const std::string pdf = home_ / "brex_tmp/mail/faktura leden.pdf";
  EXPECT_EQ(test::TempDir::Read(pdf).substr(0, 5), "%PDF-");
  std::string expected = pdf;
  std::replace(expected.begin(), expected.end(), ' ', '?');
  EXPECT_EQ(RecordedArguments(tool), std::vector<std::string>{expected});
  // The form's PDF values stay as the conversion set them.
  EXPECT_EQ(package::Globals().pdfTarget.outputDir, home_ / "brex_tmp/mail/");
  EXPECT_EQ(package::Globals().pdfTarget.fileName, "faktura leden.pdf");
}

TEST_F(MailTest, NothingIsStartedWhenThePdfCannotBeMade) {
  InstallLinuxTool();
  home_.Write("brex/rozbity.brex", "[TableName]A\r\n[DATAAREA]\r\n");
  EXPECT_EQ(Mail(authoring::kMailPdf, "rozbity.brex"), MailOutcome::NoPdf);
  ASSERT_EQ(messages_.boxes.size(), 1u) << "the loader tells why";

  // A mail folder that cannot be made.
  messages_.boxes.clear();
  Package("a.brex");
  home_.Write("soubor", "");
  request_.mailDir = home_ / "soubor/mail/";
  EXPECT_EQ(Mail(authoring::kMailPdf, "a.brex"), MailOutcome::NoFolder);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_NE(messages_.boxes[0].text.find(home_ / "soubor/mail/"), std::string::npos);
  EXPECT_EQ(messages_.boxes[0].caption, "Nelze vytvořit složku");

  // A package that has gone from the folder.
  messages_.boxes.clear();
  EXPECT_EQ(Mail(authoring::kMailPackage, "zmizel.brex"), MailOutcome::NoPackage);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].caption, "Tiskový soubor nenalezen");
}

TEST_F(MailTest, AToolThatCannotBeStartedIsReported) {
  util::RegKeyWriteString(util::HKEY_CURRENT_USER, "Software\\DUNO\\davov", "InstallPath", home_ / "davov");
  MakeExecutable(home_.Write("davov/davov", "neither a script nor a program"));
  Package("a.brex");
  EXPECT_EQ(Mail(authoring::kMailPackage, "a.brex"), MailOutcome::StartFailed);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].caption, "Poslat tiskovou sestavu (e-mail)");
  EXPECT_EQ(messages_.boxes[0].text, "Program dAvov (" + (home_ / "davov/davov") + ") nelze spustit.");
}

TEST_F(MailTest, NothingHappensInTheAuthorModeOrWithoutAnEntry) {
  InstallLinuxTool();
  Package("a.brex");
  package::Globals().PrivateMode = true;
  EXPECT_EQ(Mail(authoring::kMailPackage, "a.brex"), MailOutcome::Nothing);
  package::Globals().PrivateMode = false;
  request_.listCount = 0;
  EXPECT_EQ(Mail(authoring::kMailPackage, "a.brex"), MailOutcome::Nothing);
  request_.listCount = 1;
  EXPECT_EQ(Mail(authoring::kMailPdf, ""), MailOutcome::Nothing);
  EXPECT_EQ(Mail(3, "a.brex"), MailOutcome::Nothing) << "no such kind";
  EXPECT_TRUE(messages_.boxes.empty());
  EXPECT_FALSE(util::DirectoryExists(request_.mailDir));
}

TEST_F(MailTest, AWindowsToolRunsUnderWineWithWindowsPaths) {
  util::RegKeyWriteString(util::HKEY_CURRENT_USER, "Software\\DUNO\\davov", "InstallPath", home_ / "davov");
  home_.Write("davov/davov.exe", std::string("MZ\x90\x00", 4));
  const std::string wine = StandIn("wine");
  StandIn("winepath", "#!/bin/sh\n[ \"$1\" = -w ] && printf 'W:%s\\n' \"$2\"\n");
  Package("faktura 7.brex");
  home_.Write("brex/faktura 7.jpg", "JPEG");
  EXPECT_EQ(Mail(authoring::kMailPackage, "faktura 7.brex"), MailOutcome::ToolStarted);
  const std::string dir = request_.folder;
  std::string parameter = "W:" + dir + "faktura 7.brex\r\nW:" + dir + "faktura 7.jpg";
  std::replace(parameter.begin(), parameter.end(), ' ', '?');
  EXPECT_EQ(RecordedArguments(wine), (std::vector<std::string>{home_ / "davov/davov.exe", parameter}));
  const std::string env = test::TempDir::Read(wine + ".env");
  EXPECT_NE(env.find("WINEPREFIX='" + (home_ / "prefix") + "'"), std::string::npos) << env;
  EXPECT_NE(env.find("WINEDEBUG='-all'"), std::string::npos);
}

TEST_F(MailTest, WithoutWineAWindowsToolCountsAsMissing) {
  util::RegKeyWriteString(util::HKEY_CURRENT_USER, "Software\\DUNO\\davov", "InstallPath", home_ / "davov");
  home_.Write("davov/davov.exe", "MZ");
  Package("a.brex");
  EXPECT_EQ(Mail(authoring::kMailPackage, "a.brex"), MailOutcome::NoTool);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].caption, "Nemohu najít dAvov");
  EXPECT_EQ(messages_.boxes[0].text,
            "Program " + (home_ / "davov/davov.exe") +
                " je programem pro Windows a Wine, ve kterém by běžel, není nainstalovaný.\n\n" +
                authoring::MailToolMissingText("https://www.duno.cz/"));
}

TEST_F(MailTest, AMissingToolIsNamedAndNothingElseHappens) {
  Package("a.brex");
  EXPECT_EQ(Mail(authoring::kMailPdf, "a.brex"), MailOutcome::NoTool);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].caption, "Nemohu najít dAvov");
  EXPECT_EQ(messages_.boxes[0].flags, resources::MB_ICONWARNING);
  EXPECT_EQ(messages_.boxes[0].text,
            "Pravděpodobně není nainstalovaná poslední verze programu\npro zasílání e-mailů. Jde o program dAvov, "
            "který\nnaleznete na internetové adrese: https://www.duno.cz/");
  EXPECT_FALSE(util::DirectoryExists(request_.mailDir)) << "no PDF is made for nobody";
}

TEST_F(MailTest, WithoutTheToolTheUsersMailProgramSendsTheSameFiles) {
  const std::string xdgEmail = StandIn("xdg-email");
  Package("faktura 7.brex");
  home_.Write("brex/faktura 7.jpg", "JPEG");
  EXPECT_EQ(Mail(authoring::kMailPackage, "faktura 7.brex"), MailOutcome::MailProgramStarted);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].flags, resources::MB_ICONWARNING | resources::MB_OKCANCEL);
  EXPECT_EQ(messages_.boxes[0].text, authoring::MailToolMissingText("https://www.duno.cz/") +
                                         "\n\nTiskovou sestavu můžete poslat také svým poštovním programem.\n"
                                         "Mám ji v něm připojit k nové zprávě?");
  const std::string dir = request_.folder;
  EXPECT_EQ(RecordedArguments(xdgEmail),
            (std::vector<std::string>{"--attach", dir + "faktura 7.brex", "--attach", dir + "faktura 7.jpg"}))
      << "spaces stay spaces on this road";

  // A PDF the same way.
  std::filesystem::remove(xdgEmail + ".argv");
  EXPECT_EQ(Mail(authoring::kMailPdf, "faktura 7.brex"), MailOutcome::MailProgramStarted);
  EXPECT_EQ(RecordedArguments(xdgEmail), (std::vector<std::string>{"--attach", home_ / "brex_tmp/mail/faktura 7.pdf"}));

  // Storno sends nothing and makes nothing.
  std::filesystem::remove_all(home_ / "brex_tmp/mail");
  messages_.answer = resources::IDCANCEL;
  EXPECT_EQ(Mail(authoring::kMailPdf, "faktura 7.brex"), MailOutcome::NoTool);
  EXPECT_FALSE(util::DirectoryExists(home_ / "brex_tmp/mail"));
}

TEST_F(MailTest, TheConfiguredMailProgramComesFirst) {
  StandIn("xdg-email");
  const std::string mailer = StandIn("posta");
  util::SettingSectionString("Program", authoring::kMailCommandSetting,
                             "posta -compose \"attachment='%f'\" --all %F --pct 100%%", 1);
  Package("a; b.brex");
  EXPECT_EQ(Mail(authoring::kMailPackage, "a; b.brex"), MailOutcome::MailProgramStarted);
  const std::string package = request_.folder + "a; b.brex";
  EXPECT_EQ(RecordedArguments(mailer),
            (std::vector<std::string>{"-compose", "attachment='" + package + "'", "--all", package, "--pct", "100%"}));
}

TEST(MailProgramCommand, PlaceholdersAndDefaults) {
  test::TempDir bin;
  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", bin.path().c_str(), 1);
  const std::string mailer = bin.Write("mailer", "#!/bin/sh\n");
  MakeExecutable(mailer);
  const std::vector<std::string> two = {"/p/a b.brex", "/p/a b.jpg"};
  struct Case {
    const char* configured;
    std::vector<std::string> files, expected;
  } cases[] = {
      {"mailer --attach %f", two, {mailer, "--attach", "/p/a b.brex"}},
      {"mailer %F", two, {mailer, "/p/a b.brex", "/p/a b.jpg"}},
      {"mailer --to \"Eva Nová\"", two, {mailer, "--to", "Eva Nová", "/p/a b.brex", "/p/a b.jpg"}},
      {"mailer file=%f,100%%", {"/p/x.pdf"}, {mailer, "file=/p/x.pdf,100%"}},
      {mailer.c_str(), {"/p/x.pdf"}, {mailer, "/p/x.pdf"}},
      {"nonexistent %f", {"/p/x.pdf"}, {}},  // neither it nor xdg-email is there
      {"", {"/p/x.pdf"}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(authoring::MailProgramCommand(c.configured, c.files), c.expected) << c.configured;
  const std::string xdg = bin.Write("xdg-email", "#!/bin/sh\n");
  MakeExecutable(xdg);
  EXPECT_EQ(authoring::MailProgramCommand("nonexistent %f", two),
            (std::vector<std::string>{xdg, "--attach", "/p/a b.brex", "--attach", "/p/a b.jpg"}));
  ::setenv("PATH", saved.c_str(), 1);
}

TEST(MailNames, ParameterPdfNameAndPicture) {
  EXPECT_EQ(authoring::MailToolParameter({"/home/eva/brex/a b c.brex"}), "/home/eva/brex/a?b?c.brex");
  EXPECT_EQ(authoring::MailToolParameter({"/x/a b.brex", "/x/a b.jpg"}), "/x/a?b.brex\r\n/x/a?b.jpg");
  const std::pair<const char*, const char*> pdfNames[] = {
      {"faktura.brex", "faktura.pdf"},
      {"FAKTURA.BREX", "FAKTURA.pdf"},
      {"faktura 12:30.brex", "faktura 12:30.pdf"},  // ':' is a letter of a Linux file name
      {"a.b.brex", "a.b.pdf"},
      {"bez_pripony", "bez_pripony.pdf"},
  };
  for (const auto& [file, pdf] : pdfNames) EXPECT_EQ(authoring::MailPdfName(file), pdf) << file;

  test::TempDir dir;
  util::ForceDirectories(dir / "x.brex.d");
  dir.Write("x.brex.d/a.brex", "");
  EXPECT_EQ(authoring::PackagePicture(dir / "x.brex.d/a.brex"), "") << "a folder's '.brex' is no extension";
  dir.Write("x.brex.d/a.Jpg", "");
  EXPECT_EQ(authoring::PackagePicture(dir / "x.brex.d/a.brex"), dir / "x.brex.d/a.Jpg");
  dir.Write("x.brex.d/a.jpg", "");
  EXPECT_EQ(authoring::PackagePicture(dir / "x.brex.d/a.brex"), dir / "x.brex.d/a.jpg");
  util::ForceDirectories(dir / "b.jpg");
  dir.Write("b.brex", "");
  EXPECT_EQ(authoring::PackagePicture(dir / "b.brex"), "") << "a folder is no picture";
}

}  // namespace
