// Conversions running side by side on one program folder, as the window, job notices and
// scripts start them: every PDF holds its own package's data.
#include <filesystem>

#include "cli_support.h"

namespace {

// The worked example with its own document number and prices: item one costs 1000 + n,
// so that the total is 1 350,50 + n.
std::string InvoiceNumbered(const std::string& workedExample, int n) {
  std::string text = workedExample;
  char number[16], price[16];
  std::snprintf(number, sizeof number, "2024/9%03d", n);
  std::snprintf(price, sizeof price, "%d,00", 1000 + n);
  ventor::util::ReplaceAll(text, "<Cislo>2024/0012", std::string("<Cislo>") + number);
  ventor::util::ReplaceAll(text, "<Cena>1500,00", std::string("<Cena>") + price);
  return text;
}

std::string TotalText(int n) {
  const int total = 1350 + n;
  return "Celkem: " + std::to_string(total / 1000) + " " + std::to_string(total % 1000) + ",50 Kč";
}

}  // namespace

class ConcurrencyTest : public CliTest {};

TEST_F(ConcurrencyTest, TwentyConversionsAtOnceKeepTheirOwnData) {
  constexpr int kCount = 20;
  const std::string example = ventor::test::PackageText(
      ventor::test::TempDir::Read(std::string(VENTOR_SOURCE_DIR) + "/tests/fixtures/packages/worked_example.brex"));
  for (int n = 1; n <= kCount; ++n) WritePackage("f" + std::to_string(n) + ".brex", InvoiceNumbered(example, n));

  // All of them started before the first ends; each leaves its exit status beside its output.
  std::string script = "cd " + ShellQuote(home_.path()) +
                       " && unset VENTOR_HOME VENTOR_LOCALE VENTOR_PACKAGE_LOCALE VENTOR_FILE_FOLDERS WINEPREFIX"
                       " && export VENTOR_REGISTRY_DIR=" + ShellQuote(out_ / "registry") + "; ";
  for (int n = 1; n <= kCount; ++n) {
    const std::string id = std::to_string(n);
    script += "( " + ShellQuote(VENTORCTL) + " --home " + ShellQuote(home_.path()) + " --locale cs_CZ convert f" + id +
              ".brex 2>" + ShellQuote(out_ / ("err" + id)) + "; echo $? >" + ShellQuote(out_ / ("rc" + id)) + " ) & ";
  }
  script += "wait";
  ASSERT_EQ(std::system(script.c_str()), 0);

  for (int n = 1; n <= kCount; ++n) {
    const std::string id = std::to_string(n);
    EXPECT_EQ(ventor::test::TempDir::Read(out_ / ("rc" + id)), "0\n")
        << "f" << id << ": " << ventor::test::TempDir::Read(out_ / ("err" + id));
    const std::string text = PdfText(home_ / ("brex/f" + id + ".pdf"));
    char number[32];
    std::snprintf(number, sizeof number, "Doklad č. 2024/9%03d", n);
    EXPECT_NE(text.find(number), std::string::npos) << "f" << id << "\n" << text;
    EXPECT_NE(text.find(TotalText(n)), std::string::npos) << "f" << id << "\n" << text;
    EXPECT_NE(text.find("Cestovné"), std::string::npos) << "f" << id << "\n" << text;
  }
}
