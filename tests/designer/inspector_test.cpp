// The object inspector and its editors, offscreen: a value typed into an editor is one edit
// of every selected object, band or page; the expression editor's check and the display
// format's live sample.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "designer/expression_editor.h"
#include "designer/format_editor.h"
#include "designer/inspector.h"
#include "designer/page_layout.h"
#include "designer_support.h"
#include "modal.h"
#include "report/data/memory_dataset.h"

namespace ventor::designer::test {
namespace {

class InspectorTest : public ::testing::Test {
 protected:
  InspectorTest() : doc_(invoice()), inspector_(*doc_) {
    inspector_.resize(400, 900);
    inspector_.show();
  }
  void select(std::initializer_list<const char*> names) {
    Selection s;
    for (const char* n : names) s.objects.push_back(objectRef(doc_->tmpl(), n));
    doc_->select(s);
    inspector_.refresh();
  }
  template <class W>
  W* editor(const char* name) {
    W* w = inspector_.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  const report::View& view(const char* name) { return *findObject(doc_->tmpl(), objectRef(doc_->tmpl(), name)); }
  QString title() { return inspector_.findChild<QLabel*>(QStringLiteral("inspectorTitle"))->text(); }

  std::unique_ptr<Document> doc_;
  Inspector inspector_;
};

TEST_F(InspectorTest, APositionTypedInIsOneEditOfEverySelectedObject) {
  select({"Cislo", "Odberatel"});
  EXPECT_TRUE(title().startsWith(QStringLiteral("2 vybrané objekty")));
  auto* left = editor<QDoubleSpinBox>("Left");
  EXPECT_NEAR(left->value(), 400 / kPxPerMm, 0.01);  // the first one's, in millimetres
  left->setValue(25);
  EXPECT_NEAR(view("Cislo").left, 25 * kPxPerMm, 1e-9);
  EXPECT_NEAR(view("Odberatel").left, 25 * kPxPerMm, 1e-9);
  EXPECT_EQ(doc_->undoText(), "Změnit polohu");
  doc_->undo();
  EXPECT_DOUBLE_EQ(view("Cislo").left, 400);
  EXPECT_DOUBLE_EQ(view("Odberatel").left, 0);
}

TEST_F(InspectorTest, ChecksChoicesTextsAndFonts) {
  select({"Cislo"});
  EXPECT_EQ(title(), QStringLiteral("Text: Cislo"));
  editor<QCheckBox>("WordWrap")->click();
  EXPECT_FALSE(view("Cislo").memo()->wordWrap);
  auto* halign = editor<QComboBox>("HAlign");
  EXPECT_EQ(halign->currentText(), QStringLiteral("haRight"));
  halign->setCurrentIndex(2);
  emit halign->activated(2);
  EXPECT_EQ(view("Cislo").memo()->hAlign, report::HAlign::Center);

  inspector_.refresh();
  auto* text = editor<QLineEdit>("Text");
  text->setFocus();
  text->setText(QStringLiteral("Číslo: [HLAVICKA.\"Cislo\"]"));
  QTest::keyClick(text, Qt::Key_Return);
  EXPECT_EQ(view("Cislo").memo()->text, "Číslo: [HLAVICKA.\"Cislo\"]");

  inspector_.refresh();
  editor<QCheckBox>("Font.Bold")->click();
  EXPECT_TRUE(view("Cislo").font.bold());
  EXPECT_FALSE(view("Cislo").parentFont);  // a font of its own now
  inspector_.refresh();
  auto* size = editor<QDoubleSpinBox>("Font.Size");
  size->setValue(12);
  EXPECT_EQ(view("Cislo").font.height, -16);
  inspector_.refresh();
  editor<QCheckBox>("Frame.Bottom")->click();
  EXPECT_EQ(view("Cislo").frame.sides, report::kFrameBottom);
  // The installed font the Windows name stands for is shown beside it.
  EXPECT_TRUE(editor<QComboBox>("Font.Name")->itemText(0).startsWith(QStringLiteral("Arial (")));
}

TEST_F(InspectorTest, LockedObjectsShowNoEditors) {
  select({"Graf"});
  EXPECT_EQ(inspector_.findChild<QDoubleSpinBox*>(QStringLiteral("Left")), nullptr);
  EXPECT_TRUE(title().contains(QStringLiteral("TfrxChartView")));
}

TEST_F(InspectorTest, BandAndPageProperties) {
  Selection s;
  s.band = bandIndex(doc_->tmpl(), "MasterData1");
  doc_->select(s);
  inspector_.refresh();
  EXPECT_EQ(title(), QStringLiteral("Hlavní data: MasterData1"));
  editor<QDoubleSpinBox>("Height")->setValue(20);
  EXPECT_NEAR(doc_->tmpl().pages[0].bands[static_cast<size_t>(s.band)].height, 20 * kPxPerMm, 1e-9);
  inspector_.refresh();
  editor<QCheckBox>("PrintIfDetailEmpty")->click();
  EXPECT_TRUE(doc_->tmpl().pages[0].bands[static_cast<size_t>(s.band)].printIfDetailEmpty);
  inspector_.refresh();
  auto* dataset = editor<QComboBox>("DataSet");
  EXPECT_EQ(dataset->currentText(), QStringLiteral("HLAVICKA"));

  doc_->select(Selection{});
  inspector_.refresh();
  EXPECT_EQ(title(), QStringLiteral("Stránka Page1"));
  editor<QDoubleSpinBox>("LeftMargin")->setValue(20);
  EXPECT_DOUBLE_EQ(doc_->tmpl().pages[0].leftMargin, 20);
  inspector_.refresh();
  auto* orientation = editor<QComboBox>("Orientation");
  orientation->setCurrentIndex(1);
  emit orientation->activated(1);
  EXPECT_DOUBLE_EQ(doc_->tmpl().pages[0].paperWidth, 297);
  EXPECT_EQ(doc_->tmpl().pages[0].orientation, report::Orientation::Landscape);
}

TEST_F(InspectorTest, TheTextsEditorIsTheExpressionEditor) {
  select({"Cislo"});
  ventor::test::WhenModal([](QWidget* w) {
    auto* editor = qobject_cast<ExpressionEditor*>(w);
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Č. [HLAVICKA.\"Cislo\"]\nřádek 2"));
    editor->accept();
  });
  editor<QToolButton>("Text.more")->click();
  EXPECT_EQ(view("Cislo").memo()->text, "Č. [HLAVICKA.\"Cislo\"]\r\nřádek 2");
}

TEST(ExpressionEditor, ChecksWhileTheAuthorTypesAndInsertsNames) {
  const report::Template t = report::readTemplate(kInvoice);
  report::MemoryDataProvider data;
  data.add("POLOZKY", {{"Text", report::FieldKind::String}, {"Cena", report::FieldKind::Currency}});
  const DataCatalog catalog = DataCatalog::build(t, &data);
  ExpressionEditor e(t, catalog, false);
  e.setText(QStringLiteral("IIF(<POLOZKY.\"Cena\"> > 0, 'ano'"));
  EXPECT_FALSE(e.sound());
  EXPECT_TRUE(e.verdict().contains(QStringLiteral("chybí „)“"))) << e.verdict().toStdString();
  e.setText(QStringLiteral("IIF(<POLOZKY.\"Cena\"> > 0, 'ano', 'ne')"));
  EXPECT_TRUE(e.sound());
  EXPECT_EQ(e.verdict(), QStringLiteral("Výraz je v pořádku."));
  e.setText(QStringLiteral("<POLOZKY.\"Sleva\">"));
  EXPECT_EQ(e.verdict(), QStringLiteral("Pole POLOZKY.\"Sleva\" v testovacích datech není."));

  // A double click on a field puts its reference at the cursor.
  e.setText(QString());
  auto* items = e.findChild<QTreeWidget*>(QStringLiteral("items"));
  QTreeWidgetItem* cena = items->findItems(QStringLiteral("Cena"), Qt::MatchRecursive | Qt::MatchExactly).value(0);
  ASSERT_NE(cena, nullptr);
  emit items->itemDoubleClicked(cena, 0);
  EXPECT_EQ(e.text(), QStringLiteral("<POLOZKY.\"Cena\">"));

  ExpressionEditor memo(t, catalog, true);
  auto* memoItems = memo.findChild<QTreeWidget*>(QStringLiteral("items"));
  emit memoItems->itemDoubleClicked(memoItems->findItems(QStringLiteral("Page#"), Qt::MatchRecursive | Qt::MatchExactly).value(0), 0);
  EXPECT_EQ(memo.text(), QStringLiteral("[Page#]"));
  EXPECT_TRUE(memo.sound());
}

TEST(FormatEditor, ShowsTheSampleAsTheEnginePrintsIt) {
  report::DisplayFormat f;
  f.kind = report::FormatKind::Numeric;
  f.formatStr = "%2.2n";
  FormatEditor e(f);
  EXPECT_EQ(e.sample(), QStringLiteral("1\u00A0234,50"));
  e.setSampleValue(QStringLiteral("-7,125"));
  EXPECT_EQ(e.sample(), QStringLiteral("-7,13"));
  auto* pattern = e.findChild<QComboBox*>(QStringLiteral("pattern"));
  pattern->setEditText(QStringLiteral("#,##0.000"));
  EXPECT_EQ(e.sample(), QStringLiteral("-7,125"));
  auto* kind = e.findChild<QComboBox*>(QStringLiteral("kind"));
  kind->setCurrentIndex(2);  // a date
  EXPECT_EQ(e.format().kind, report::FormatKind::DateTime);
  EXPECT_EQ(e.format().formatStr, "dd.mm.yyyy");
  EXPECT_EQ(e.sample(), QStringLiteral("31.12.2024"));
  kind->setCurrentIndex(0);
  EXPECT_TRUE(e.format().isDefault());
}

}  // namespace
}  // namespace ventor::designer::test
