// Edits through the command layer: every kind of edit changes the template, undo takes all
// of them back to the template as it was, redo repeats them exactly; and what each edit
// does to the template's structure.
#include <gtest/gtest.h>

#include <functional>

#include "designer/clipboard.h"
#include "designer/edits.h"
#include "designer_support.h"
#include "report/model/template_bands.h"

namespace ventor::designer::test {
namespace {

using report::BandType;

struct EditCase {
  const char* name;
  std::function<void(Document&)> edit;  // one or more edits through the document
};

// Cases print by their name.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }


// A shorter spelling for the cases.
ObjectRef ref(Document& d, const char* name) { return objectRef(d.tmpl(), name); }
int band(Document& d, const char* name) { return bandIndex(d.tmpl(), name); }

const EditCase kCases[] = {
    {"move one object", [](Document& d) { d.execute(moveObjects(d.tmpl(), {ref(d, "Odberatel")}, 7.5, -3)); }},
    {"move several objects",
     [](Document& d) { d.execute(moveObjects(d.tmpl(), {ref(d, "Odberatel"), ref(d, "Cislo"), ref(d, "Razitko")}, 10, 10)); }},
    {"resize an object", [](Document& d) { d.execute(resizeObjects(d.tmpl(), {ref(d, "Cislo")}, 20, 5)); }},
    {"resize a line below zero", [](Document& d) { d.execute(resizeObjects(d.tmpl(), {ref(d, "Linka")}, -800, -10)); }},
    {"place an object",
     [](Document& d) { d.execute(placeObjects(d.tmpl(), {{ref(d, "Text"), RectD{5, 1, 80, 17}}}, "Umístit")); }},
    {"align left", [](Document& d) { d.execute(alignObjects(d.tmpl(), {ref(d, "Cislo"), ref(d, "Odberatel")}, AlignMode::Left)); }},
    {"align bottom across bands",
     [](Document& d) { d.execute(alignObjects(d.tmpl(), {ref(d, "Text"), ref(d, "Suma")}, AlignMode::Bottom)); }},
    {"center in band", [](Document& d) { d.execute(alignObjects(d.tmpl(), {ref(d, "Title")}, AlignMode::CenterInBand)); }},
    {"same size", [](Document& d) { d.execute(sameSize(d.tmpl(), {ref(d, "Cislo"), ref(d, "Odberatel"), ref(d, "Linka")}, SizeMode::Both)); }},
    {"delete objects", [](Document& d) { d.execute(deleteObjects(d.tmpl(), {ref(d, "Cislo"), ref(d, "Text"), ref(d, "Razitko")})); }},
    {"add every kind of object",
     [](Document& d) {
       for (NewObject k : {NewObject::Memo, NewObject::Line, NewObject::Rectangle, NewObject::Ellipse, NewObject::Picture,
                           NewObject::Barcode, NewObject::Barcode2D, NewObject::CheckBox, NewObject::Subreport})
         d.execute(addObject(d.tmpl(), 0, band(d, "MasterData1"), k, RectD{10, 2, 50, 10}));
     }},
    {"add an object on the page", [](Document& d) { d.execute(addObject(d.tmpl(), 0, -1, NewObject::Memo, RectD{1, 1, 0, 0})); }},
    {"move objects into another band",
     [](Document& d) {
       d.execute(moveToBand(d.tmpl(), 0, band(d, "Footer1"), {{ref(d, "Odberatel"), {3, 2}}, {ref(d, "Text"), {100, 0}}}));
     }},
    {"move an object onto the page", [](Document& d) { d.execute(moveToBand(d.tmpl(), 0, -1, {{ref(d, "Title"), {30, 40}}})); }},
    {"memo text and format",
     [](Document& d) {
       d.execute(editObjects(
           d.tmpl(), {ref(d, "Cena")},
           [](report::View& v) {
             v.memo()->text = "[POLOZKY.\"Cena\"] Kč";
             v.memo()->displayFormat.formatStr = "%2.2m";
             v.memo()->hAlign = report::HAlign::Center;
           },
           "Text"));
     }},
    {"font and frame of several objects",
     [](Document& d) {
       d.execute(editObjects(
           d.tmpl(), {ref(d, "Odberatel"), ref(d, "Cislo")},
           [](report::View& v) {
             v.parentFont = false;
             v.font.name = "Times New Roman";
             v.font.style = report::kBold | report::kItalic;
             v.frame.sides = report::kFrameAll;
             v.frame.style = report::LineStyle::Dot;
             v.fill.backColor = report::Color{0x00FF00};
           },
           "Písmo"));
     }},
    {"rename an object", [](Document& d) { d.execute(editObjects(d.tmpl(), {ref(d, "Cislo")}, [](report::View& v) { v.name = "CisloFaktury"; }, "Jméno")); }},
    {"add every band type",
     [](Document& d) {
       for (int t = 0; t <= static_cast<int>(BandType::Overlay); ++t)
         d.execute(addBand(d.tmpl(), 0, static_cast<BandType>(t), band(d, "MasterData1")));
     }},
    {"delete a band in a child chain", [](Document& d) { d.execute(deleteBand(d.tmpl(), 0, band(d, "Child1"))); }},
    {"delete a data band", [](Document& d) { d.execute(deleteBand(d.tmpl(), 0, band(d, "DetailData1"))); }},
    {"band height", [](Document& d) { d.execute(setBandHeight(d.tmpl(), 0, band(d, "Header1"), 55.5)); }},
    {"band properties",
     [](Document& d) {
       d.execute(editBand(
           d.tmpl(), 0, band(d, "MasterData1"),
           [](report::Band& b) {
             b.filter = "<HLAVICKA.\"Cislo\"> > 0";
             b.keepTogether = true;
             b.font.height = -16;
             b.parentFont = false;
           },
           "Pás"));
     }},
    {"rename a band with a child", [](Document& d) { d.execute(editBand(d.tmpl(), 0, band(d, "Child1"), [](report::Band& b) { b.name = "Poznamky"; }, "Jméno")); }},
    {"page margins and paper",
     [](Document& d) {
       d.execute(editPage(
           d.tmpl(), 0,
           [](report::ReportPage& p) {
             p.leftMargin = 25;
             p.orientation = report::Orientation::Landscape;
             std::swap(p.paperWidth, p.paperHeight);
           },
           "Stránka"));
     }},
    {"field memo into a data band with a header",
     [](Document& d) { d.execute(addFieldMemo(d.tmpl(), 0, band(d, "MasterData1"), {10, 20}, "ZAKAZNICI", "Mesto")); }},
    {"text memo", [](Document& d) { d.execute(addTextMemo(d.tmpl(), 0, band(d, "PageFooter1"), {0, 0}, "[Date]")); }},
    {"guides", [](Document& d) {
       d.execute(setGuides(d.tmpl(), 0, true, {10, 20.25}));
       d.execute(setGuides(d.tmpl(), 0, false, {33}));
     }},
    {"paste copied objects",
     [](Document& d) {
       Selection s;
       s.objects = {ref(d, "Odberatel"), ref(d, "Cislo")};
       d.execute(pasteFragment(d.tmpl(), 0, band(d, "Footer1"), copyFragment(d.tmpl(), s)));
     }},
    {"paste a copied band",
     [](Document& d) {
       Selection s;
       s.band = band(d, "DetailData1");
       d.execute(pasteFragment(d.tmpl(), 0, band(d, "MasterData1"), copyFragment(d.tmpl(), s)));
     }},
    {"report datasets", [](Document& d) { d.execute(editReport(d.tmpl(), [](report::Template& t) { t.datasets.pop_back(); }, "Data")); }},
    {"a new page", [](Document& d) { d.execute(addPage(d.tmpl())); }},
};

class EditsUndo : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditsUndo, UndoAllGivesTheStartAndRedoRepeatsTheEdits) {
  auto doc = invoice();
  const report::Template start = doc->tmpl();
  GetParam().edit(*doc);
  ASSERT_TRUE(doc->canUndo());
  EXPECT_TRUE(doc->modified());
  const report::Template edited = doc->tmpl();
  EXPECT_NE(edited, start);

  while (doc->canUndo()) doc->undo();
  EXPECT_EQ(doc->tmpl(), start);
  EXPECT_FALSE(doc->modified());
  while (doc->canRedo()) doc->redo();
  EXPECT_EQ(doc->tmpl(), edited);
  while (doc->canUndo()) doc->undo();
  EXPECT_EQ(doc->tmpl(), start);
}

INSTANTIATE_TEST_SUITE_P(Designer, EditsUndo, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EditCase>& i) {
                           std::string n = i.param.name;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// ---------------------------------------------------------------------------------------------
// What single edits do

TEST(Edits, MoveAndResizeLeaveLockedObjectsAlone) {
  auto doc = invoice();
  const ObjectRef chart = ref(*doc, "Graf");
  const report::View before = *findObject(doc->tmpl(), chart);
  EXPECT_EQ(moveObjects(doc->tmpl(), {chart}, 5, 5), nullptr);
  EXPECT_EQ(deleteObjects(doc->tmpl(), {chart}), nullptr);
  doc->execute(moveObjects(doc->tmpl(), {chart, ref(*doc, "Cislo")}, 5, 5));
  EXPECT_EQ(*findObject(doc->tmpl(), chart), before);
  EXPECT_DOUBLE_EQ(findObject(doc->tmpl(), ref(*doc, "Cislo"))->left, 405);
  // A band with an object the designer cannot keep is not thrown away with it.
  EXPECT_EQ(deleteBand(doc->tmpl(), 0, band(*doc, "MasterData1")), nullptr);
}

TEST(Edits, NothingToDoGivesNoCommand) {
  auto doc = invoice();
  EXPECT_EQ(moveObjects(doc->tmpl(), {}, 1, 1), nullptr);
  EXPECT_EQ(moveObjects(doc->tmpl(), {ref(*doc, "Cislo")}, 0, 0), nullptr);
  EXPECT_EQ(editObjects(doc->tmpl(), {ref(*doc, "Cislo")}, [](report::View&) {}, "nic"), nullptr);
  EXPECT_EQ(moveObjects(doc->tmpl(), {ObjectRef{0, 99, 0}, ObjectRef{5, 0, 0}}, 1, 1), nullptr);
  EXPECT_EQ(alignObjects(doc->tmpl(), {ref(*doc, "Cislo")}, AlignMode::Left), nullptr);
  doc->execute(nullptr);
  EXPECT_FALSE(doc->canUndo());
}

TEST(Edits, AlignAndSameSizeFollowTheFirstObject) {
  auto doc = invoice();
  const ObjectRef a = ref(*doc, "Cislo"), b = ref(*doc, "Odberatel");
  doc->execute(alignObjects(doc->tmpl(), {a, b}, AlignMode::Right));
  EXPECT_DOUBLE_EQ(findObject(doc->tmpl(), b)->left + findObject(doc->tmpl(), b)->width, 500);
  doc->execute(sameSize(doc->tmpl(), {a, b}, SizeMode::Width));
  EXPECT_DOUBLE_EQ(findObject(doc->tmpl(), b)->width, 100);
  // Across bands the page position counts: the footer's memo ends where the detail's does.
  const ObjectRef text = ref(*doc, "Text"), sum = ref(*doc, "Suma");
  doc->execute(alignObjects(doc->tmpl(), {text, sum}, AlignMode::Top));
  const PageLayout l = layoutPage(doc->tmpl().pages[0]);
  EXPECT_NEAR(objectRect(l, sum, *findObject(doc->tmpl(), sum)).y, objectRect(l, text, *findObject(doc->tmpl(), text)).y, 1e-9);
}

TEST(Edits, MoveToBandKeepsThePlaceOnThePageAndSelectsTheMovedObjects) {
  auto doc = invoice();
  const int footer = band(*doc, "Footer1");
  const size_t before = doc->tmpl().pages[0].bands[static_cast<size_t>(footer)].objects.size();
  doc->execute(moveToBand(doc->tmpl(), 0, footer, {{ref(*doc, "Odberatel"), {3, 2}}}));
  const auto& objects = doc->tmpl().pages[0].bands[static_cast<size_t>(footer)].objects;
  ASSERT_EQ(objects.size(), before + 1);
  EXPECT_EQ(objects.back().name, "Odberatel");
  EXPECT_DOUBLE_EQ(objects.back().left, 3);
  EXPECT_DOUBLE_EQ(objects.back().top, 2);
  ASSERT_EQ(doc->selection().objects.size(), 1u);
  EXPECT_EQ(findObject(doc->tmpl(), doc->selection().objects[0])->name, "Odberatel");
}

TEST(Edits, NewObjectsTakeFreeNamesAndTheDesignersDefaults) {
  auto doc = invoice();
  doc->execute(addObject(doc->tmpl(), 0, band(*doc, "Footer1"), NewObject::Memo, RectD{0, 0, 0, 0}));
  doc->execute(addObject(doc->tmpl(), 0, band(*doc, "Footer1"), NewObject::Memo, RectD{50, 0, -20, 10}));
  const auto& objects = doc->tmpl().pages[0].bands[static_cast<size_t>(band(*doc, "Footer1"))].objects;
  const report::View& first = objects[objects.size() - 2];
  const report::View& second = objects.back();
  EXPECT_EQ(first.name, "Memo1");
  EXPECT_EQ(second.name, "Memo2");
  EXPECT_DOUBLE_EQ(first.width, kNewObjectWidth);  // a click gives the default size
  EXPECT_FALSE(first.parentFont);                  // memos carry their own font
  EXPECT_EQ(first.font.name, "Arial");
  EXPECT_EQ(first.font.height, -13);
  EXPECT_DOUBLE_EQ(second.left, 30);  // a rectangle drawn leftwards
  EXPECT_DOUBLE_EQ(second.width, 20);
  EXPECT_EQ(uniqueName(doc->tmpl(), "memo"), "memo3");  // ASCII case ignored

  doc->execute(addObject(doc->tmpl(), 0, band(*doc, "Footer1"), NewObject::Subreport, RectD{0, 0, 0, 0}));
  ASSERT_EQ(doc->tmpl().pages.size(), 2u);
  EXPECT_EQ(doc->tmpl().pages[0].bands[static_cast<size_t>(band(*doc, "Footer1"))].objects.back().subreport()->page,
            doc->tmpl().pages[1].name);
  EXPECT_TRUE(doc->tmpl().isSubreportPage(doc->tmpl().pages[1].name));
}

// Where a new band goes decides what the engine binds it to.
TEST(Edits, NewBandsBindWhereTheEnginesDesignerPutsThem) {
  auto doc = invoice();
  const int master = band(*doc, "MasterData1");
  doc->execute(addBand(doc->tmpl(), 0, BandType::Footer, master));
  const int masterFooter = static_cast<int>(doc->tmpl().pages[0].bands.size()) - 1;
  doc->execute(addBand(doc->tmpl(), 0, BandType::GroupHeader, master));
  const int group = static_cast<int>(doc->tmpl().pages[0].bands.size()) - 1;
  doc->execute(addBand(doc->tmpl(), 0, BandType::GroupFooter, master));
  const int groupFooter = static_cast<int>(doc->tmpl().pages[0].bands.size()) - 1;
  doc->execute(addBand(doc->tmpl(), 0, BandType::SubdetailData, band(*doc, "DetailData1")));
  const int sub = static_cast<int>(doc->tmpl().pages[0].bands.size()) - 1;
  doc->execute(addBand(doc->tmpl(), 0, BandType::ReportTitle));
  const int title = static_cast<int>(doc->tmpl().pages[0].bands.size()) - 1;

  std::vector<report::Diagnostic> diags;
  const report::BandStructure s = report::deriveBandStructure(doc->tmpl().pages[0], &diags);
  EXPECT_TRUE(diags.empty()) << diags.front().message;
  const report::DataBandNode* m = s.nodeOfBand(master);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->footer, masterFooter);
  EXPECT_EQ(m->header, band(*doc, "Header1"));
  ASSERT_EQ(m->groups.size(), 1u);
  EXPECT_EQ(m->groups[0].header, group);
  EXPECT_EQ(m->groups[0].footer, groupFooter);
  const report::DataBandNode* detail = s.nodeOfBand(band(*doc, "DetailData1"));
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->footer, band(*doc, "Footer1"));
  const report::DataBandNode* subNode = s.nodeOfBand(sub);
  ASSERT_NE(subNode, nullptr);
  EXPECT_EQ(s.dataBands[static_cast<size_t>(subNode->master)].band, band(*doc, "DetailData1"));
  EXPECT_EQ(s.reportTitle, title);
  EXPECT_EQ(report::bandsInDesignOrder(doc->tmpl().pages[0]).front(), title);
  // The bands stand one below the other, each with room for its caption.
  const PageLayout l = layoutPage(doc->tmpl().pages[0]);
  for (size_t i = 1; i < l.bands.size(); ++i) EXPECT_GE(l.bands[i].caption.y + 1e-9, l.bands[i - 1].body.bottom());
}

// Footers bind to the data band visited last: a new band never takes over a footer.
TEST(Edits, NewBandsTakeNoFooterOfAnotherBand) {
  report::Template t = report::readTemplate(kInvoice);
  auto& bands = t.pages[0].bands;
  bands.erase(bands.begin() + bandIndex(t, "Footer1"));  // the detail has no footer now
  Document doc(t);
  const int master = bandIndex(doc.tmpl(), "MasterData1"), detail = bandIndex(doc.tmpl(), "DetailData1");
  doc.execute(addBand(doc.tmpl(), 0, BandType::Footer, master));  // goes right below the master
  const int masterFooter = static_cast<int>(doc.tmpl().pages[0].bands.size()) - 1;
  doc.execute(addBand(doc.tmpl(), 0, BandType::DetailData, master));
  const int second = static_cast<int>(doc.tmpl().pages[0].bands.size()) - 1;
  doc.execute(addBand(doc.tmpl(), 0, BandType::MasterData));
  doc.execute(addBand(doc.tmpl(), 0, BandType::Footer, detail));
  const int detailFooter = static_cast<int>(doc.tmpl().pages[0].bands.size()) - 1;

  std::vector<report::Diagnostic> diags;
  const report::BandStructure s = report::deriveBandStructure(doc.tmpl().pages[0], &diags);
  EXPECT_TRUE(diags.empty()) << diags.front().message;
  EXPECT_EQ(s.nodeOfBand(master)->footer, masterFooter);
  EXPECT_EQ(s.nodeOfBand(detail)->footer, detailFooter);
  EXPECT_EQ(s.nodeOfBand(second)->footer, -1);
  EXPECT_EQ(s.dataBands[static_cast<size_t>(s.nodeOfBand(second)->master)].band, master);
  EXPECT_EQ(s.roots.size(), 2u);
}

TEST(Edits, AChildGoesIntoTheChainAndLeavesItClosed) {
  auto doc = invoice();
  const int master = band(*doc, "MasterData1");
  doc->execute(addBand(doc->tmpl(), 0, BandType::Child, master));
  const auto& bands = doc->tmpl().pages[0].bands;
  const report::Band& added = bands.back();
  EXPECT_EQ(bands[static_cast<size_t>(master)].child, added.name);
  EXPECT_EQ(added.child, "Child1");
  doc->execute(deleteBand(doc->tmpl(), 0, static_cast<int>(bands.size()) - 1));
  EXPECT_EQ(doc->tmpl().pages[0].bands[static_cast<size_t>(master)].child, "Child1");
}

TEST(Edits, RenamingABandRenamesItsChildReference) {
  auto doc = invoice();
  doc->execute(editBand(doc->tmpl(), 0, band(*doc, "Child1"), [](report::Band& b) { b.name = "Poznamky"; }, "Jméno"));
  EXPECT_EQ(doc->tmpl().pages[0].bands[static_cast<size_t>(band(*doc, "MasterData1"))].child, "Poznamky");
}

TEST(Edits, BandHeightMovesTheBandsBelow) {
  auto doc = invoice();
  const report::Template& t = doc->tmpl();  // the document's: it follows the edit
  const int header = band(*doc, "Header1");
  const std::vector<int> order = report::bandsInDesignOrder(t.pages[0]);
  doc->execute(setBandHeight(t, 0, header, 120));
  const PageLayout after = layoutPage(doc->tmpl().pages[0]);
  EXPECT_DOUBLE_EQ(doc->tmpl().pages[0].bands[static_cast<size_t>(header)].height, 120);
  EXPECT_NEAR(after.place(band(*doc, "MasterData1"))->caption.y, after.place(header)->body.bottom(), 1e-9);
  EXPECT_EQ(report::bandsInDesignOrder(doc->tmpl().pages[0]), order);
}

TEST(Edits, PageWidthCarriesFullWidthBands) {
  auto doc = invoice();
  doc->execute(editPage(doc->tmpl(), 0, [](report::ReportPage& p) { p.leftMargin = p.rightMargin = 20; }, "Okraje"));
  for (const report::Band& b : doc->tmpl().pages[0].bands) EXPECT_NEAR(b.width, 170 * kPxPerMm, 1e-6) << b.name;
}

TEST(Edits, FieldMemoBindsTheFieldAndHeadsItsColumn) {
  auto doc = invoice();
  const int master = band(*doc, "MasterData1");
  doc->execute(addFieldMemo(doc->tmpl(), 0, master, {10, 20}, "ZAKAZNICI", "Mesto"));
  const report::Template& t = doc->tmpl();
  const report::View& memo = t.pages[0].bands[static_cast<size_t>(master)].objects.back();
  EXPECT_EQ(memo.memo()->text, "[ZAKAZNICI.\"Mesto\"]");
  EXPECT_EQ(memo.dataSetName, "ZAKAZNICI");
  EXPECT_EQ(memo.dataField, "Mesto");
  EXPECT_DOUBLE_EQ(memo.left, 10);
  // The dataset is declared for the engine's designer; the header shows the field's name.
  ASSERT_EQ(t.datasets.size(), 3u);
  EXPECT_EQ(t.datasets.back().dataSetName, "ZAKAZNICI");
  EXPECT_EQ(t.datasets.back().dataSet, "frxDBDataset3");
  EXPECT_EQ(memo.dataSet, "frxDBDataset3");
  const report::View& heading = t.pages[0].bands[static_cast<size_t>(band(*doc, "Header1"))].objects.back();
  EXPECT_EQ(heading.memo()->text, "Mesto");
  EXPECT_DOUBLE_EQ(heading.left, 10);
  EXPECT_TRUE(heading.font.bold());

  // A declared dataset is not declared again; a band without a header gets no heading.
  const size_t detailObjects = t.pages[0].bands[static_cast<size_t>(band(*doc, "DetailData1"))].objects.size();
  doc->execute(addFieldMemo(doc->tmpl(), 0, band(*doc, "DetailData1"), {0, 0}, "polozky", "Mnozstvi"));
  EXPECT_EQ(doc->tmpl().datasets.size(), 3u);
  EXPECT_EQ(doc->tmpl().pages[0].bands[static_cast<size_t>(band(*doc, "DetailData1"))].objects.size(), detailObjects + 1);
}

TEST(Edits, GuidesAreKeptAsTheEnginesDesignerWritesThem) {
  auto doc = invoice();
  EXPECT_EQ(pageGuides(doc->tmpl().pages[0], true), (std::vector<double>{100.5, 200}));
  EXPECT_TRUE(pageGuides(doc->tmpl().pages[0], false).empty());
  doc->execute(setGuides(doc->tmpl(), 0, false, {12.5, 40}));
  EXPECT_EQ(pageGuides(doc->tmpl().pages[0], false), (std::vector<double>{12.5, 40}));
  const std::string xml = report::writeTemplate(doc->tmpl());
  EXPECT_NE(xml.find("HGuides.Text=\"12,5&#13;&#10;40\""), std::string::npos);
}

TEST(Edits, SelectionFollowsEditsAndUndo) {
  auto doc = invoice();
  Selection s;
  s.objects = {ref(*doc, "Cislo")};
  doc->select(s);
  doc->execute(deleteObjects(doc->tmpl(), s.objects));
  EXPECT_TRUE(doc->selection().objects.empty());
  doc->undo();
  EXPECT_EQ(doc->selection(), s);
  doc->execute(addBand(doc->tmpl(), 0, BandType::Overlay));
  EXPECT_EQ(doc->selection().band, static_cast<int>(doc->tmpl().pages[0].bands.size()) - 1);
  // Edits of the report keep the page and selection the author is at.
  doc->select(s);
  doc->execute(editReport(doc->tmpl(), [](report::Template& t) { t.reportOptions.name = "Faktura"; }, "Jméno"));
  EXPECT_EQ(doc->selection(), s);
}

TEST(Edits, UndoTextsNameTheEdits) {
  auto doc = invoice();
  doc->execute(moveObjects(doc->tmpl(), {ref(*doc, "Cislo")}, 1, 0));
  EXPECT_EQ(doc->undoText(), "Přesunout objekt Cislo");
  doc->execute(moveObjects(doc->tmpl(), {ref(*doc, "Cislo"), ref(*doc, "Text"), ref(*doc, "Cena"), ref(*doc, "Suma"), ref(*doc, "Title")}, 1, 0));
  EXPECT_EQ(doc->undoText(), "Přesunout 5 objektů");
  doc->undo();
  EXPECT_EQ(doc->redoText(), "Přesunout 5 objektů");
  // A new edit drops what could have been redone.
  doc->execute(resizeObjects(doc->tmpl(), {ref(*doc, "Cislo")}, 1, 0));
  EXPECT_FALSE(doc->canRedo());
}

}  // namespace
}  // namespace ventor::designer::test
