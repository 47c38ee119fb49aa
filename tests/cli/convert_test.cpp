// ventorctl convert: list conversions as the job notices ask for them, and one package.
#include <sys/wait.h>

#include "cli_support.h"

class ConvertCliTest : public CliTest {};

TEST_F(ConvertCliTest, SubfoldersLeadingOutOfTheProgramFolderAreRefused) {
  CopyFixture("worked_example.brex", "a.brex");
  const std::string list = WriteList("seznam.txt", {"a"});
  for (const std::string sub : {"../venku", "/tmp/ventor-venku", "pdf/../../venku", "..\\venku"}) {
    const RunResult r = Run({"convert", "--list", list, "--out-subfolder", sub});
    EXPECT_EQ(r.status, 1) << sub;
    EXPECT_NE(r.err.find("Ventor: Výstupní podsložka „" + sub + "“ vede mimo složku programu"), std::string::npos)
        << r.err;
  }
  EXPECT_FALSE(ventor::util::DirectoryExists(home_.path() + "../venku"));
  EXPECT_FALSE(ventor::util::DirectoryExists("/tmp/ventor-venku"));
}

TEST_F(ConvertCliTest, AnEmptyListConvertsNothingAndSucceeds) {
  const std::string list = WriteList("seznam.txt", {});
  const RunResult r = Run({"convert", "--list", list, "--out-subfolder", "pdf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  EXPECT_TRUE(ventor::util::DirectoryExists(home_.path() + "pdf"));
}

TEST_F(ConvertCliTest, MissingPackagesAreReportedAndFailTheRun) {
  const std::string list = WriteList("seznam.txt", {"chybi", "../../etc/passwd"});
  for (const char* jobs : {"1", "2"}) {
    const RunResult r = Run({"convert", "--list", list, "--out-subfolder", "pdf", "-j", jobs});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("chybi.brex"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("../../etc/passwd.brex"), std::string::npos) << r.err;
  }
}

TEST_F(ConvertCliTest, UsageErrors) {
  EXPECT_EQ(Run({}).status, 2);
  EXPECT_EQ(Run({"convert"}).status, 2);
  EXPECT_EQ(Run({"convert", "a.brex", "--format", "doc"}).status, 2);
  EXPECT_EQ(Run({"convert", "a.brex", "--format", "txt", "--owner-password", "x"}).status, 2);
  EXPECT_EQ(Run({"convert", "a.brex", "--dpi", "300"}).status, 2);  // a PDF has no resolution
  EXPECT_EQ(Run({"convert", "a.brex", "--format", "png", "--dpi", "5000"}).status, 2);
  EXPECT_EQ(Run({"convert", "a.brex", "--format", "png", "--dpi", "zadne"}).status, 2);
  EXPECT_EQ(Run({"convert", "--list", "x.txt"}).status, 2);
  EXPECT_EQ(Run({"frobnicate"}).status, 2);
  EXPECT_EQ(Run({"--help"}).status, 0);
}

TEST_F(ConvertCliTest, AProgramFolderThatDoesNotExistIsRefusedUnlessItIsToBeCreated) {
  const std::string typo = home_.path() + "prekleb";
  std::string cmd = "env -u VENTOR_HOME VENTOR_REGISTRY_DIR=" + ShellQuote(out_ / "registry") + " " +
                    ShellQuote(VENTORCTL) + " --home " + ShellQuote(typo) + " convert x.brex >/dev/null 2>" +
                    ShellQuote(out_ / "err");
  int rc = std::system(cmd.c_str());
  EXPECT_EQ(WEXITSTATUS(rc), 2);
  EXPECT_EQ(ventor::test::TempDir::Read(out_ / "err"),
            "ventorctl: složka programu " + typo + "/ neexistuje (novou vytvoří volba --create-home).\n");
  EXPECT_FALSE(ventor::util::DirectoryExists(typo));
  // The same for $VENTOR_HOME.
  cmd = "env VENTOR_HOME=" + ShellQuote(typo) + " VENTOR_REGISTRY_DIR=" + ShellQuote(out_ / "registry") + " " +
        ShellQuote(VENTORCTL) + " convert x.brex >/dev/null 2>/dev/null";
  EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2);
  EXPECT_FALSE(ventor::util::DirectoryExists(typo));
  cmd = "env -u VENTOR_HOME VENTOR_REGISTRY_DIR=" + ShellQuote(out_ / "registry") + " " + ShellQuote(VENTORCTL) +
        " --home " + ShellQuote(typo) + " --create-home convert x.brex >/dev/null 2>/dev/null";
  EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 1);  // the folder is made; the package is missing
  EXPECT_TRUE(ventor::util::DirectoryExists(typo + "/brex_tmp"));
}

TEST_F(ConvertCliTest, MessagesQuoteAtMost200CharactersOfALine) {
  const std::string line(1 << 20, 'x');
  const std::string list = WriteList("seznam.txt", {line, "../" + std::string(1 << 20, 'y')});
  for (const char* jobs : {"1", "2"}) {
    const RunResult r = Run({"convert", "--list", list, "--out-subfolder", "pdf", "-j", jobs});
    EXPECT_EQ(r.status, 1);
    EXPECT_LT(r.err.size(), 2000u) << jobs;
    EXPECT_NE(r.err.find(std::string(200, 'x') + "…"), std::string::npos) << r.err.substr(0, 400);
    EXPECT_NE(r.err.find("Balíček „../" + std::string(197, 'y') + "…“ leží mimo složku balíčků"), std::string::npos)
        << r.err.substr(0, 400);
  }
}

// Images at the resolution asked: print quality for a user who needs it, 96 dpi by default.
TEST_F(ConvertCliTest, ImagesAtTheResolutionAsked) {
  CopyFixture("worked_example.brex", "f.brex");
  struct Case {
    std::vector<std::string> args;
    const char* file;
    int width;  // an A4 page: 210 mm
  } cases[] = {
      {{"--format", "png"}, "a.png", 794},
      {{"--format", "png", "--dpi", "300"}, "b.png", 2480},
      {{"--format", "jpeg", "--dpi=150"}, "c.jpg", 1240},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"convert", "f.brex", "-o", home_ / c.file};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string info = Tool("file " + ShellQuote(home_ / c.file)).out;
    // "PNG image data, 2480 x 3508", "JPEG image data, ... 1240x1754"
    const std::string w = std::to_string(c.width);
    EXPECT_TRUE(info.find(w + " x ") != std::string::npos || info.find(w + "x") != std::string::npos) << info;
  }
}

// A picture too large for Qt's image limit is named by its object, in Czech, once; Qt's own
// warning does not reach the user.
TEST_F(ConvertCliTest, APictureTooLargeIsNamedByItsObject) {
  // A PNG whose header says 20000 x 20000 pixels.
  static const unsigned char kHugePng[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x4E,
      0x20, 0x00, 0x00, 0x4E, 0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x6C, 0x12, 0xD1, 0x6E, 0x00, 0x00, 0x00, 0x0C, 0x49,
      0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x3D, 0x00, 0x01, 0x2C, 0xBD, 0xED, 0x98,
      0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  home_.Write("brex/velky.png", std::string(reinterpret_cast<const char*>(kHugePng), sizeof kHugePng));
  std::string package = ventor::test::TempDir::Read(std::string(VENTOR_SOURCE_DIR) + "/tests/fixtures/packages/worked_example.brex");
  const size_t title = package.find("<TfrxReportTitle");
  ASSERT_NE(title, std::string::npos);
  package.insert(package.find('\n', title) + 1,
                 "<TfrxPictureView Name=\"LogoFirmy\" Left=\"0\" Top=\"0\" Width=\"50\" Height=\"30\" FileLink=\"velky.png\"/>\r\n");
  home_.Write("brex/f.brex", package);
  const RunResult r = Run({"convert", "f.brex", "-o", home_ / "f.pdf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("LogoFirmy"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("limit"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("allocation"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Qt"), std::string::npos) << r.err;
}

TEST_F(ConvertCliTest, QtSaysNothingThatDoesNotConcernTheConversion) {
  CopyFixture("worked_example.brex", "f.brex");
  environment_ = "XDG_RUNTIME_DIR=";  // Qt would warn that it is not set
  const RunResult r = Run({"convert", "f.brex", "--format", "png", "-o", home_ / "f.png"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}
