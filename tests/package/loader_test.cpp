#include "package/loader.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "home_fixture.h"
#include "pdf_check.h"
#include "util/U_Registry.h"
#include "util/U_String.h"
#include "util/datetime.h"

using namespace ventor::package;
namespace util = ventor::util;
using ventor::report::Value;
using Result = LoadOutcome::Result;

namespace {

std::vector<std::string> Cp(std::initializer_list<const char*> utf8) {
  std::vector<std::string> out;
  for (const char* l : utf8) out.push_back(util::Utf8ToCp1250(l));
  return out;
}

// The package text with every line that begins with `prefix` removed.
std::string Without(std::string text, const std::string& prefix) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.rfind(prefix, 0) != 0) out += line + "\n";
    start = end + 1;
  }
  return out;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t p = text.find(from);
  EXPECT_NE(p, std::string::npos) << from;
  if (p != std::string::npos) text.replace(p, from.size(), to);
  return text;
}

// The rows of a created table, read through its own table object.
std::vector<std::vector<Value>> TableRows(const std::string& upperName) {
  for (TSelTable& t : Globals().selTables) {
    if (t.table->name() != upperName) continue;
    std::vector<std::vector<Value>> rows;
    t.table->open();
    for (t.table->first(); !t.table->eof(); t.table->next()) {
      rows.emplace_back();
      for (size_t f = 0; f < t.table->dictionary().fields().size(); ++f)
        rows.back().push_back(t.table->value(static_cast<int>(f)));
    }
    t.table->close();
    return rows;
  }
  ADD_FAILURE() << "no table " << upperName;
  return {};
}

}  // namespace

TEST(ScanPackage, CollectsTablesLinksBlocksAndTemplate) {
  const PackageScan scan = ScanPackage(util::Views(Cp({
      "[EXTPROGRAM]DAVoda", "[TableName]A,B", "[Master]A‡B‡IDA‡ID", "[FR3]", "<?xml?>", "<r>[tablename]x</r>",
      "[end_fr3]", "[STRUCTURETABLE]A", "FIELD=ID,FFTINT32,10,0,T,x", "", "[STRUCTURETABLE]B",
      "FIELD=IDA,FFTINT32,10,0,T,x", "[DATAAREA]", "[TABLE]<A>", "<ID>[MASTER]x", "[STRUCTURETABLE]C",
      "FIELD=Z,FFTINT32,10,0,T,x"})));
  // A marker inside the template counts as on any line before the data area.
  EXPECT_EQ(scan.tableList, "<r>x</r>");
  EXPECT_EQ(scan.linkList, util::Utf8ToCp1250("A‡B‡IDA‡ID"));
  ASSERT_EQ(scan.blocks.size(), 2u);
  EXPECT_EQ(scan.blocks[0].name, "A");
  EXPECT_EQ(scan.blocks[0].lines, std::vector<std::string>{"FIELD=ID,FFTINT32,10,0,T,x"});
  // A block directly followed by the data area is complete; nothing after it counts.
  EXPECT_EQ(scan.blocks[1].lines, std::vector<std::string>{"FIELD=IDA,FFTINT32,10,0,T,x"});
  EXPECT_TRUE(scan.hasTemplate);
  EXPECT_EQ(scan.templateLines, (std::vector<std::string>{"<?xml?>", "<r>[tablename]x</r>"}));
}

TEST(ScanPackage, MarkersAreFoundWithoutRegardToCaseAndInAnyBytes) {
  PackageScan scan = ScanPackage(util::Views(Cp({"x[tablename]T1,", "[fr3]", "a", "[End_Fr3] tail",
                                                 "]x[structuretable]T1", "FIELD=A,FFTINT32,10,0,T,x"})));
  EXPECT_EQ(scan.tableList, "xT1,");
  EXPECT_EQ(scan.templateLines, std::vector<std::string>{"a"});
  // "]" before "[" gives no marker: the line is no structure line.
  EXPECT_TRUE(scan.blocks.empty());
  scan = ScanPackage({std::string_view("\0[\x87]\xff", 5), "[", "]", "[[]]"});
  EXPECT_FALSE(scan.hasTemplate);
}

TEST(ParseLinks, CutsLinksAndFields) {
  const auto links = ParseLinks(util::Utf8ToCp1250("H‡P‡IDH‡ID,P‡S‡IDH;IDP‡IDH;ID,"));
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[1].master, "P");
  EXPECT_EQ(links[1].detail, "S");
  EXPECT_EQ(links[1].indexFieldNames, "IDH;IDP");
  EXPECT_EQ(links[1].masterFields, "IDH;ID");
  EXPECT_TRUE(ParseLinks("").empty());
  EXPECT_EQ(ParseLinks("H").at(0).master, "H");
}

TEST(UnnamedTables, ComparesUpperCasedInCodePage1250) {
  const std::vector<std::string> created = Cp({"HLAVIČKA", "POLOZKY", "DALSI"});
  EXPECT_EQ(UnnamedTables(util::Utf8ToCp1250("hlavička,Polozky"), created), Cp({"DALSI"}));
  EXPECT_EQ(UnnamedTables("", created), created);
  EXPECT_EQ(UnnamedTables("DALSI, POLOZKY", created), Cp({"HLAVIČKA", "POLOZKY"}));
  EXPECT_EQ(NoStructureText({"HLAVICKA"}), "   \"HLAVICKA\"");
  EXPECT_EQ(NoStructureText({"A", "B"}), "   \"A\"\r\n   \"B\"");
}

TEST(TemplateFileName, ReplacesTheLastFourCharacters) {
  EXPECT_EQ(TemplateFileName("x.brex"), "x.fr3");
  EXPECT_EQ(TemplateFileName("B.BREX"), "B.fr3");
  EXPECT_EQ(TemplateFileName("../../etc/x.brex"), "x.fr3");
  EXPECT_EQ(TemplateFileName("ab"), "fr3");
}

class LoaderTest : public HomeTest {};

TEST_F(LoaderTest, WorkedExampleUnderCzechFormats) {
  const std::string name = WritePackage("faktura.brex", Fixture("worked_example.brex"));
  const LoadOutcome out = Load(name);
  ASSERT_EQ(out.result, Result::Ok) << out.error;
  EXPECT_TRUE(messages_.boxes.empty());

  // The package record and the tables in the pool.
  ASSERT_EQ(Globals().selArray.size(), 1u);
  EXPECT_EQ(Globals().selArray[0].description, "faktura.brex");
  EXPECT_EQ(Globals().selArray[0].tableNames, "HLAVICKA,POLOZKY");
  EXPECT_EQ(pool_.slotOf("HLAVICKA"), 1);
  EXPECT_EQ(pool_.slotOf("POLOZKY"), 2);
  ASSERT_EQ(out.links.size(), 1u);
  EXPECT_EQ(out.links[0].indexFieldNames, "IDH");

  const auto head = TableRows("HLAVICKA");
  ASSERT_EQ(head.size(), 1u);
  EXPECT_EQ(head[0][1], Value(std::string("2024/0012")));
  EXPECT_EQ(head[0][2], Value(ventor::report::Date{util::EncodeDate(2024, 3, 15)}));
  const auto items = TableRows("POLOZKY");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0][1], Value(std::string("Konzultace\r\n(2 hodiny)")));
  EXPECT_EQ(items[1][2], Value(ventor::report::Currency{3505000}));
  EXPECT_TRUE(Globals().LoadErrors.empty());

  // The template file ends with the template's last line, not with "[end_fr3]".
  EXPECT_EQ(out.templateFile, "faktura.fr3");
  const std::string tmpl = ventor::test::TempDir::Read(Globals().tempPackageDir + "faktura.fr3");
  EXPECT_EQ(tmpl.rfind("<?xml", 0), 0u);
  EXPECT_TRUE(tmpl.ends_with("</TfrxReport>\r\n")) << tmpl.substr(tmpl.size() - 40);
  EXPECT_EQ(std::count(tmpl.begin(), tmpl.end(), '\n'), static_cast<long>(out.templateLines));
}

TEST_F(LoaderTest, MissingPackageShowsNoFileAndChangesNothing) {
  Globals().selArray.push_back(TSelArray{"kept"});
  const LoadOutcome out = Load("chybi.brex");
  EXPECT_EQ(out.result, Result::NoFile);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_NE(messages_.boxes[0].text.find("chybi.brex"), std::string::npos);
  EXPECT_EQ(messages_.boxes[0].flags, ventor::resources::MB_ICONWARNING);
  EXPECT_EQ(Globals().selArray.at(0).description, "kept");
}

struct FailureCase {
  const char* what;
  std::string (*edit)(const std::string&);
  Result result;
  const char* shownPart;  // part of the message text
};

class LoaderFailureTest : public LoaderTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoaderFailureTest, StopsWithItsMessage) {
  const FailureCase& c = GetParam();
  const std::string name = WritePackage("p.brex", c.edit(Fixture("worked_example.brex")));
  const LoadOutcome out = Load(name, kLoadPdf);
  EXPECT_EQ(out.result, c.result) << out.error;
  ASSERT_EQ(messages_.boxes.size(), 1u) << c.what;
  EXPECT_NE(messages_.boxes[0].text.find(c.shownPart), std::string::npos) << messages_.boxes[0].text;
  EXPECT_FALSE(LoadPackage(ctx_, Globals().packageDir, name, kLoadPdf));
}

std::string NoFr3(const std::string& text) { return Without(Without(text, "[FR3]"), "[end_fr3]"); }
std::string NotInTableName(const std::string& text) {
  return Replace(text, "[TableName]HLAVICKA,POLOZKY", "[TableName]POLOZKY");
}
std::string NoTableNameLine(const std::string& text) { return Without(text, "[TableName]"); }
std::string NoIdentifier(const std::string& text) {
  return Replace(text, "[STRUCTURETABLE]POLOZKY", "[STRUCTURETABLE]POL OZKY");
}
std::string RefusedStructure(const std::string& text) {
  return Replace(text, "FIELD=Cena,FFTCURRENCY", "FIELD=Text,FFTCURRENCY");
}
std::string BrokenTemplate(const std::string& text) { return Replace(text, "</TfrxReport>", "</TfrxReportX>"); }
std::string DerivedWithoutParent(const std::string& text) {
  return Replace(Replace(text, "<TfrxReport ", "<inherited ParentReport=\"zaklad.fr3\" "), "</TfrxReport>", "</inherited>");
}
std::string UnitsNoInteger(const std::string& text) {
  return Replace(text, "FFTINT32,10,0,T,Identifikace", "FFTINT32,10 ,0,T,x");
}

INSTANTIATE_TEST_SUITE_P(
    FailureTable, LoaderFailureTest,
    ::testing::Values(FailureCase{"no [FR3]", NoFr3, Result::NoFr3, "(soubor fr3)"},
                      FailureCase{"HLAVICKA missing from [TableName]", NotInTableName, Result::NoStructure,
                                  "\n   \"HLAVICKA\"\n"},
                      FailureCase{"no [TableName] line", NoTableNameLine, Result::NoStructure,
                                  "   \"HLAVICKA\"\r\n   \"POLOZKY\""},
                      FailureCase{"a table name that is no identifier", NoIdentifier, Result::Error,
                                  "není identifikátor"},
                      FailureCase{"a structure the database refuses", RefusedStructure, Result::Error, "dvakrát"},
                      FailureCase{"Units that are no integer", UnitsNoInteger, Result::Error, "není celé číslo"},
                      FailureCase{"a template that cannot be read", BrokenTemplate, Result::Error,
                                  "Šablonu sestavy nelze přečíst"},
                      FailureCase{"a derived template without its parent", DerivedWithoutParent, Result::Error,
                                  "odvozena od šablony zaklad.fr3"}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return "Case" + std::to_string(p.index); });

// A source program's derived template: its parent lies beside the package, not in it.
TEST_F(LoaderTest, ADerivedTemplateTakesItsParentFromBesideThePackage) {
  const std::string package = Fixture("worked_example.brex");
  const size_t from = package.find("<?xml"), to = package.find("[end_fr3]");
  home_.Write("brex/zaklad.fr3", package.substr(from, to - from));
  const std::string derived =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<inherited ParentReport=\"zaklad.fr3\">\n"
      "  <inherited Name=\"Page1\">\n    <inherited Name=\"ReportTitle1\">\n"
      "      <TfrxMemoView Name=\"mOdvozena\" Left=\"0\" Top=\"0\" Width=\"200\" Height=\"18\" Text=\"Kopie\"/>\n"
      "    </inherited>\n  </inherited>\n</inherited>\n";
  const std::string name = WritePackage("odvozena.brex", package.substr(0, from) + derived + package.substr(to));
  Globals().PagesChoice = 0;
  ASSERT_TRUE(LoadPackage(ctx_, Globals().packageDir, name, kLoadPreview));
  const ventor::report::ReportPage& page = fr_.Template().pages.at(0);
  const ventor::report::Band* title = page.findBand("ReportTitle1");
  ASSERT_NE(title, nullptr);
  ASSERT_EQ(title->objects.size(), 2u);
  EXPECT_EQ(title->objects[0].name, "mTitle");
  EXPECT_EQ(title->objects[1].name, "mOdvozena");
  ASSERT_NE(fr_.Prepared(), nullptr);
  EXPECT_EQ(fr_.Prepared()->pageCount(), 1);
}

TEST_F(LoaderTest, NoFr3LeavesTheTablesCreatedAndLinked) {
  const std::string name = WritePackage("p.brex", NoFr3(Fixture("worked_example.brex")));
  EXPECT_EQ(Load(name).result, Result::NoFr3);
  EXPECT_TRUE(util::FileExists(Globals().tempPackageDir + "HLAVICKA.FF2"));
  EXPECT_EQ(pool_.ffTable(2).master(), &pool_.ffTable(1));
  EXPECT_FALSE(util::FileExists(Globals().tempPackageDir + "p.fr3"));
}

TEST_F(LoaderTest, ANameInTableNameWithoutABlockIsIgnored) {
  const std::string name = WritePackage(
      "p.brex", Replace(Fixture("worked_example.brex"), "[TableName]HLAVICKA,POLOZKY", "[TableName]HLAVICKA,POLOZKY,NIC"));
  EXPECT_EQ(Load(name).result, Result::Ok);
}

TEST_F(LoaderTest, MarkersInsideDataValuesDoNotChangeTheScan) {
  std::string text = Fixture("worked_example.brex");
  text = Replace(text, "<Text>Cestovné", "<Text>[MASTER]X‡Y‡Z‡W [FR3]");
  text += "<Cislo>[STRUCTURETABLE]NOVA\n[TableName]NIC\n";
  const LoadOutcome out = Load(WritePackage("p.brex", text));
  ASSERT_EQ(out.result, Result::Ok) << out.error;
  EXPECT_EQ(out.links.size(), 1u);
  EXPECT_EQ(Globals().selTables.size(), 2u);
  EXPECT_EQ(TableRows("POLOZKY").at(1).at(1), Value(std::string("[MASTER]X\r\nY\r\nZ\r\nW [FR3]")));
}

TEST_F(LoaderTest, ElevenTablesLoadAndTheEleventhIsNotVisibleToTheReport) {
  std::string text = "[EXTPROGRAM]DAVoda\n[TableName]";
  for (int i = 1; i <= 11; ++i) text += "T" + std::to_string(i) + ",";
  text += "\n[FR3]\n<?xml version=\"1.0\"?>\n<TfrxReport/>\n[end_fr3]\n";
  for (int i = 1; i <= 11; ++i) text += "[STRUCTURETABLE]T" + std::to_string(i) + "\nFIELD=A,FFTINT32,10,0,F,x\n";
  text += "[DATAAREA]\n[TABLE]<T11>\n<A>11\n[TABLE]<T1>\n<A>1\n";
  const LoadOutcome out = Load(WritePackage("p.brex", text));
  ASSERT_EQ(out.result, Result::Ok) << out.error;
  ASSERT_EQ(Globals().selTables.size(), 11u);
  EXPECT_EQ(pool_.slotOf("T10"), 10);
  EXPECT_EQ(pool_.slotOf("T11"), 0);
  EXPECT_EQ(pool_.find("T11"), nullptr);
  EXPECT_NE(pool_.find("T1"), nullptr);
  EXPECT_EQ(TableRows("T11").at(0).at(0), Value(int64_t{11}));
  EXPECT_TRUE(messages_.boxes.empty());
}

TEST_F(LoaderTest, TablesWhoseNamesDifferOnlyInCaseKeepTheirOwnColumnsAndRows) {
  const std::string text =
      "[EXTPROGRAM]Fidelity\n[TableName]Firma,firma\n[FR3]\n<?xml version=\"1.0\"?>\n<TfrxReport/>\n[end_fr3]\n"
      "[STRUCTURETABLE]Firma\nFIELD=NAZEV,FFTSHORTSTRING,20,0,F,x\n"
      "[STRUCTURETABLE]firma\nFIELD=MESTO,FFTSHORTSTRING,20,0,F,x\n"
      "[DATAAREA]\n[TABLE]<Firma>\n<NAZEV>Alfa\n[TABLE]<firma>\n<MESTO>Brno\n[TABLE]<FIRMA>\n<NAZEV>Beta\n";
  const LoadOutcome out = Load(WritePackage("p.brex", text));
  ASSERT_EQ(out.result, Result::Ok) << out.error;
  EXPECT_TRUE(Globals().LoadErrors.empty()) << util::Cp1250ToUtf8(Globals().LoadErrors.at(0));
  ASSERT_EQ(Globals().selTables.size(), 2u);
  EXPECT_EQ(Globals().selTables[1].table->tableName(), "firma_2");

  pool_.OpenDatasets(true);
  ventor::report::DataSet* upper = pool_.find("Firma");
  ventor::report::DataSet* lower = pool_.find("firma");
  ASSERT_TRUE(upper && lower);
  ASSERT_NE(upper, lower);
  EXPECT_EQ(upper->fields().at(0).name, "NAZEV");
  EXPECT_EQ(lower->fields().at(0).name, "MESTO");
  EXPECT_EQ(upper->rowCount(), 2);  // "[TABLE]<FIRMA>" goes to the first of the two
  EXPECT_EQ(lower->rowCount(), 1);
  EXPECT_EQ(pool_.find("FIRMA"), upper);
  pool_.OpenDatasets(false);
}

TEST_F(LoaderTest, TablesWhoseNamesDifferOnlyBeyondThe31stCharacterAreKeptApart) {
  const std::string a = "Tabulka_s_velmi_dlouhym_nazvem_A", b = "Tabulka_s_velmi_dlouhym_nazvem_B";
  const std::string text = "[TableName]" + a + "," + b + "\n[FR3]\n<?xml version=\"1.0\"?>\n<TfrxReport/>\n[end_fr3]\n" +
                           "[STRUCTURETABLE]" + a + "\nFIELD=X,FFTINT32,10,0,F,x\n" + "[STRUCTURETABLE]" + b +
                           "\nFIELD=Y,FFTINT32,10,0,F,x\n" + "[DATAAREA]\n[TABLE]<" + b + ">\n<Y>2\n[TABLE]<" + a +
                           ">\n<X>1\n";
  ASSERT_EQ(Load(WritePackage("p.brex", text)).result, Result::Ok);
  EXPECT_TRUE(Globals().LoadErrors.empty());
  EXPECT_EQ(TableRows(util::UpperCaseAscii(a)).at(0).at(0), Value(int64_t{1}));
  EXPECT_EQ(TableRows(util::UpperCaseAscii(b)).at(0).at(0), Value(int64_t{2}));
}

TEST_F(LoaderTest, ErrorsOfTheDataAreaGetTheClosingLineWithTheErrorsSwitch) {
  const std::string text = Replace(Fixture("worked_example.brex"), "<Cena>350,50", "<Cena>350.50");
  home_.Write("SOURCEVENTOR/glass.wav", "RIFF");
  host_.selected = "faktura.brex {DAVoda}";

  ASSERT_EQ(Load(WritePackage("p.brex", text)).result, Result::Ok);
  EXPECT_EQ(Globals().LoadErrors.size(), 1u);  // without the switch: no closing line
  EXPECT_EQ(host_.marks, 0);

  Globals().ErrorsSwitch = true;
  ASSERT_EQ(Load("p.brex").result, Result::Ok);
  ASSERT_EQ(Globals().LoadErrors.size(), 2u);
  EXPECT_EQ(util::Cp1250ToUtf8(Globals().LoadErrors[0]), "Table: \"POLOZKY\"  proměnná: \"Cena\"  ...neexistuje");
  EXPECT_EQ(util::Cp1250ToUtf8(Globals().LoadErrors[1]), "\r\nPlatí pro tiskopis: faktura.brex {DAVoda}");
  EXPECT_EQ(host_.resets, 1);
  EXPECT_EQ(host_.marks, 1);
  EXPECT_EQ(host_.sounds, std::vector<std::string>{Globals().resourceDir + "glass.wav"});

  // With no item of the report list selected, the closing line names the package.
  host_.selected.clear();
  ASSERT_EQ(Load("p.brex").result, Result::Ok);
  EXPECT_EQ(util::Cp1250ToUtf8(Globals().LoadErrors.back()), "\r\nPlatí pro tiskopis: p.brex");
}

TEST_F(LoaderTest, TwoLoadsInARowStartFromAnEmptyPool) {
  ASSERT_EQ(Load(WritePackage("a.brex", Fixture("worked_example.brex"))).result, Result::Ok);
  const std::string text = "[TableName]JINA\n[FR3]\n<?xml version=\"1.0\"?>\n<TfrxReport/>\n[end_fr3]\n"
                           "[STRUCTURETABLE]JINA\nFIELD=A,FFTINT32,10,0,F,x\n[DATAAREA]\n";
  ASSERT_EQ(Load(WritePackage("b.brex", text)).result, Result::Ok);
  EXPECT_EQ(pool_.slotOf("JINA"), 1);
  EXPECT_EQ(pool_.find("HLAVICKA"), nullptr);
  EXPECT_EQ(Globals().selTables.size(), 1u);
  // A table without rows in the data area holds one empty row.
  EXPECT_EQ(TableRows("JINA").size(), 1u);
}

TEST_F(LoaderTest, LinksOfATableToItselfOrInARingAreRefusedAsLoadErrors) {
  const std::string name = WritePackage(
      "p.brex", Replace(Fixture("worked_example.brex"), "[Master]HLAVICKA‡POLOZKY‡IDH‡ID",
                        "[Master]HLAVICKA‡HLAVICKA‡ID‡ID,HLAVICKA‡POLOZKY‡IDH‡ID,POLOZKY‡HLAVICKA‡ID‡IDH"));
  ASSERT_EQ(Load(name).result, Result::Ok);
  EXPECT_EQ(pool_.ffTable(1).master(), nullptr);
  EXPECT_EQ(pool_.ffTable(2).master(), &pool_.ffTable(1));
  EXPECT_EQ(Globals().LoadErrors,
            Cp({"Vazba \"HLAVICKA‡HLAVICKA‡ID‡ID\"  ...tabulka by byla podřízená sama sobě; vazba se nepoužije",
                "Vazba \"POLOZKY‡HLAVICKA‡ID‡IDH\"  ...tabulky by na sebe odkazovaly v kruhu; vazba se nepoužije"}));
  // The rows are there for the report.
  EXPECT_EQ(TableRows("HLAVICKA").size(), 1u);
  EXPECT_EQ(TableRows("POLOZKY").size(), 2u);
}

TEST_F(LoaderTest, APackageOfMoreTablesThanTheLimitIsRefusedBeforeAnyIsCreated) {
  auto package = [](int tables) {
    std::string text = "[TableName]\n[FR3]\n<?xml version=\"1.0\"?>\n<TfrxReport/>\n[end_fr3]\n";
    for (int i = 0; i < tables; ++i) text += "[STRUCTURETABLE]T" + std::to_string(i) + "\nFIELD=A,FFTINT32,10,0,F,x\n";
    return text + "[DATAAREA]\n";
  };
  Globals().loadSettings.maxTables = 3;
  const LoadOutcome out = Load(WritePackage("p.brex", package(4)));
  EXPECT_EQ(out.result, Result::Error);
  EXPECT_EQ(out.error, "p.brex: balíček definuje 4 tabulek, nejvýše se jich smí načíst 3 (nastavení MaxTables).");
  EXPECT_TRUE(Globals().selTables.empty());
  EXPECT_FALSE(util::FileExists(Globals().tempPackageDir + "T0.FF2"));
  EXPECT_EQ(Load(WritePackage("q.brex", package(3))).result, Result::NoStructure);  // none is in [TableName]
  EXPECT_EQ(Globals().selTables.size(), 3u);
}

TEST_F(LoaderTest, AFolderOfTheProcessesOwnHoldsOnlyTheLoadInHand) {
  // The window's folder keeps the tables of earlier loads; a folder of a process's own starts
  // every load empty.
  const std::string other = "[TableName]JINA\n[FR3]\n<?xml version=\"1.0\"?>\n<TfrxReport/>\n[end_fr3]\n"
                            "[STRUCTURETABLE]JINA\nFIELD=A,FFTINT32,10,0,F,x\n[DATAAREA]\n";
  ASSERT_EQ(Load(WritePackage("a.brex", Fixture("worked_example.brex"))).result, Result::Ok);
  ASSERT_EQ(Load(WritePackage("b.brex", other)).result, Result::Ok);
  EXPECT_TRUE(util::FileExists(Globals().tempPackageDir + "HLAVICKA.FF2"));
  {
    TempPackageFolderClaim own(false);
    ASSERT_TRUE(own.own());
    ASSERT_EQ(Load("a.brex").result, Result::Ok);
    EXPECT_TRUE(util::FileExists(Globals().tempPackageDir + "HLAVICKA.FF2"));
    ASSERT_EQ(Load("b.brex").result, Result::Ok);
    EXPECT_TRUE(util::FileExists(Globals().tempPackageDir + "JINA.FF2"));
    EXPECT_TRUE(util::FileExists(Globals().tempPackageDir + "b.fr3"));
    EXPECT_FALSE(util::FileExists(Globals().tempPackageDir + "HLAVICKA.FF2"));
    EXPECT_FALSE(util::FileExists(Globals().tempPackageDir + "a.fr3"));
    EXPECT_EQ(TableRows("JINA").size(), 1u);
  }
  EXPECT_EQ(Globals().tempPackageDir, home_ / "brex_tmp/");
}

TEST_F(LoaderTest, PreviewShowsThePreparedReportThroughThePresenter) {
  const std::string name = WritePackage("f.brex", Fixture("worked_example.brex"));
  Globals().PagesChoice = 0;
  EXPECT_TRUE(LoadPackage(ctx_, Globals().packageDir, name, kLoadPreview));
  EXPECT_EQ(preview_.requests(), 1);
  ASSERT_NE(fr_.Prepared(), nullptr);
  EXPECT_EQ(fr_.Prepared()->pageCount(), 1);
  EXPECT_EQ(fr_.MainReport.previewOptions.zoomMode, ZoomMode::ManyPages);
  EXPECT_TRUE(fr_.frxPDFExport1.showDialog);
  EXPECT_EQ(util::SettingInteger("Program", "PreviewProsel", 0, 0), 1);
  // A load of type 0 neither shows nor exports.
  EXPECT_FALSE(LoadPackage(ctx_, Globals().packageDir, name, kLoadOnly));
  EXPECT_EQ(preview_.requests(), 1);
}

TEST_F(LoaderTest, APlainPdfAfterAProtectedOneHasNoPasswords) {
  const std::string name = WritePackage("f.brex", Fixture("worked_example.brex"));
  ExportTarget& t = Globals().pdfTarget;
  t.outputDir = home_.path();
  t.fileName = "chraneny.pdf";
  t.ownerPassword = "vlastnik";
  t.userPassword = "ctenar";
  ASSERT_TRUE(LoadPackage(ctx_, Globals().packageDir, name, kLoadPdfProtected));
  t.fileName = "volny.pdf";
  ASSERT_TRUE(LoadPackage(ctx_, Globals().packageDir, name, kLoadPdf));
  EXPECT_SOUND_PDF(home_ / "chraneny.pdf", "ctenar");
  EXPECT_SOUND_PDF(home_ / "volny.pdf");
  EXPECT_EQ(std::system(("qpdf --requires-password " + home_.path() + "chraneny.pdf").c_str()), 0);
  EXPECT_EQ(WEXITSTATUS(std::system(("qpdf --requires-password " + home_.path() + "volny.pdf").c_str())), 2);
  EXPECT_TRUE(fr_.frxPDFExport1.ownerPassword.empty());
}

TEST_F(LoaderTest, ACancelledReportWritesNothingAndKeepsTheEarlierFile) {
  const std::string name = WritePackage("f.brex", Fixture("worked_example.brex"));
  ExportTarget& t = Globals().pdfTarget;
  t.outputDir = home_.path();
  for (const char* file : {"f.pdf", "f.txt"}) {
    SCOPED_TRACE(file);
    t.fileName = file;
    t.format = std::string(file).ends_with(".pdf") ? ExportFormat::Pdf : ExportFormat::Text;
    home_.Write(file, "the earlier file");
    host_.stopAtPage = 1;
    const LoadOutcome out = Load(name, kLoadPdf);
    EXPECT_EQ(out.result, Result::Cancelled);
    EXPECT_TRUE(fr_.Cancelled());
    EXPECT_EQ(ventor::test::TempDir::Read(home_ / file), "the earlier file");
    EXPECT_TRUE(Shown().empty());
    host_.stopAtPage = 0;
    EXPECT_TRUE(LoadPackage(ctx_, Globals().packageDir, name, kLoadPdf));
    EXPECT_NE(ventor::test::TempDir::Read(home_ / file), "the earlier file");
    if (t.format == ExportFormat::Pdf) {
      EXPECT_SOUND_PDF(home_ / file);
    }
  }
  // The preview opens while its report fills; a fill stopped there is no previewed report.
  host_.stopAtPage = 1;
  EXPECT_FALSE(LoadPackage(ctx_, Globals().packageDir, name, kLoadPreview));
  EXPECT_TRUE(fr_.Cancelled());
  EXPECT_EQ(fr_.Prepared()->pageCount(), 0);
}
