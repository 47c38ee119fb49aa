#include <gtest/gtest.h>
#include <zlib.h>

#include <QString>

#include "report/fr3/fr3.h"
#include "report/fr3/property_stream.h"
#include "report/model/template_bands.h"
#include "temp_dir.h"
#include "util/cp1250.h"

namespace ventor::report {
namespace {

std::string Fixture(const std::string& name) { return std::string(VENTOR_SHARED_DIR) + "/fixtures/fr3/" + name; }

// A template with one page around the given page content.
std::string Wrap(const std::string& pageContent, const std::string& pageAttrs = "", const std::string& root = "") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"6.9.14\" " + root +
         ">\n<TfrxReportPage Name=\"Page1\" " + pageAttrs + ">\n" + pageContent + "\n</TfrxReportPage>\n</TfrxReport>\n";
}

const Band& BandNamed(const ReportPage& p, const std::string& name) {
  const Band* b = p.findBand(name);
  if (!b) throw std::runtime_error("no band " + name);
  return *b;
}

const View& ObjectNamed(const ReportPage& p, const std::string& name) {
  for (const Band& b : p.bands)
    for (const View& v : b.objects)
      if (v.name == name) return v;
  for (const View& v : p.objects)
    if (v.name == name) return v;
  throw std::runtime_error("no object " + name);
}

std::string NameOf(const ReportPage& p, int bandIndex) {
  return bandIndex < 0 ? "-" : p.bands[static_cast<size_t>(bandIndex)].name;
}

bool Mentions(const std::vector<Diagnostic>& d, const std::string& what) {
  for (const Diagnostic& x : d)
    if (x.message.find(what) != std::string::npos) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// The real templates

class FixtureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FixtureTest, LoadsAndRoundTrips) {
  std::vector<Diagnostic> diags;
  Template t = readTemplateFile(Fixture(GetParam()), &diags);
  ASSERT_FALSE(t.pages.empty());
  for (const ReportPage& p : t.pages) {
    std::vector<Diagnostic> structureDiags;
    BandStructure s = deriveBandStructure(p, &structureDiags);
    EXPECT_TRUE(s.unbound.empty()) << GetParam();
  }
  // read -> write -> read gives the same model, and writing is stable.
  const std::string written = writeTemplate(t);
  std::vector<Diagnostic> again;
  Template t2 = readTemplate(written, &again);
  EXPECT_EQ(t, t2);
  EXPECT_EQ(written, writeTemplate(t2));
}

INSTANTIATE_TEST_SUITE_P(All, FixtureTest,
                         ::testing::Values("002.fr3", "003.fr3", "004.fr3", "007.fr3", "009.fr3", "011.fr3", "019.fr3",
                                           "026.fr3"));

TEST(Fixture002, MasterDetailSubdetail) {
  Template t = readTemplateFile(Fixture("002.fr3"));
  ASSERT_EQ(t.datasets.size(), 3u);
  EXPECT_EQ(t.datasets[1].dataSet, "frxdsOrders");
  EXPECT_EQ(t.datasets[1].dataSetName, "Orders");
  ASSERT_NE(t.findVariable("username"), nullptr);
  EXPECT_EQ(t.findVariable("UserName")->value, "'Nancy Davolio'");
  const ReportPage& p = t.pages[0];
  BandStructure s = deriveBandStructure(p);
  ASSERT_EQ(s.dataBands.size(), 3u);
  ASSERT_EQ(s.roots.size(), 1u);
  const DataBandNode& customer = s.dataBands[static_cast<size_t>(s.roots[0])];
  EXPECT_EQ(NameOf(p, customer.band), "CustomerBand");
  ASSERT_EQ(customer.details.size(), 1u);
  const DataBandNode& order = s.dataBands[static_cast<size_t>(customer.details[0])];
  EXPECT_EQ(NameOf(p, order.band), "OrderBand");
  EXPECT_EQ(order.level, 2);
  ASSERT_EQ(order.details.size(), 1u);
  const DataBandNode& detail = s.dataBands[static_cast<size_t>(order.details[0])];
  EXPECT_EQ(NameOf(p, detail.band), "OrderDetilBand");
  EXPECT_EQ(NameOf(p, detail.footer), "Footer1");
  EXPECT_EQ(NameOf(p, customer.footer), "-");
  EXPECT_EQ(NameOf(p, s.pageHeader), "PageHeader1");
  EXPECT_EQ(NameOf(p, s.pageFooter), "PageFooter1");
  EXPECT_EQ(NameOf(p, s.childOf[static_cast<size_t>(customer.band)]), "Child1");

  const Band& cb = BandNamed(p, "CustomerBand");
  EXPECT_EQ(cb.filter, "<Customers.\"COUNTRY\"> = 'Canada'");
  EXPECT_TRUE(cb.startNewPage);
  EXPECT_TRUE(cb.stretched);
  EXPECT_TRUE(BandNamed(p, "OrderBand").keepFooter);
  EXPECT_TRUE(BandNamed(p, "OrderBand").keepTogether);

  const View& company = ObjectNamed(p, "CustomersCOMPANYNAME");
  ASSERT_NE(company.memo(), nullptr);
  EXPECT_TRUE(company.memo()->allowHtmlTags);
  EXPECT_EQ(company.memo()->formats.size(), 4u);
  EXPECT_EQ(company.memo()->hAlign, HAlign::Center);
  EXPECT_EQ(company.memo()->gapX, 4);
  EXPECT_EQ(company.font.height, -15);
  EXPECT_FALSE(company.parentFont);
  EXPECT_EQ(company.fill.backColor, Color{13434879});

  // Per-side lines override the frame's style and colour.
  const View& m18 = ObjectNamed(p, "Memo18");
  EXPECT_EQ(m18.frame.sides, kFrameLeft | kFrameRight | kFrameBottom);
  EXPECT_EQ(m18.frame.style, LineStyle::Dot);
  EXPECT_EQ(m18.frame.line(kFrameLeft).style, LineStyle::Solid);
  EXPECT_EQ(m18.frame.line(kFrameLeft).color, Color{4643583});
  EXPECT_EQ(m18.frame.line(kFrameTop).style, LineStyle::Dot);
  EXPECT_EQ(m18.frame.line(kFrameTop).color, kBlack);

  const View& date = ObjectNamed(p, "OrdersORDERDATE");
  EXPECT_EQ(date.memo()->displayFormat.kind, FormatKind::DateTime);
  EXPECT_EQ(date.memo()->displayFormat.formatStr, "yyyy-mm-dd");
  EXPECT_EQ(ObjectNamed(p, "SysMemo1").kind, ObjectKind::SysMemo);
  EXPECT_EQ(ObjectNamed(p, "Line1").line()->diagonal, true);
  EXPECT_FALSE(t.usesScript());
}

TEST(Fixture003, TwoLevelGroups) {
  Template t = readTemplateFile(Fixture("003.fr3"));
  const ReportPage& p = t.pages[0];
  BandStructure s = deriveBandStructure(p);
  ASSERT_EQ(s.dataBands.size(), 1u);
  const DataBandNode& n = s.dataBands[0];
  ASSERT_EQ(n.groups.size(), 2u);
  EXPECT_EQ(NameOf(p, n.groups[0].header), "GroupHeader1");
  EXPECT_EQ(NameOf(p, n.groups[0].footer), "-");
  EXPECT_EQ(NameOf(p, n.groups[1].header), "GroupHeader2");
  EXPECT_EQ(NameOf(p, n.groups[1].footer), "GroupFooter1");
  EXPECT_EQ(BandNamed(p, "GroupHeader1").condition, "CustomerOrders.\"CUSTOMERID\"");
  EXPECT_TRUE(BandNamed(p, "GroupHeader1").startNewPage);
  EXPECT_TRUE(BandNamed(p, "GroupHeader2").keepChild);
  const View& line = ObjectNamed(p, "Line4");
  EXPECT_DOUBLE_EQ(line.height, -22.67718);
  EXPECT_DOUBLE_EQ(line.left, 75.5906);
  EXPECT_EQ(line.frame.color, Color{13421772});
}

TEST(Fixture004, QrCodeAndScript) {
  Template t = readTemplateFile(Fixture("004.fr3"));
  EXPECT_TRUE(t.datasets.empty());
  EXPECT_TRUE(t.usesScript());
  EXPECT_NE(t.scriptText.find("GenerateCodedText"), std::string::npos);
  const View& qr = t.pages[0].objects.at(0);
  EXPECT_EQ(qr.kind, ObjectKind::Barcode2D);
  ASSERT_NE(qr.barcode(), nullptr);
  EXPECT_TRUE(qr.barcode()->twoD);
  EXPECT_EQ(qr.barcode()->barType, "bcCodeQR");
  EXPECT_EQ(qr.barcode()->text, "12345678");
  EXPECT_TRUE(qr.barcode()->textAsHex);
  EXPECT_FALSE(qr.barcode()->showText);
  EXPECT_EQ(qr.stretchMode, StretchMode::ActualHeight);
  bool encoding = false;
  for (const Attribute& a : qr.barcode()->properties) encoding |= a.name == "Encoding" && a.value == "qrUTF8BOM";
  EXPECT_TRUE(encoding);
}

TEST(Fixture007, PropDataListsPageDataSetAndPicture) {
  std::vector<Diagnostic> diags;
  Template t = readTemplateFile(Fixture("007.fr3"), &diags);
  ASSERT_EQ(t.datasets.size(), 3u);  // from the root PropData stream
  EXPECT_EQ(t.datasets[0].dataSet, "frxDBDS_Agrupa");
  EXPECT_EQ(t.datasets[1].dataSetName, "frxDBDS_Empresa");
  const ReportPage& p = t.pages[0];
  EXPECT_EQ(p.dataSetName, "frxDBDS_Empresa");
  EXPECT_EQ(p.bottomMargin, 15);
  EXPECT_EQ(p.columnWidth, 190);
  ASSERT_EQ(p.columnPositions.size(), 1u);
  EXPECT_FALSE(p.events.empty());
  const View& logo = ObjectNamed(p, "PIC_LOGODAFIRMA");
  ASSERT_NE(logo.picture(), nullptr);
  EXPECT_TRUE(logo.picture()->center);
  EXPECT_EQ(logo.dataField, "ICONE");
  EXPECT_TRUE(logo.picture()->image.empty());
  EXPECT_EQ(ObjectNamed(p, "PIC_LOGO").picture()->fileLink, "C:\\DUPLAFACE_019\\logo\\imagemNOVA.bmp");
  // A memo placed directly on the page.
  ASSERT_EQ(p.objects.size(), 1u);
  EXPECT_EQ(p.objects[0].name, "Memo4");
  EXPECT_FALSE(p.objects[0].visible);
  EXPECT_EQ(p.objects[0].memo()->text, "nome deste relatório:\r\nPedidoProdVenda_Agrupa.fr3");
  // Two independent masters; the group belongs to the hidden second one.
  BandStructure s = deriveBandStructure(p);
  ASSERT_EQ(s.roots.size(), 2u);
  EXPECT_EQ(NameOf(p, s.dataBands[0].footer), "Footer1");
  ASSERT_EQ(s.dataBands[1].groups.size(), 1u);
  EXPECT_EQ(NameOf(p, s.dataBands[1].groups[0].footer), "GroupFooter1");
  EXPECT_FALSE(BandNamed(p, "MasterData2").visible);
  // Objects without font attributes take the page's default font.
  EXPECT_TRUE(ObjectNamed(p, "frxDBDS_empresaFANTASIA").parentFont);
  EXPECT_EQ(ObjectNamed(p, "frxDBDS_empresaFANTASIA").font, Font{});
  EXPECT_EQ(ObjectNamed(p, "frxDBDS_OrcamentoNUMERO").font.name, "Times New Roman");
  EXPECT_EQ(t.dataSetAlias("frxDBDS_empresa", ""), "frxDBDS_Empresa");
}

TEST(Fixture009, IndependentMastersAndCurrencyFormat) {
  Template t = readTemplateFile(Fixture("009.fr3"));
  const ReportPage& p = t.pages[0];
  BandStructure s = deriveBandStructure(p);
  ASSERT_EQ(s.roots.size(), 3u);
  EXPECT_EQ(NameOf(p, s.dataBands[0].header), "Header1");
  EXPECT_EQ(NameOf(p, s.dataBands[0].footer), "Footer1");
  EXPECT_EQ(NameOf(p, s.dataBands[1].header), "Header2");
  EXPECT_EQ(NameOf(p, s.dataBands[1].footer), "Footer2");
  EXPECT_EQ(NameOf(p, s.reportTitle), "ReportTitle1");
  bool currency = false;
  for (const Band& b : p.bands)
    for (const View& v : b.objects)
      if (v.memo() && v.memo()->displayFormat.formatStr == "%2.2m") currency = true;
  EXPECT_TRUE(currency);
  EXPECT_NE(t.printOptions.printer.find("\xEF\xBF\xBD"), std::string::npos);  // as stored
}

TEST(Fixture011, LabelOnRollPaper) {
  Template t = readTemplateFile(Fixture("011.fr3"));
  const ReportPage& p = t.pages[0];
  EXPECT_TRUE(p.endlessHeight);
  EXPECT_FALSE(p.printIfEmpty);
  EXPECT_EQ(p.paperSize, 256);
  EXPECT_EQ(p.paperWidth, 100);
  EXPECT_EQ(p.topMargin, 0.5);
  EXPECT_EQ(t.datasets.size(), 35u);  // duplicates kept as the file has them
  ASSERT_EQ(t.variableCategories.size(), 1u);
  EXPECT_EQ(t.variableCategories[0].name, "User");
  ASSERT_EQ(t.variableCategories[0].variables.size(), 1u);
  EXPECT_EQ(t.variableCategories[0].variables[0].name, "LinhasImpressas");
  const View& code = ObjectNamed(p, "BarCodeChave");
  EXPECT_EQ(code.kind, ObjectKind::Barcode);
  EXPECT_EQ(code.barcode()->barType, "bcCode128C");
  EXPECT_EQ(code.dataField, "Id");
  EXPECT_EQ(code.dataSetName, "Identificacao");
  EXPECT_FALSE(code.barcode()->showText);
  EXPECT_EQ(BandNamed(p, "Destinatario").rowCount, 1);
  EXPECT_EQ(ObjectNamed(p, "Memo9").frame.width, 0.5);
}

TEST(Fixture019, ZebraHighlight) {
  Template t = readTemplateFile(Fixture("019.fr3"));
  const ReportPage& p = t.pages[0];
  EXPECT_EQ(p.leftMargin, 7);
  EXPECT_TRUE(BandNamed(p, "PageFooter1").printOnSinglePage);
  const View& m = ObjectNamed(p, "Memo3");
  ASSERT_EQ(m.memo()->highlights.size(), 1u);
  const Highlight& h = m.memo()->highlights[0];
  EXPECT_EQ(h.condition, "<Line> mod 2 = 0");
  EXPECT_FALSE(h.applyFont);
  EXPECT_TRUE(h.applyFill);
  EXPECT_EQ(h.fill.backColor, Color{14869218});
  EXPECT_EQ(h.font.color, Color{255});
  EXPECT_EQ(m.memo()->hAlign, HAlign::Right);
  EXPECT_DOUBLE_EQ(BandNamed(p, "MasterData1").height, 15.1181102362205);
}

TEST(Fixture026, CyrillicTextsAndGroup) {
  Template t = readTemplateFile(Fixture("026.fr3"));
  const ReportPage& p = t.pages[0];
  EXPECT_EQ(ObjectNamed(p, "Memo2").memo()->text.empty(), false);
  bool cyrillic = false;
  for (const Band& b : p.bands)
    for (const View& v : b.objects)
      if (v.memo() && v.memo()->text == "Форма С-29") cyrillic = true;
  EXPECT_TRUE(cyrillic);
  BandStructure s = deriveBandStructure(p);
  ASSERT_EQ(s.dataBands.size(), 1u);
  ASSERT_EQ(s.dataBands[0].groups.size(), 1u);
  EXPECT_EQ(BandNamed(p, "GroupHeader1").condition, "DS.\"GR_TYPE\"");
}

// ---------------------------------------------------------------------------------------------
// Values, defaults, inheritance

TEST(Reader, NumbersWithEitherSeparatorAndExponent) {
  Template t = readTemplate(Wrap(R"(<TfrxMasterData Name="M" Left="0" Top="-2,685E-5" Width="718.110700000000000000" Height="3,77953" RowCount="1"/>)",
                                 R"(LeftMargin="12,5" RightMargin="7.25")"));
  const Band& b = t.pages[0].bands[0];
  EXPECT_DOUBLE_EQ(b.top, -2.685e-5);
  EXPECT_DOUBLE_EQ(b.width, 718.1107);
  EXPECT_DOUBLE_EQ(b.height, 3.77953);
  EXPECT_DOUBLE_EQ(t.pages[0].leftMargin, 12.5);
  EXPECT_DOUBLE_EQ(t.pages[0].rightMargin, 7.25);
}

TEST(Reader, DefaultsForOmittedAttributes) {
  Template t = readTemplate(Wrap(R"(<TfrxMasterData Name="M" Height="20"><TfrxMemoView Name="A" Text="x"/></TfrxMasterData>)"));
  const ReportPage& p = t.pages[0];
  EXPECT_EQ(p.paperWidth, 210);
  EXPECT_EQ(p.paperHeight, 297);
  EXPECT_EQ(p.orientation, Orientation::Portrait);
  EXPECT_TRUE(p.titleBeforeHeader);
  const Band& b = p.bands[0];
  EXPECT_TRUE(b.visible);
  EXPECT_FALSE(b.printIfDetailEmpty);
  EXPECT_EQ(b.rowCount, 0);
  const View& v = b.objects[0];
  const MemoProps& m = *v.memo();
  EXPECT_TRUE(m.wordWrap);
  EXPECT_TRUE(m.allowExpressions);
  EXPECT_EQ(m.delimiters(), (std::pair<std::string, std::string>{"[", "]"}));
  EXPECT_EQ(m.gapX, 2);
  EXPECT_EQ(m.gapY, 1);
  EXPECT_TRUE(v.fill.backColor.isNone());
  EXPECT_EQ(v.frame.sides, 0);
  EXPECT_EQ(v.font.name, "Arial");
  EXPECT_EQ(v.font.height, -13);
  EXPECT_DOUBLE_EQ(v.font.pointSize(), 9.75);
}

TEST(Reader, ParentFontComesFromBandAndPage) {
  Template t = readTemplate(Wrap(R"(
    <TfrxMasterData Name="M" Height="20" Font.Name="Courier New" Font.Height="-16" ParentFont="False">
      <TfrxMemoView Name="Inherits" Text="x"/>
      <TfrxMemoView Name="Own" Font.Name="Tahoma" Font.Style="3" ParentFont="False" Text="x"/>
      <TfrxMemoView Name="OwnWithoutFlag" Font.Height="-11" Text="x"/>
    </TfrxMasterData>
    <TfrxPageFooter Name="F" Height="20"><TfrxMemoView Name="FromPage" Text="x"/></TfrxPageFooter>)",
                                 R"(Font.Name="Verdana" Font.Height="-12")"));
  const ReportPage& p = t.pages[0];
  EXPECT_EQ(ObjectNamed(p, "Inherits").font.name, "Courier New");
  EXPECT_EQ(ObjectNamed(p, "Inherits").font.height, -16);
  EXPECT_EQ(ObjectNamed(p, "Own").font.name, "Tahoma");
  EXPECT_TRUE(ObjectNamed(p, "Own").font.bold());
  EXPECT_TRUE(ObjectNamed(p, "Own").font.italic());
  EXPECT_EQ(ObjectNamed(p, "OwnWithoutFlag").font.height, -11);
  EXPECT_EQ(ObjectNamed(p, "OwnWithoutFlag").font.name, "Arial");  // missing attributes take the defaults
  EXPECT_EQ(ObjectNamed(p, "FromPage").font.name, "Verdana");

  // After a change in the model, resolving again follows it.
  Template changed = t;
  changed.pages[0].bands[0].font.name = "Georgia";
  resolveParentFonts(changed);
  EXPECT_EQ(ObjectNamed(changed.pages[0], "Inherits").font.name, "Georgia");
  EXPECT_EQ(ObjectNamed(changed.pages[0], "Own").font.name, "Tahoma");
}

TEST(Reader, ColoursIncludingSystemAndNone) {
  EXPECT_EQ(Color{255}.rgb(), 0xFF0000u);
  EXPECT_EQ(Color{0x00FF8000}.rgb(), 0x0080FFu);
  EXPECT_EQ(Color{-16777208}.rgb(), 0x000000u);       // clWindowText, new form
  EXPECT_EQ(Color{-2147483633}.rgb(), 0xF0F0F0u);     // clBtnFace, old form
  EXPECT_TRUE(Color{536870911}.isNone());
  Template t = readTemplate(Wrap(R"(<TfrxMasterData Name="M" Height="20">
      <TfrxMemoView Name="A" Color="4294967295" Text=""/>
      <TfrxMemoView Name="B" Color="16777215" Fill.BackColor="255" Text=""/></TfrxMasterData>)"));
  EXPECT_EQ(ObjectNamed(t.pages[0], "A").fill.backColor, Color{-1});
  EXPECT_EQ(ObjectNamed(t.pages[0], "B").fill.backColor, Color{255});  // Fill.BackColor wins over Color
}

TEST(Reader, SetsAsIdentifiers) {
  Template t = readTemplate(Wrap(R"(<TfrxMasterData Name="M" Height="20">
      <TfrxMemoView Name="A" Frame.Typ="[ftLeft, ftBottom]" Font.Style="[fsBold,fsUnderline]" ParentFont="False" Text=""/></TfrxMasterData>)"));
  const View& a = ObjectNamed(t.pages[0], "A");
  EXPECT_EQ(a.frame.sides, kFrameLeft | kFrameBottom);
  EXPECT_EQ(a.font.style, kBold | kUnderline);
}

TEST(Reader, InvalidValueKeepsDefaultAndIsWrittenBack) {
  std::vector<Diagnostic> diags;
  Template t = readTemplate(Wrap(R"(<TfrxMasterData Name="M" Height="abc" RowCount="1">
      <TfrxMemoView Name="A" HAlign="haSideways" Text=""/></TfrxMasterData>)"),
                            &diags);
  EXPECT_EQ(t.pages[0].bands[0].height, 0);
  EXPECT_EQ(ObjectNamed(t.pages[0], "A").memo()->hAlign, HAlign::Left);
  EXPECT_TRUE(Mentions(diags, "haSideways"));
  EXPECT_TRUE(Mentions(diags, "Height"));
  const std::string out = writeTemplate(t);
  EXPECT_NE(out.find("HAlign=\"haSideways\""), std::string::npos);
  // The band's height is written from the model (0) and the unusable text is not doubled.
  EXPECT_EQ(out.find("Height=\"abc\""), std::string::npos);
}

TEST(Reader, UnknownAttributesAndElementsAreKeptAndReported) {
  std::vector<Diagnostic> diags;
  Template t = readTemplate(Wrap(R"(<TfrxMasterData Name="M" Height="20" RowCount="1" Sparkle="7">
      <TfrxMemoView Name="A" Glow="1" Text="x"><Gadget Kind="k"><Part/></Gadget></TfrxMemoView>
      <TfrxMemoView Name="B" Glow="2" Text="y"/>
      <TfrxChartView Name="Chart1" Left="1" Top="2" Width="30" Height="40" Chart="0A0B"><TfrxSeriesItem Source="x"/></TfrxChartView>
    </TfrxMasterData>)",
                                 "", R"(Unheard="1")"),
                            &diags);
  const ReportPage& p = t.pages[0];
  const View& chart = ObjectNamed(p, "Chart1");
  EXPECT_EQ(chart.kind, ObjectKind::Unknown);
  EXPECT_EQ(chart.elementName, "TfrxChartView");
  EXPECT_EQ(chart.width, 30);
  EXPECT_TRUE(Mentions(diags, "TfrxChartView"));
  EXPECT_TRUE(Mentions(diags, "Sparkle"));
  EXPECT_TRUE(Mentions(diags, "Glow (TfrxMemoView) není podporována, zůstane beze změny (2×)"));
  EXPECT_TRUE(Mentions(diags, "Unheard"));
  EXPECT_FALSE(Mentions(diags, "Chart (TfrxChartView)"));  // no report per attribute of an unknown object

  const std::string out = writeTemplate(t);
  for (const char* kept : {"Sparkle=\"7\"", "Glow=\"1\"", "<Gadget Kind=\"k\">", "<Part/>", "<TfrxChartView Name=\"Chart1\"",
                           "Chart=\"0A0B\"", "<TfrxSeriesItem Source=\"x\"/>", "Unheard=\"1\""})
    EXPECT_NE(out.find(kept), std::string::npos) << kept;
  EXPECT_EQ(readTemplate(out), t);
}

TEST(Reader, ScriptEventsAreKept) {
  Template t = readTemplate(Wrap(R"(<TfrxMasterData Name="M" Height="20" OnBeforePrint="MOnBefore"/>)"));
  ASSERT_EQ(t.pages[0].bands[0].events.size(), 1u);
  EXPECT_EQ(t.pages[0].bands[0].events[0].value, "MOnBefore");
  EXPECT_TRUE(t.usesScript());
  EXPECT_FALSE(readTemplate(Wrap("", "", R"(ScriptText.Text="begin&#13;&#10;&#13;&#10;end.")")).usesScript());
  EXPECT_TRUE(readTemplate(Wrap("", "", R"(ScriptText.Text="begin&#13;&#10; x := 1;&#13;&#10;end.")")).usesScript());
}

TEST(Reader, VariablesWithCategories) {
  Template t = readTemplate(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport><Variables>
  <item Name="Top" Value="1"/>
  <item Name=" Firma"/>
  <item Name="Nazev" Value="'ACME'"/>
  <item Name="Celkem" Value="&#60;Doklad.&#34;Castka&#34;&#62; * 2"/>
  <item Name=" Prazdna"/>
</Variables></TfrxReport>)");
  ASSERT_EQ(t.variables.size(), 1u);
  ASSERT_EQ(t.variableCategories.size(), 2u);
  EXPECT_EQ(t.variableCategories[0].name, "Firma");
  EXPECT_EQ(t.variableCategories[0].variables.size(), 2u);
  EXPECT_EQ(t.findVariable("celkem")->value, "<Doklad.\"Castka\"> * 2");
  EXPECT_TRUE(t.variableCategories[1].variables.empty());
  EXPECT_EQ(readTemplate(writeTemplate(t)), t);
}

TEST(Reader, PropDataListsOfOlderFiles) {
  // Left/Top, then Datasets (two items), Variables (a category and a variable), Style (one).
  std::string stream;
  fr3::appendShortString(stream, "Left");
  stream += std::string("\x03\xE2\x00", 3);
  fr3::appendStringListProperty(stream, "Datasets",
                                {R"( DataSet="frxDBDataset1" DataSetName="Hlavička")", R"( DataSet="ds2" DataSetName="Položky")"});
  fr3::appendStringListProperty(stream, "Variables", {R"( Name=" Firma")", R"( Name="Cesta" Value="'..\demo.mdb'")"});
  fr3::appendStringListProperty(stream, "Style", {R"( Name="Title" Color="255")"});
  Template t = readTemplate("<TfrxReport Version=\"4.7.37\" PropData=\"" + fr3::hexEncode(stream) + "\"/>");
  ASSERT_EQ(t.datasets.size(), 2u);
  EXPECT_EQ(t.datasets[0].dataSet, "frxDBDataset1");
  EXPECT_EQ(t.datasets[1].dataSetName, "Položky");
  ASSERT_EQ(t.variableCategories.size(), 1u);
  EXPECT_EQ(t.variableCategories[0].variables[0].value, "'..\\demo.mdb'");
  ASSERT_EQ(t.styles.size(), 1u);
  EXPECT_EQ(t.styles[0][1].value, "255");
  EXPECT_EQ(readTemplate(writeTemplate(t)), t);
}

TEST(Reader, ListElementsReplaceThePropDataLists) {
  std::string stream;
  fr3::appendStringListProperty(stream, "Datasets", {R"( DataSet="old" DataSetName="Old")"});
  fr3::appendStringListProperty(stream, "Variables", {R"( Name="OldVar" Value="1")"});
  Template t = readTemplate("<TfrxReport PropData=\"" + fr3::hexEncode(stream) +
                            "\"><Variables><item Name=\"New\" Value=\"2\"/></Variables></TfrxReport>");
  ASSERT_EQ(t.datasets.size(), 1u);  // no <Datasets>: the stream's list stands
  EXPECT_EQ(t.datasets[0].dataSetName, "Old");
  ASSERT_EQ(t.variables.size(), 1u);
  EXPECT_EQ(t.variables[0].name, "New");
}

TEST(Reader, BrokenPropDataIsKeptAndReported) {
  std::vector<Diagnostic> diags;
  Template t = readTemplate(R"(<TfrxReport PropData="0844617461736574730101"/>)", &diags);
  EXPECT_TRUE(t.datasets.empty());
  EXPECT_TRUE(Mentions(diags, "PropData"));
  EXPECT_NE(writeTemplate(t).find("PropData=\"0844617461736574730101\""), std::string::npos);
}

std::string PictureHex(const std::string& className, const std::string& prefix, const std::string& image) {
  std::string payload;
  fr3::appendShortString(payload, className);
  payload += prefix + image;
  std::string stream;
  fr3::appendBinaryProperty(stream, "Data", payload);
  return fr3::hexEncode(stream);
}

TEST(Reader, EmbeddedPictures) {
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "rest-of-png";
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "jpeg-body";
  // A bitmap file header: "BM", the file size, four reserved zero bytes, the data offset.
  const std::string bmp = "BM" + std::string("\x1A\x00\x00\x00" "\x00\x00\x00\x00" "\x1A\x00\x00\x00", 12) +
                          std::string(12, '\0');
  const std::string jpegLength("\x0D\x00\x00\x00", 4);
  Template t = readTemplate(Wrap(
      "<TfrxPictureView Name=\"P1\" Picture.PropData=\"" + PictureHex("TPNGObject", "", png) + "\"/>" +
      "<TfrxPictureView Name=\"P2\" Picture.PropData=\"" + PictureHex("TJPEGImage", jpegLength, jpeg) + "\" Stretched=\"False\"/>" +
      "<TfrxPictureView Name=\"P3\" Picture.PropData=\"" + PictureHex("TBitmap", jpegLength, bmp) + "\"/>"));
  const ReportPage& p = t.pages[0];
  const EmbeddedImage& i1 = ObjectNamed(p, "P1").picture()->image;
  EXPECT_EQ(i1.format, ImageFormat::Png);
  EXPECT_EQ(i1.className, "TPNGObject");
  EXPECT_EQ(i1.data, png);
  const EmbeddedImage& i2 = ObjectNamed(p, "P2").picture()->image;
  EXPECT_EQ(i2.format, ImageFormat::Jpeg);
  EXPECT_EQ(i2.prefix, jpegLength);
  EXPECT_EQ(i2.data, jpeg);
  EXPECT_FALSE(ObjectNamed(p, "P2").picture()->stretched);
  EXPECT_EQ(ObjectNamed(p, "P3").picture()->image.format, ImageFormat::Bmp);
  const std::string out = writeTemplate(t);
  EXPECT_NE(out.find(PictureHex("TJPEGImage", jpegLength, jpeg)), std::string::npos);
  EXPECT_EQ(readTemplate(out), t);
}

TEST(Reader, UnreadablePictureIsKept) {
  std::vector<Diagnostic> diags;
  Template t = readTemplate(Wrap(R"(<TfrxPictureView Name="P" Picture.PropData="0446617461FF"/>)"), &diags);
  EXPECT_TRUE(ObjectNamed(t.pages[0], "P").picture()->image.empty());
  EXPECT_TRUE(Mentions(diags, "Obrázek"));
  EXPECT_NE(writeTemplate(t).find("Picture.PropData=\"0446617461FF\""), std::string::npos);
}

TEST(Reader, HighlightsCollectionAndFormats) {
  Template t = readTemplate(Wrap(R"(<TfrxMasterData Name="M" Height="20">
    <TfrxMemoView Name="A" Text="[a] [b]" DisplayFormat.FormatStr="%2.2n" DisplayFormat.Kind="fkNumeric">
      <Formats><item/><item FormatStr="dd.mm.yyyy" Kind="fkDateTime"/></Formats>
      <Highlights>
        <item Condition="&#60;Line&#62; mod 2" Fill.BackColor="15790320" ApplyFont="False"/>
        <item Condition="Value &#60; 0" Font.Color="255" ApplyFill="False"/>
      </Highlights>
    </TfrxMemoView></TfrxMasterData>)"));
  const MemoProps& m = *ObjectNamed(t.pages[0], "A").memo();
  ASSERT_EQ(m.formats.size(), 2u);
  EXPECT_EQ(m.formatOf(0).formatStr, "%2.2n");  // an empty item means the memo's format
  EXPECT_EQ(m.formatOf(1).kind, FormatKind::DateTime);
  EXPECT_EQ(m.formatOf(5).formatStr, "%2.2n");
  ASSERT_EQ(m.highlights.size(), 2u);
  EXPECT_EQ(m.highlights[0].condition, "<Line> mod 2");
  EXPECT_EQ(m.highlights[0].fill.backColor, Color{15790320});
  EXPECT_EQ(m.highlights[1].font.color, Color{255});
  EXPECT_FALSE(m.highlights[1].applyFill);
  EXPECT_EQ(readTemplate(writeTemplate(t)), t);
}

TEST(Reader, OlderHighlightAndStretchedMemo) {
  Template t = readTemplate(Wrap(R"(<TfrxMasterData Name="M" Height="20">
    <TfrxMemoView Name="A" Stretched="True" Highlight.Font.Color="255" Highlight.Color="65535" Highlight.Condition="&#60;x&#62; &#62; 5" Text=""/>
    <TfrxMemoView Name="B" Highlight.ApplyFont="True" Text=""/></TfrxMasterData>)"));
  const View& a = ObjectNamed(t.pages[0], "A");
  EXPECT_EQ(a.stretchMode, StretchMode::ActualHeight);
  ASSERT_EQ(a.memo()->highlights.size(), 1u);
  EXPECT_EQ(a.memo()->highlights[0].fill.backColor, Color{65535});
  EXPECT_EQ(a.memo()->highlights[0].condition, "<x> > 5");
  EXPECT_EQ(ObjectNamed(t.pages[0], "B").memo()->highlights.size(), 1u);  // kept even when all default
  EXPECT_EQ(readTemplate(writeTemplate(t)), t);
}

// Every property the model knows, set away from its default: nothing is reported and
// everything survives a write and a read.
TEST(Reader, EveryKnownPropertyRoundTrips) {
  const std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.14" DotMatrixReport="True" EngineOptions.DoublePass="True" EngineOptions.ConvertNulls="False"
  EngineOptions.PrintIfEmpty="False" PrintOptions.Printer="HP" PrintOptions.Copies="2" PrintOptions.Collate="False"
  PrintOptions.Reverse="True" PrintOptions.PageNumbers="1-2" ReportOptions.Name="N" ReportOptions.Author="A"
  ReportOptions.Description.Text="D&#13;&#10;E" ReportOptions.CreateDate="45366,5" ReportOptions.LastChange="45367.25"
  ReportOptions.VersionMajor="1" ReportOptions.VersionMinor="2" ReportOptions.VersionRelease="3" ReportOptions.VersionBuild="4"
  ReportOptions.Password="x" ReportOptions.Compressed="True" ScriptLanguage="PascalScript" ScriptText.Text="begin end."
  OnStartReport="S">
  <Datasets><item DataSet="c" DataSetName="A B"/></Datasets>
  <TfrxDataPage Name="Data" Height="1000" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="297" PaperHeight="210" PaperSize="8" Orientation="poLandscape" LeftMargin="1"
    RightMargin="2" TopMargin="3" BottomMargin="4" MirrorMargins="True" Columns="2" ColumnWidth="90"
    ColumnPositions.Text="0&#13;&#10;95,5" TitleBeforeHeader="False" PrintOnPreviousPage="True" PrintIfEmpty="False"
    ResetPageNumbers="True" EndlessHeight="True" EndlessWidth="True" Duplex="dmVertical" Bin="2" BinOtherPages="3"
    Visible="False" DataSet="c" DataSetName="A B" OutlineText="'o'" Font.Name="Verdana" Font.Height="-12" Font.Style="1"
    Font.Color="255" Font.Charset="238" Color="65535" Frame.Typ="15" Frame.Width="2" OnBeforePrint="P">
    <TfrxGroupHeader Name="G" Left="1" Top="2" Width="3" Height="4" Visible="False" Stretched="True" AllowSplit="True"
      Child="C" KeepChild="True" PrintChildIfInvisible="True" StartNewPage="True" OutlineText="'g'" Font.Name="Tahoma"
      Font.Height="-11" Font.Style="2" Font.Color="1" Font.Charset="0" ParentFont="False" FillType="ftGradient"
      Fill.StartColor="1" Fill.EndColor="2" Fill.GradientStyle="gsVertical" Frame.Typ="1" Frame.Color="3"
      Frame.Style="fsDash" Frame.DropShadow="True" Frame.ShadowWidth="5" Frame.ShadowColor="6"
      Frame.LeftLine.Color="7" Frame.LeftLine.Style="fsDot" Frame.LeftLine.Width="3" Frame.TopLine.Width="0,5"
      ReprintOnNewPage="True" Condition="&#60;x&#62;" KeepTogether="True" ResetPageNumbers="True" DrillDown="True"
      ExpandDrillDown="True"/>
    <TfrxMasterData Name="M" Height="20" DataSet="c" DataSetName="A B" RowCount="3" Filter="&#60;x&#62; &#62; 0"
      PrintIfDetailEmpty="True" FooterAfterEach="True" KeepHeader="True" KeepFooter="True" Columns="2" ColumnWidth="100"
      ColumnGap="5" Vertical="True" FillType="ftGlass" Fill.Color="9" Fill.Blend="0,3" Fill.Hatch="True">
      <TfrxMemoView Name="Memo" Left="1" Top="2" Width="3" Height="4" Align="baWidth" Visible="False" Printable="False"
        StretchMode="smMaxHeight" ShiftMode="smWhenOverlapped" Rotation="90" Fill.BackColor="5" Fill.ForeColor="6"
        Fill.Style="bsCross" DataSet="c" DataSetName="A B" DataField="F" Style="Title" TagStr="t" Hint="h" URL="u"
        Text="a[b]c" AllowExpressions="False" ExpressionDelimiters="&#60;%,%&#62;" DisplayFormat.Kind="fkNumeric"
        DisplayFormat.FormatStr="%2.2n" DisplayFormat.DecimalSeparator="," DisplayFormat.ThousandSeparator="."
        HideZeros="True" SuppressRepeated="True" Duplicates="dmMerge" AllowHTMLTags="True" RTLReading="True" FlowTo="M2"
        HAlign="haBlock" VAlign="vaBottom" WordWrap="False" WordBreak="True" AutoWidth="True" Clipped="False" GapX="3"
        GapY="4" LineSpacing="5" CharSpacing="1" ParagraphGap="6" Underlines="True" Processing.ProcessAt="paGroupFinished"
        Processing.GroupLevel="1" Highlight.Condition="&#60;Line&#62; mod 2" Highlight.ApplyFont="False"
        Highlight.ApplyFill="False" Highlight.ApplyFrame="True" Highlight.Visible="False" Highlight.Font.Name="Courier"
        Highlight.FillType="ftBrush" Highlight.Fill.BackColor="3" Highlight.Frame.Typ="15" OnBeforePrint="MB"/>
      <TfrxLineView Name="Line" Diagonal="True" ArrowStart="True" ArrowEnd="True" ArrowLength="10" ArrowWidth="3" ArrowSolid="True"/>
      <TfrxShapeView Name="Shape" Shape="skRoundRectangle" Curve="3"/>
      <TfrxPictureView Name="Pic" FileLink="a.png" Stretched="False" KeepAspectRatio="False" Center="True" AutoSize="True"
        Transparent="True" TransparentColor="0" HightQuality="True"/>
      <TfrxBarCodeView Name="Bar" BarType="bcCodeEAN13" Expression="&#60;x&#62;" Text="123" CalcCheckSum="True"
        ShowText="False" Zoom="2" WideBarRatio="3" AutoSize="False" HAlign="haCenter" ColorBar="255"/>
      <TfrxBarcode2DView Name="QR" BarType="bcCodePDF417" HexData="4100" BarProperties.ErrorLevels="ecH"/>
      <TfrxCheckBoxView Name="Chk" Checked="False" Expression="&#60;b&#62;" CheckStyle="csCheck" UncheckStyle="usMinus" CheckColor="255"/>
      <TfrxSubreport Name="Sub" Page="Page2" PrintOnParent="True"/>
    </TfrxMasterData>
    <TfrxChild Name="C" Height="10"/>
    <TfrxGroupFooter Name="GF" Height="10" HideIfSingleDataRecord="True"/>
    <TfrxPageFooter Name="PF" Height="10" PrintOnFirstPage="False" PrintOnLastPage="False" PrintOnSinglePage="True"/>
    <TfrxReportSummary Name="RS" Height="10" PrintAtBottom="True"/>
    <TfrxOverlay Name="OV" Height="10" PrintOnTop="True"/>
  </TfrxReportPage>
  <TfrxReportPage Name="Page2"/>
</TfrxReport>)";
  std::vector<Diagnostic> diags;
  Template t = readTemplate(xml, &diags);
  for (const Diagnostic& d : diags)
    EXPECT_TRUE(d.message.find("není podporována") == std::string::npos) << d.message;
  const ReportPage& p = t.pages[0];
  EXPECT_EQ(p.orientation, Orientation::Landscape);
  EXPECT_EQ(p.columnPositions, (std::vector<double>{0, 95.5}));
  EXPECT_EQ(ObjectNamed(p, "QR").barcode()->text, "A");
  EXPECT_EQ(ObjectNamed(p, "Memo").memo()->delimiters(), (std::pair<std::string, std::string>{"<%", "%>"}));
  EXPECT_EQ(BandNamed(p, "G").frame.line(kFrameTop).width, 0.5);
  EXPECT_TRUE(t.isSubreportPage("Page2"));
  EXPECT_FALSE(t.isSubreportPage("Page1"));
  EXPECT_EQ(t.reportOptions.createDate, 45366.5);

  Template t2 = readTemplate(writeTemplate(t));
  EXPECT_EQ(t2, t);
  // Field by field where a difference would be hard to see in the whole.
  EXPECT_EQ(t2.pages[0].bands, t.pages[0].bands);
  EXPECT_EQ(t2.pages[0].extra, t.pages[0].extra);
}

// A model built in code (as the designer builds one) is written and read back unchanged.
TEST(Writer, ModelBuiltInCodeRoundTrips) {
  Template t;
  t.version = "4.7.71";
  t.datasets.push_back({"", "POLOŽKY"});
  t.variables.push_back({"Firma", "'ACME'"});
  ReportPage page;
  page.name = "Page1";
  Band band;
  band.type = BandType::MasterData;
  band.name = "MasterData1";
  band.height = 20;
  band.dataSetName = "POLOŽKY";
  View memo;
  memo.kind = ObjectKind::Memo;
  memo.name = "Text";
  memo.props = MemoProps{};
  memo.memo()->text = "Cena: [POLOŽKY.\"Cena\"] \"Kč\" <b>&amp;</b>\r\n2. řádek";
  memo.memo()->displayFormat = {FormatKind::Numeric, "%2.2n", ",", ""};
  memo.parentFont = false;
  memo.font.name = "Times New Roman";
  memo.frame.sides = kFrameAll;
  memo.frame.bottom.width = 2;
  band.objects.push_back(memo);
  View line;
  line.kind = ObjectKind::Line;
  line.name = "Line1";
  line.props = LineProps{true};
  band.objects.push_back(line);
  View pic;
  pic.kind = ObjectKind::Picture;
  pic.name = "Logo";
  PictureProps pp;
  pp.image = {ImageFormat::Png, "TPNGObject", "", std::string("\x89PNG\r\n\x1A\n\0\1", 10)};
  pic.props = pp;
  band.objects.push_back(pic);
  page.bands.push_back(band);
  t.pages.push_back(page);
  resolveParentFonts(t);

  const std::string xml = writeTemplate(t);
  EXPECT_NE(xml.find("<TfrxLineView Name=\"Line1\""), std::string::npos);
  std::vector<Diagnostic> diags;
  const Template back = readTemplate(xml, &diags);
  EXPECT_TRUE(diags.empty()) << diags.front().message;
  EXPECT_EQ(back, t);
}

// ---------------------------------------------------------------------------------------------
// Encodings and failures

TEST(Reader, Cp1250BytesFallBack) {
  std::vector<Diagnostic> diags;
  const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport>" +
                          util::Utf8ToCp1250("<TfrxReportPage Name=\"P\"><TfrxMemoView Name=\"A\" Text=\"Cena v Kč: žluťoučký\"/>") +
                          "</TfrxReportPage></TfrxReport>";
  Template t = readTemplate(xml, &diags);
  EXPECT_EQ(t.pages[0].objects[0].memo()->text, "Cena v Kč: žluťoučký");
  EXPECT_TRUE(Mentions(diags, "CP1250"));
}

TEST(Reader, DeclaredCodePageAndBom) {
  const std::string body = "<TfrxReport><TfrxReportPage Name=\"Стр\"/></TfrxReport>";
  auto cp1251 = [&] {
    // "Стр" in code page 1251.
    return std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?><TfrxReport><TfrxReportPage Name=\"\xD1\xF2\xF0\"/></TfrxReport>");
  }();
  EXPECT_EQ(readTemplate(cp1251).pages[0].name, "Стр");
  EXPECT_EQ(readTemplate("\xEF\xBB\xBF" + body).pages[0].name, "Стр");
  QString u16 = QString::fromUtf8(body.c_str());
  std::string le("\xFF\xFE", 2);
  for (QChar c : u16) {
    le += static_cast<char>(c.unicode() & 0xFF);
    le += static_cast<char>(c.unicode() >> 8);
  }
  EXPECT_EQ(readTemplate(le).pages[0].name, "Стр");
}

TEST(Reader, CompressedTemplateIsOpened) {
  const std::string xml = Wrap(R"(<TfrxMasterData Name="M" Height="20"/>)");
  z_stream zs{};
  ASSERT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string gz(xml.size() + 128, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(xml.data()));
  zs.avail_in = static_cast<uInt>(xml.size());
  zs.next_out = reinterpret_cast<Bytef*>(gz.data());
  zs.avail_out = static_cast<uInt>(gz.size());
  ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  gz.resize(zs.total_out);
  deflateEnd(&zs);
  EXPECT_EQ(readTemplate(gz).pages[0].bands[0].name, "M");
  try {
    readTemplate(gz.substr(0, gz.size() / 2));
    FAIL();
  } catch (const TemplateError& e) {
    EXPECT_EQ(e.kind(), TemplateError::Kind::Compressed);
  }
}

struct FailureCase {
  std::string bytes;
  TemplateError::Kind kind;
  int line;
  std::string mention;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << '"' << c.bytes.substr(0, 60) << '"'; }

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, FailsWithClearError) {
  const FailureCase& c = GetParam();
  try {
    readTemplate(c.bytes);
    FAIL() << "no error";
  } catch (const TemplateError& e) {
    EXPECT_EQ(e.kind(), c.kind) << e.what();
    EXPECT_EQ(e.line(), c.line) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
  }
}

std::string Nested(int depth) {
  std::string s = "<TfrxReport><TfrxReportPage Name=\"P\"><TfrxMasterData Name=\"M\"><TfrxMemoView Name=\"A\">";
  for (int i = 0; i < depth; ++i) s += "<x>";
  for (int i = 0; i < depth; ++i) s += "</x>";
  return s + "</TfrxMemoView></TfrxMasterData></TfrxReportPage></TfrxReport>";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureTest,
    ::testing::Values(
        FailureCase{"", TemplateError::Kind::NotTemplate, 0, "prázdná"},
        FailureCase{"  \r\n ", TemplateError::Kind::NotTemplate, 0, "prázdná"},
        FailureCase{"rif\x01\x02\x03binary", TemplateError::Kind::Encrypted, 0, "zašifrovaná"},
        FailureCase{"<?xml version=\"1.0\"?>\n<TfrxReport>\n<TfrxReportPage Name=\"P\">\n<TfrxMemoView Text=\"a\"\n</TfrxReportPage></TfrxReport>",
                    TemplateError::Kind::Xml, 5, "na řádku 5"},
        FailureCase{"<TfrxReport>\n<TfrxReportPage Name=\"P\">\n</TfrxReport>", TemplateError::Kind::Xml, 3, "řádku 3"},
        FailureCase{"<html><body/></html>", TemplateError::Kind::NotTemplate, 1, "html"},
        FailureCase{"<inherited ParentReport=\"Base.fr3\"/>", TemplateError::Kind::NotTemplate, 1, "Base.fr3"},
        FailureCase{std::string("\x1F\x8B\x08\x00garbage", 11), TemplateError::Kind::Compressed, 0, "rozbalit"},
        FailureCase{Nested(200), TemplateError::Kind::TooComplex, 1, "hluboko"}));

// ---------------------------------------------------------------------------------------------
// Derived templates

const char* kBaseTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9.14" ScriptText.Text="begin end.">
  <Datasets><item DataSet="frxdtsA" DataSetName="A"/></Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9">
    <TfrxPageHeader Name="PageHeader1" Height="30" Top="20" Width="718">
      <TfrxMemoView Name="Title" Left="0" Top="0" Width="300" Height="20" Text="Přehled"/>
    </TfrxPageHeader>
    <TfrxMasterData Name="MasterData1" Height="20" Top="80" Width="718" DataSet="frxdtsA" DataSetName="A">
      <TfrxMemoView Name="Field" Left="0" Top="0" Width="100" Height="20" Text="[A.&#34;X&#34;]"/>
    </TfrxMasterData>
    <TfrxPageFooter Name="PageFooter1" Height="20" Top="200" Width="718"/>
  </TfrxReportPage>
</TfrxReport>
)";

// As the engine's designer stores a template derived from base.fr3.
const char* kDerivedTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<inherited ParentReport="base.fr3" ScriptText.Text="begin Title.Text := 'x'; end.">
  <Datasets><item DataSet="frxdtsA" DataSetName="A"/><item DataSet="frxdtsB" DataSetName="B"/></Datasets>
  <inherited Name="Page1" PaperSize="256">
    <inherited Name="MasterData1" DataSet="frxdtsB" DataSetName="B">
      <TfrxMemoView Name="Added" Left="200" Top="0" Width="100" Height="20" Text="[B.&#34;Y&#34;]"/>
    </inherited>
    <inherited Name="PageFooter1" Top="449,76407"/>
    <TfrxDetailData Name="DetailData1" Height="20" Top="120" Width="718"/>
  </inherited>
</inherited>
)";

TEST(DerivedTemplate, IsItsParentWithItsChangesAndWritesBackOnlyThem) {
  test::TempDir dir;
  dir.Write("base.fr3", kBaseTemplate);
  const std::string child = dir.Write("child.fr3", kDerivedTemplate);
  std::vector<Diagnostic> diags;
  const Template t = readTemplateFile(child, &diags);
  EXPECT_FALSE(Mentions(diags, "není")) << (diags.empty() ? "" : diags[0].message);

  ASSERT_TRUE(t.parent);
  EXPECT_EQ(t.parent.name, "base.fr3");
  EXPECT_EQ(t.scriptText, "begin Title.Text := 'x'; end.");
  ASSERT_EQ(t.datasets.size(), 2u);
  ASSERT_EQ(t.pages.size(), 1u);
  const ReportPage& p = t.pages[0];
  EXPECT_TRUE(p.inherited);
  EXPECT_EQ(p.paperSize, 256);
  const Band& master = BandNamed(p, "MasterData1");
  EXPECT_TRUE(master.inherited);
  EXPECT_EQ(master.dataSetName, "B");
  EXPECT_DOUBLE_EQ(BandNamed(p, "PageFooter1").top, 449.76407);
  EXPECT_FALSE(BandNamed(p, "DetailData1").inherited);
  EXPECT_TRUE(ObjectNamed(p, "Title").inherited);
  EXPECT_EQ(ObjectNamed(p, "Title").memo()->text, "Přehled");
  EXPECT_TRUE(ObjectNamed(p, "Field").inherited);
  EXPECT_FALSE(ObjectNamed(p, "Added").inherited);

  // Written back, the file is derived again and holds no copy of the parent's parts...
  const std::string written = writeTemplate(t);
  EXPECT_NE(written.find("<inherited ParentReport=\"base.fr3\""), std::string::npos) << written;
  EXPECT_EQ(written.find("Name=\"Title\""), std::string::npos) << written;
  EXPECT_EQ(written.find("Name=\"Field\""), std::string::npos) << written;
  ReadOptions beside;
  beside.path = child;
  EXPECT_EQ(readTemplate(written, nullptr, beside), t);
  // ...so a later change of the parent shows in it.
  std::string changed = kBaseTemplate;
  changed.replace(changed.find("Přehled"), std::string("Přehled").size(), "Souhrn");
  dir.Write("base.fr3", changed);
  EXPECT_EQ(ObjectNamed(readTemplate(written, nullptr, beside).pages[0], "Title").memo()->text, "Souhrn");
}

TEST(DerivedTemplate, ParentsOfParentsAndWindowsNames) {
  test::TempDir dir;
  dir.Write("reports/BASE.FR3", kBaseTemplate);
  // A parent named by a Windows path is looked up by its file name, in any case.
  dir.Write("reports/middle.fr3",
            R"(<inherited ParentReport="C:\Reports\base.fr3"><inherited Name="Page1"><inherited Name="PageHeader1" Height="40"/></inherited></inherited>)");
  const std::string child = dir.Write(
      "reports/child.fr3", R"(<inherited ParentReport="middle.fr3"><inherited Name="Page1" PaperWidth="100"/></inherited>)");
  const Template t = readTemplateFile(child);
  EXPECT_DOUBLE_EQ(BandNamed(t.pages[0], "PageHeader1").height, 40);
  EXPECT_DOUBLE_EQ(t.pages[0].paperWidth, 100);
  ASSERT_TRUE(t.parent);
  ASSERT_TRUE(t.parent.model->parent);
  EXPECT_EQ(t.parent.model->parent.name, "C:\\Reports\\base.fr3");
  EXPECT_EQ(readTemplate(writeTemplate(t), nullptr, ReadOptions{.path = child}), t);
}

TEST(DerivedTemplate, ParentsThatCannotBeUsedAreErrorsOfTheDerivedFile) {
  struct Case {
    std::string parentName;
    std::string parentBytes;  // written as parent.fr3 when not empty
    std::string mention;
  };
  const Case cases[] = {
      {"missing.fr3", "", "missing.fr3"},
      {"parent.fr3", R"(<inherited ParentReport="child.fr3"/>)", "sama od sebe"},
      {"child.fr3", "", "sama od sebe"},
      {"parent.fr3", "<TfrxReport><TfrxReportPage>", "Rodičovskou šablonu parent.fr3 nelze přečíst"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    if (!c.parentBytes.empty()) dir.Write("parent.fr3", c.parentBytes);
    const std::string child = dir.Write("child.fr3", "<?xml version=\"1.0\"?>\n<inherited ParentReport=\"" + c.parentName + "\"/>");
    try {
      readTemplateFile(child);
      ADD_FAILURE() << c.parentName << ": no error";
    } catch (const TemplateError& e) {
      EXPECT_EQ(e.line(), 2) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
    }
  }
}

TEST(Reader, MissingFileIsAnIoError) {
  try {
    readTemplateFile("/nonexistent/x.fr3");
    FAIL();
  } catch (const TemplateError& e) {
    EXPECT_EQ(e.kind(), TemplateError::Kind::Io);
    EXPECT_NE(std::string(e.what()).find("/nonexistent/x.fr3"), std::string::npos);
  }
}

// Whatever the bytes, the reader either reads or throws TemplateError; it never crashes.
TEST(Reader, MangledFixturesNeverCrash) {
  std::string base;
  {
    FILE* f = fopen(Fixture("002.fr3").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) base.append(buf, n);
    fclose(f);
  }
  uint32_t seed = 12345;
  auto rnd = [&] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7FFF; };
  for (int round = 0; round < 300; ++round) {
    std::string s = base;
    const int edits = 1 + static_cast<int>(rnd() % 8);
    for (int e = 0; e < edits; ++e) {
      const size_t at = rnd() % s.size();
      switch (rnd() % 3) {
        case 0: s[at] = static_cast<char>(rnd() & 0xFF); break;
        case 1: s.erase(at, 1 + rnd() % 40); break;
        default: s.insert(at, std::string(1 + rnd() % 4, "<>\"&'=x0,"[rnd() % 9])); break;
      }
      if (s.empty()) s = "<";
    }
    try {
      Template t = readTemplate(s);
      for (const ReportPage& p : t.pages) deriveBandStructure(p);
      readTemplate(writeTemplate(t));
    } catch (const TemplateError&) {
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The property stream

TEST(PropertyStream, RejectsTruncatedAndOversizedData) {
  EXPECT_FALSE(fr3::hexDecode("0"));
  EXPECT_FALSE(fr3::hexDecode("0G"));
  EXPECT_EQ(*fr3::hexDecode("41a2"), std::string("\x41\xA2"));
  // A long string claiming more bytes than there are.
  EXPECT_FALSE(fr3::parsePropertyStream(std::string("\x01X\x0C\xFF\xFF\x00\x00" "abc", 10)));
  EXPECT_FALSE(fr3::parsePropertyStream(std::string("\x01X\x01\x01\x01", 5)));  // unterminated lists
  // Lists nested beyond the limit.
  EXPECT_FALSE(fr3::parsePropertyStream(std::string("\x01X") + std::string(100, '\x01') + std::string(100, '\x00')));
  auto ok = fr3::parsePropertyStream(std::string("\x01X\x08\x01Y\x03\x10\x27", 8));
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->size(), 2u);
  EXPECT_EQ((*ok)[1].value.integer, 10000);
}

}  // namespace
}  // namespace ventor::report
