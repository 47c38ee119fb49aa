// ventorctl convert: list conversions as the job notices ask for them, and one package.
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
