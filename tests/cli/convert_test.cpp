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

TEST_F(ConvertCliTest, QtSaysNothingThatDoesNotConcernTheConversion) {
  CopyFixture("worked_example.brex", "f.brex");
  environment_ = "XDG_RUNTIME_DIR=";  // Qt would warn that it is not set
  const RunResult r = Run({"convert", "f.brex", "--format", "png", "-o", home_ / "f.png"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}
