// Every real template of the fixtures fills: with empty datasets and with a few generated
// rows in datasets named after the template's own.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <regex>
#include <set>

#include "fill_support.h"
#include "pdf_check.h"
#include "report/fr3/fr3.h"
#include "report/output/pdf.h"
#include "temp_dir.h"
#include "util/text_file.h"

namespace ventor::report::test {
namespace {

std::vector<std::string> fixtureTemplates() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(std::string(VENTOR_SHARED_DIR) + "/fixtures/fr3"))
    if (e.path().extension() == ".fr3") out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The fields the template names for each dataset (Alias."Field" in any attribute).
std::map<std::string, std::set<std::string>> namedFields(const std::string& path) {
  std::map<std::string, std::set<std::string>> out;
  const std::string xml = util::ReadFileBytes(path);
  const std::regex ref(R"re(([A-Za-z_][A-Za-z0-9_ ]*)\.&#34;([^&]+)&#34;)re");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), ref); it != std::sregex_iterator(); ++it)
    out[(*it)[1]].insert((*it)[2]);
  return out;
}

void addDataSets(const Template& t, const std::string& path, int rows, Provider& data) {
  auto fields = namedFields(path);
  std::set<std::string> done;
  auto add = [&](const std::string& alias) {
    if (alias.empty() || !done.insert(alias).second) return;
    std::vector<FieldDef> defs;
    for (const auto& [ds, names] : fields)
      if (util::SameTextAscii(ds, alias))
        for (const auto& f : names) defs.push_back({f, FieldKind::String});
    if (defs.empty()) defs.push_back({"ID", FieldKind::Integer});
    std::vector<std::vector<Value>> values;
    for (int r = 0; r < rows; ++r) {
      std::vector<Value> row;
      for (const auto& d : defs) row.push_back(Value(d.name + " " + std::to_string(r + 1)));
      values.push_back(row);
    }
    addRows(data, alias, defs, values);
  };
  for (const DataSetRef& d : t.datasets) add(d.dataSetName.empty() ? d.dataSet : d.dataSetName);
  for (const ReportPage& p : t.pages) {
    add(t.dataSetAlias(p.dataSet, p.dataSetName));
    for (const Band& b : p.bands) add(t.dataSetAlias(b.dataSet, b.dataSetName));
  }
}

TEST(FillFixtures, EveryTemplateFillsWithEmptyAndWithSmallData) {
  const auto files = fixtureTemplates();
  ASSERT_GE(files.size(), 8u);
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const Template t = readTemplateFile(path);
    for (int rows : {0, 3}) {
      Provider data;
      addDataSets(t, path, rows, data);
      CollectSink sink;
      const FillResult r = fill(t, data, sink);
      EXPECT_TRUE(sink.finished);
      EXPECT_EQ(r.totalPages, static_cast<int>(sink.pages.size()));
      EXPECT_GE(r.totalPages, 1) << rows;
      for (const auto& page : sink.resolved) {
        EXPECT_GT(page->widthMm, 10);
        EXPECT_GT(page->heightMm, 10);
        EXPECT_TRUE(page->deferred.empty());
        for (const auto& o : page->objects)
          if (const auto* text = std::get_if<TextItem>(&o)) {
            EXPECT_TRUE(std::isfinite(text->box.x) && std::isfinite(text->box.y));
            EXPECT_LE(text->runStart + text->runCount, page->runs.size());
          }
      }
      for (const auto& w : r.warnings) std::cout << "  " << std::filesystem::path(path).filename().string() << ": " << w << "\n";
    }
  }
}

// Every real template through the PDF writer: a sound file (qpdf --check), the same with one
// page worker as with four.
TEST(FillFixtures, EveryTemplateGivesASoundPdfWhateverTheWorkers) {
  ventor::test::TempDir dir;
  for (const std::string& path : fixtureTemplates()) {
    SCOPED_TRACE(path);
    const Template t = readTemplateFile(path);
    std::vector<std::string> files;
    for (const int threads : {1, 4}) {
      Provider data;
      addDataSets(t, path, 3, data);
      PdfOptions o;
      o.threads = threads;
      o.creationTime = 1717236000;
      o.documentId = "00112233445566778899AABBCCDDEEFF";
      const std::string pdf = dir / (std::filesystem::path(path).stem().string() + "-" + std::to_string(threads) + ".pdf");
      PdfWriter writer(pdf, o);
      FillOptions options;
      options.runDateTime = 45000LL * 86400000LL;
      fillReport(t, data, options, writer);
      EXPECT_SOUND_PDF(pdf);
      files.push_back(util::ReadFileBytes(pdf));
    }
    EXPECT_TRUE(files[0] == files[1]) << "one and four workers write different files";
  }
}

}  // namespace
}  // namespace ventor::report::test
