// Every real template and every demo package's template opened in the designer and saved
// without an edit: the reader reads the saved file back to the same model, and the report
// filled from it over the package's data is the same PDF, byte for byte apart from the date
// and the file identifier.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "designer/document.h"
#include "designer/standalone_data.h"
#include "designer_support.h"
#include "package/loader.h"
#include "report/fill/fill.h"
#include "report/output/pdf.h"
#include "temp_dir.h"
#include "util/text_file.h"

namespace ventor::designer::test {
namespace {

using ventor::test::TempDir;

struct Source {
  std::string name;
  std::string templatePath;  // empty: the package's own template
  std::string packagePath;   // the data
};

std::vector<Source> sources() {
  std::vector<Source> out;
  for (const std::string& t : fixtureTemplates()) {
    std::string brex = t.substr(0, t.size() - 4) + ".brex";
    out.push_back({std::filesystem::path(t).stem().string(), t, std::filesystem::exists(brex) ? brex : std::string()});
  }
  for (const std::string& p : demoPackages()) out.push_back({"demo_" + std::filesystem::path(p).stem().string(), {}, p});
  return out;
}

// The package's embedded template as a file of its own.
std::string extractTemplate(const std::string& package, const TempDir& dir) {
  const util::TextLines text = util::TextLines::Read(package);
  const package::PackageScan scan = package::ScanPackage(text.lines());
  std::string xml;
  for (const std::string& line : scan.templateLines) xml += line + "\r\n";
  return dir.Write("demo.fr3", xml);
}

std::string pdfOf(const report::Template& t, report::DataSetProvider& data, const std::string& path) {
  report::FillOptions options;
  options.runDateTime = int64_t{45000} * 86400000 + 12 * 3600000;
  report::PdfOptions pdf;
  pdf.threads = 1;
  {
    report::PdfWriter writer(path, pdf);
    report::fillReport(t, data, options, writer);
  }
  // The creation date and the random file identifier differ from run to run.
  std::string bytes = util::ReadFileBytes(path);
  bytes = std::regex_replace(bytes, std::regex(R"(/CreationDate \(D:[0-9]+\))"), "/CreationDate ()");
  return std::regex_replace(bytes, std::regex(R"(/ID \[<[0-9A-F]+> <[0-9A-F]+>\])"), "/ID []");
}

// The first line where two texts differ, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
  const auto la = util::SplitLines(a), lb = util::SplitLines(b);
  for (size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
    const std::string x = i < la.size() ? la[i] : "<konec>", y = i < lb.size() ? lb[i] : "<konec>";
    if (x != y) return "line " + std::to_string(i + 1) + ":\n  " + x + "\n  " + y;
  }
  return "(same XML)";
}

// Packages without tables (a template that needs no data) are filled without data.
bool hasTables(const std::string& package) {
  if (package.empty()) return false;
  const util::TextLines text = util::TextLines::Read(package);
  return !package::ScanPackage(text.lines()).blocks.empty();
}

class NoData : public report::DataSetProvider {
 public:
  report::DataSet* find(std::string_view) override { return nullptr; }
};

class RoundTrip : public ::testing::TestWithParam<Source> {};

TEST_P(RoundTrip, SavedWithoutEditsReadsBackToTheSameModelAndPdf) {
  const Source& s = GetParam();
  TempDir dir;
  const std::string path = s.templatePath.empty() ? extractTemplate(s.packagePath, dir) : s.templatePath;
  auto doc = Document::open(path);
  const report::Template original = doc->tmpl();
  const std::string saved = dir.path() + "saved.fr3";
  doc->saveAs(saved);

  report::Template back = report::readTemplateFile(saved);
  report::Template expected = original;
  expected.reportOptions.lastChange = back.reportOptions.lastChange;  // the time of the save
  EXPECT_TRUE(back == expected) << firstDifference(report::writeTemplate(expected), report::writeTemplate(back));
  // Saving again changes nothing but that time.
  doc->saveAs(dir.path() + "again.fr3");
  report::Template twice = report::readTemplateFile(dir.path() + "again.fr3");
  twice.reportOptions.lastChange = back.reportOptions.lastChange;
  EXPECT_TRUE(twice == back);

  // Each fill gets the data as loaded: a fill leaves datasets it only looks up at some row.
  StandaloneData data;
  auto fresh = [&]() -> report::DataSetProvider* {
    static NoData none;
    if (!hasTables(s.packagePath)) return &none;
    std::string error;
    EXPECT_TRUE(data.open(s.packagePath, error)) << error;
    return data.provider();
  };
  const std::string before = pdfOf(original, *fresh(), dir.path() + "before.pdf");
  const std::string after = pdfOf(back, *fresh(), dir.path() + "after.pdf");
  EXPECT_GT(before.size(), 500u);
  EXPECT_TRUE(before == after) << "the PDFs differ (" << before.size() << " and " << after.size() << " bytes)";
}

INSTANTIATE_TEST_SUITE_P(Designer, RoundTrip, ::testing::ValuesIn(sources()),
                         [](const ::testing::TestParamInfo<Source>& i) { return "t" + i.param.name; });

TEST(RoundTrip, EveryFixtureAndDemoIsThere) {
  EXPECT_GE(fixtureTemplates().size(), 8u);
  EXPECT_GE(demoPackages().size(), 4u);
}

}  // namespace
}  // namespace ventor::designer::test

namespace ventor::designer::test {
namespace {

// The designer's own test data: a demo package's tables with their fields and rows, the way the
// data tree and the preview see them.
TEST(StandaloneDataTest, APackageGivesItsTablesWithFieldsAndRows) {
  StandaloneData data;
  std::string error;
  ASSERT_TRUE(data.open(std::string(VENTOR_SOURCE_DIR) + "/home/brex/faktura.brex", error)) << error;
  EXPECT_EQ(data.names(), (std::vector<std::string>{"HLAVICKA", "POLOZKY"}));
  EXPECT_EQ(data.provider()->names(), data.names());
  for (const std::string& name : data.names()) {
    report::DataSet* ds = data.provider()->find(name);
    ASSERT_NE(ds, nullptr) << name;
    EXPECT_FALSE(ds->fields().empty()) << name;
  }
  EXPECT_FALSE(data.open(std::string(VENTOR_SOURCE_DIR) + "/home/brex/chybi.brex", error));
  EXPECT_NE(error.find("neexistují"), std::string::npos) << error;
}

}  // namespace
}  // namespace ventor::designer::test
