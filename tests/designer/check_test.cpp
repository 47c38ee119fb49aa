// The report check and the expression check: what each finds, in Czech, and where.
#include <gtest/gtest.h>

#include "designer/edits.h"
#include "designer/report_check.h"
#include "designer_support.h"
#include "report/data/memory_dataset.h"

namespace ventor::designer::test {
namespace {

report::MemoryDataProvider invoiceData() {
  report::MemoryDataProvider data;
  data.add("HLAVICKA", {{"Cislo", report::FieldKind::Integer}, {"Odberatel", report::FieldKind::String}});
  data.add("POLOZKY", {{"Text", report::FieldKind::String}, {"Cena", report::FieldKind::Currency}});
  return data;
}

std::vector<std::string> messages(const std::vector<Problem>& problems) {
  std::vector<std::string> out;
  for (const Problem& p : problems) out.push_back(p.message);
  return out;
}

const Problem* find(const std::vector<Problem>& problems, const std::string& part) {
  for (const Problem& p : problems)
    if (p.message.find(part) != std::string::npos) return &p;
  return nullptr;
}

TEST(ReportCheck, TheSoundInvoiceHasNoProblems) {
  auto doc = invoice();
  auto data = invoiceData();
  const auto problems = checkReport(doc->tmpl(), DataCatalog::build(doc->tmpl(), &data));
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(messages(problems));
}

TEST(ReportCheck, FindsWhatWouldPrintWrongAndNamesTheObject) {
  report::Template t = report::readTemplate(kInvoice);
  const ObjectRef cislo = objectRef(t, "Cislo"), text = objectRef(t, "Text"), cena = objectRef(t, "Cena");
  findObject(t, cislo)->top = 30;  // 30 + 20 > 40: out of the master band
  findObject(t, cena)->left = 250;  // over Text in the detail band
  findObject(t, text)->memo()->text = "[IIF(<POLOZKY.\"Text\"> = '', 'x']";
  findObject(t, objectRef(t, "Odberatel"))->memo()->text = "[HLAVICKA.\"Ulice\"]";
  findObject(t, objectRef(t, "Razitko"))->left = 700;  // beyond the printable width
  t.pages[0].bands[static_cast<size_t>(bandIndex(t, "DetailData1"))].dataSetName = "RADKY";
  t.pages[0].bands[static_cast<size_t>(bandIndex(t, "DetailData1"))].dataSet.clear();
  auto data = invoiceData();
  const auto problems = checkReport(t, DataCatalog::build(t, &data));

  const Problem* outside = find(problems, "Objekt Cislo přesahuje pás MasterData1.");
  ASSERT_NE(outside, nullptr) << ::testing::PrintToString(messages(problems));
  EXPECT_EQ(outside->object, cislo);
  const Problem* overlap = find(problems, "Objekty Text a Cena se v datovém pásu DetailData1 překrývají.");
  ASSERT_NE(overlap, nullptr) << ::testing::PrintToString(messages(problems));
  EXPECT_EQ(overlap->band, bandIndex(t, "DetailData1"));
  const Problem* expr = find(problems, "(Text)");
  ASSERT_NE(expr, nullptr);
  EXPECT_NE(expr->message.find("chybí „)“"), std::string::npos) << expr->message;
  EXPECT_EQ(expr->object, text);
  EXPECT_NE(find(problems, "Pole HLAVICKA.\"Ulice\" v testovacích datech není."), nullptr);
  EXPECT_NE(find(problems, "Objekt Razitko leží mimo tiskovou plochu stránky Page1."), nullptr);
  EXPECT_NE(find(problems, "Datový pás DetailData1: datová sada RADKY v testovacích datech není."), nullptr);
}

TEST(ReportCheck, WithoutDataDatasetsAreLookedUpInTheReportsList) {
  auto doc = invoice();
  report::Template t = doc->tmpl();
  EXPECT_TRUE(checkReport(t, DataCatalog::build(t, nullptr)).empty());
  t.datasets.pop_back();
  const auto problems = checkReport(t, DataCatalog::build(t, nullptr));
  EXPECT_NE(find(problems, "Datový pás DetailData1: datová sada POLOZKY není v seznamu dat sestavy."), nullptr)
      << ::testing::PrintToString(messages(problems));
}

TEST(ReportCheck, BandsNothingPrintsAndSubreportsWithoutTheirPage) {
  auto doc = invoice();
  doc->execute(addBand(doc->tmpl(), 0, report::BandType::Child));
  doc->execute(addObject(doc->tmpl(), 0, bandIndex(doc->tmpl(), "Footer1"), NewObject::Subreport, RectD{}));
  report::Template t = doc->tmpl();
  t.pages[0].bands[static_cast<size_t>(bandIndex(t, "Footer1"))].objects.back().props = report::SubreportProps{"Nikde", false};
  const auto problems = checkReport(t, DataCatalog::build(t, nullptr));
  const Problem* child = find(problems, "Pás Child2: nebude vytištěn");
  ASSERT_NE(child, nullptr) << ::testing::PrintToString(messages(problems));
  EXPECT_EQ(child->band, bandIndex(t, "Child2"));
  EXPECT_NE(find(problems, "odkazuje na stránku Nikde, která neexistuje"), nullptr);
}

TEST(ExpressionCheck, SaysInCzechWhatIsWrong) {
  auto doc = invoice();
  auto data = invoiceData();
  const DataCatalog catalog = DataCatalog::build(doc->tmpl(), &data);
  const report::Template& t = doc->tmpl();
  EXPECT_TRUE(checkExpression(t, catalog, "<HLAVICKA.\"Cislo\"> + 1", false).empty());
  EXPECT_TRUE(checkExpression(t, catalog, "Celkem: [SUM(<POLOZKY.\"Cena\">, DetailData1)] Kč", true).empty());
  EXPECT_TRUE(checkExpression(t, catalog, "", false).empty());

  auto one = [&](std::string_view text, bool memo) {
    const auto faults = checkExpression(t, catalog, text, memo);
    return faults.size() == 1 ? faults[0] : ::testing::PrintToString(faults);
  };
  EXPECT_NE(one("IIF(1 = 1, 'a'", false).find("chybí „)“"), std::string::npos);
  EXPECT_NE(one("Neznama(1)", false).find("Neznama"), std::string::npos);
  EXPECT_EQ(one("Cena: [POLOZKY.\"Cena\"", true), "Výraz začatý „[“ nemá konec „]“.");
  EXPECT_EQ(one("[POLOZKY.\"Mnozstvi\"]", true), "Pole POLOZKY.\"Mnozstvi\" v testovacích datech není.");
  EXPECT_EQ(one("<SKLAD.\"Kus\">", false), "Datová sada SKLAD v testovacích datech není.");
  EXPECT_NE(one("1 +", false).find("Výraz „1 +“"), std::string::npos);
}

}  // namespace
}  // namespace ventor::designer::test
