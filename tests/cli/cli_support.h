// Running ventorctl in a program folder of its own, as a source program or a script would.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "package_text.h"
#include "pdf_check.h"
#include "temp_dir.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/temporaries.h"
#include "util/text_file.h"

struct RunResult {
  int status = -1;
  std::string out, err;
};

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

class CliTest : public ::testing::Test {
 protected:
  CliTest() {
    home_.Write("SOURCEVENTOR/message.src",
                ventor::test::TempDir::Read(std::string(VENTOR_SOURCE_DIR) + "/home/SOURCEVENTOR/message.src"));
    ventor::util::ForceDirectories(home_ / "brex");
  }

  // Runs ventorctl --home <home> --locale cs_CZ ARGS... in the home's parent folder, with the
  // settings of this test (environment_ holds more variables, "NAME=value ..."). An empty
  // locale leaves the choice to the environment.
  RunResult Run(const std::vector<std::string>& args, const std::string& locale = "cs_CZ") {
    std::string cmd = "cd " + ShellQuote(home_.path()) +
                      " && env -u VENTOR_HOME -u VENTOR_LOCALE -u VENTOR_PACKAGE_LOCALE -u VENTOR_FILE_FOLDERS"
                      " -u VENTOR_MAX_TABLES -u WINEPREFIX -u VENTOR_OWNER_PASSWORD -u VENTOR_USER_PASSWORD"
                      " VENTOR_REGISTRY_DIR=" + ShellQuote(out_ / "registry") + " " + environment_ + " " +
                      ShellQuote(VENTORCTL) + " --home " + ShellQuote(home_.path()) +
                      (locale.empty() ? std::string() : " --locale " + locale);
    for (const std::string& a : args) cmd += " " + ShellQuote(a);
    cmd += " >" + ShellQuote(out_ / "stdout") + " 2>" + ShellQuote(out_ / "stderr");
    const int rc = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = ventor::test::TempDir::Read(out_ / "stdout");
    r.err = ventor::test::TempDir::Read(out_ / "stderr");
    return r;
  }

  // Runs a tool of the system (pdftotext, pdfinfo, qpdf); its standard output.
  RunResult Tool(const std::string& command) {
    const int rc = std::system((command + " >" + ShellQuote(out_ / "tool") + " 2>&1").c_str());
    RunResult r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = ventor::test::TempDir::Read(out_ / "tool");
    return r;
  }
  // The text of a PDF, which must be sound (qpdf --check).
  std::string PdfText(const std::string& pdf, const std::string& password = {}) {
    EXPECT_SOUND_PDF(pdf, password);
    return Tool("pdftotext -layout " + (password.empty() ? "" : "-upw " + ShellQuote(password) + " ") +
                ShellQuote(pdf) + " -").out;
  }
  int PdfPages(const std::string& pdf) {
    EXPECT_SOUND_PDF(pdf);
    const std::string info = Tool("pdfinfo " + ShellQuote(pdf)).out;
    const size_t p = info.find("Pages:");
    return p == std::string::npos ? -1 : std::atoi(info.c_str() + p + 6);
  }

  // Writes a package given as UTF-8 text with LF line ends into the package folder: CR LF,
  // code page 1250, and the embedded template in UTF-8, as the source programs write it.
  std::string WritePackage(const std::string& name, const std::string& utf8) {
    return home_.Write("brex/" + name, ventor::test::PackageBytes(utf8));
  }
  std::string CopyFixture(const std::string& fixture, const std::string& name) {
    return home_.Write("brex/" + name, ventor::test::TempDir::Read(std::string(VENTOR_SOURCE_DIR) +
                                                                   "/tests/fixtures/packages/" + fixture));
  }
  // A list file in code page 1250 with CR LF line ends.
  std::string WriteList(const std::string& name, const std::vector<std::string>& utf8Lines) {
    std::string out;
    for (const std::string& l : utf8Lines) out += ventor::util::Utf8ToCp1250(l) + "\r\n";
    return home_.Write(name, out);
  }

  ventor::test::TempDir home_, out_;
  std::string environment_;
};
