// The designer's window, offscreen: opening a template and what a broken one shows, saving
// and closing with their questions, the clipboard between two windows, the report check's
// list, and the locked tabs of a dialog page and a script.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "designer/clipboard.h"
#include "designer/data_tree.h"
#include "designer/designer.h"
#include "designer/designer_window.h"
#include "designer/edits.h"
#include "designer_support.h"
#include "report/data/memory_dataset.h"
#include "modal.h"
#include "temp_dir.h"
#include "util/text_file.h"

namespace ventor::designer::test {
namespace {

using ventor::test::TempDir;
using ventor::test::WhenModal;

// Presses the button of the message box that has this text; the box's text is kept.
void Answer(const QString& button, QString* text = nullptr) {
  WhenModal([button, text](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    if (text) *text = box->text();
    for (QAbstractButton* b : box->buttons())
      if (b->text().remove(QLatin1Char('&')) == button) {
        b->click();
        return;
      }
    ADD_FAILURE() << "no button " << button.toStdString();
    box->reject();
  });
}

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() : path_(dir_.Write("faktura.fr3", kInvoice)) {}
  std::unique_ptr<DesignerWindow> open() {
    auto w = std::make_unique<DesignerWindow>(Document::open(path_), DesignerOptions{});
    w->show();
    return w;
  }
  void edit(DesignerWindow& w) {
    w.document().execute(moveObjects(w.document().tmpl(), {objectRef(w.document().tmpl(), "Cislo")}, 10, 0));
  }

  TempDir dir_;
  std::string path_;
};

TEST_F(WindowTest, ABrokenTemplateOpensNothingAndNamesTheLine) {
  const std::string broken = dir_.Write("broken.fr3", "<?xml version=\"1.0\"?>\n<TfrxReport>\n<TfrxReportPage>\n</TfrxReport>\n");
  QString text;
  Answer(QStringLiteral("OK"), &text);
  EXPECT_FALSE(OpenDesigner(nullptr, broken, nullptr));
  EXPECT_TRUE(text.contains(QStringLiteral("řádku 4"))) << text.toStdString();
  Answer(QStringLiteral("OK"), &text);
  EXPECT_FALSE(OpenDesigner(nullptr, dir_.path() + "chybi.fr3", nullptr));
  EXPECT_TRUE(text.contains(QStringLiteral("chybi.fr3"))) << text.toStdString();
}

TEST_F(WindowTest, OpenDesignerSaysWhetherTheTemplateWasSaved) {
  WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_FALSE(OpenDesigner(nullptr, path_, nullptr));
  WhenModal([](QWidget* w) {
    auto* window = qobject_cast<DesignerWindow*>(w);
    ASSERT_NE(window, nullptr);
    window->document().execute(addBand(window->document().tmpl(), 0, report::BandType::ReportSummary));
    EXPECT_TRUE(window->save());
    window->reject();
  });
  EXPECT_TRUE(OpenDesigner(nullptr, path_, nullptr));
  EXPECT_NE(util::ReadFileBytes(path_).find("TfrxReportSummary"), std::string::npos);
}

TEST_F(WindowTest, TheDataTreeOffersEveryDatasetOfTheData) {
  // The author's new template names no dataset yet; the test tables are there all the same.
  report::MemoryDataProvider data;
  data.add("ODBERATEL", {{"Nazev", report::FieldKind::String}});
  QStringList top;
  WhenModal([&](QWidget* w) {
    auto* tree = w->findChild<DataTree*>();
    ASSERT_NE(tree, nullptr);
    for (QTreeWidgetItemIterator it(tree); *it; ++it) top << (*it)->text(0);
    static_cast<QDialog*>(w)->reject();
  });
  OpenDesigner(nullptr, path_, &data);
  EXPECT_TRUE(top.contains(QStringLiteral("ODBERATEL"))) << top.join(", ").toStdString();
}

TEST_F(WindowTest, ThePreviewFillsTheTemplateAsItStandsInThePreviewWindow) {
  QString shown;
  WhenModal([&](QWidget* w) {
    auto* window = qobject_cast<DesignerWindow*>(w);
    ASSERT_NE(window, nullptr);
    WhenModal([&](QWidget* p) {
      ASSERT_NE(p, nullptr);
      shown = QString::fromLatin1(p->metaObject()->className());
      p->close();
    });
    window->preview();
    window->reject();
  });
  OpenDesigner(nullptr, path_, nullptr);
  EXPECT_EQ(shown, QStringLiteral("ventor::preview::PreviewWindow"));
}

TEST_F(WindowTest, AFileChangedMeanwhileIsNotOverwrittenWithoutAsking) {
  auto w = open();
  edit(*w);
  const std::string theirs = std::string(kInvoice) + "<!-- jejich -->\n";
  dir_.Write("faktura.fr3", theirs);
  QString question;
  Answer(QStringLiteral("No"), &question);
  EXPECT_FALSE(w->save());
  EXPECT_TRUE(question.contains(QStringLiteral("mezitím změnil"))) << question.toStdString();
  EXPECT_EQ(util::ReadFileBytes(path_), theirs);
  Answer(QStringLiteral("Yes"));
  EXPECT_TRUE(w->save());
  EXPECT_NE(util::ReadFileBytes(path_), theirs);
  EXPECT_TRUE(w->saved());
}

TEST_F(WindowTest, ClosingAChangedTemplateAsks) {
  auto w = open();
  edit(*w);
  Answer(QStringLiteral("Zrušit"));
  w->reject();
  EXPECT_TRUE(w->isVisible());
  Answer(QStringLiteral("Neukládat"));
  w->reject();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(util::ReadFileBytes(path_), kInvoice);

  auto again = open();
  edit(*again);
  Answer(QStringLiteral("Uložit"));
  again->reject();
  EXPECT_FALSE(again->isVisible());
  EXPECT_TRUE(again->saved());
  EXPECT_NE(util::ReadFileBytes(path_), kInvoice);
}

TEST_F(WindowTest, CopyAndPasteBetweenTwoWindows) {
  auto a = open();
  Selection s;
  s.objects = {objectRef(a->document().tmpl(), "Cena")};
  a->document().select(s);
  a->copy();
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(mime->hasFormat(kFragmentMimeType));
  EXPECT_TRUE(mime->text().startsWith(QStringLiteral("<?xml")));

  auto b = std::make_unique<DesignerWindow>(std::make_unique<Document>(report::readTemplate(kInvoice)), DesignerOptions{});
  Selection target;
  target.band = bandIndex(b->document().tmpl(), "Footer1");
  b->document().select(target);
  b->paste();
  const auto& footer = b->document().tmpl().pages[0].bands[static_cast<size_t>(target.band)].objects;
  ASSERT_EQ(footer.size(), 2u);
  EXPECT_EQ(footer.back().name, "Cena1");

  // Text that is no template fragment changes nothing.
  QApplication::clipboard()->setText(QStringLiteral("Dobrý den, posílám fakturu."));
  const report::Template before = b->document().tmpl();
  b->paste();
  EXPECT_EQ(b->document().tmpl(), before);
}

TEST_F(WindowTest, TheCheckListsProblemsAndAClickSelectsTheObject) {
  report::Template t = report::readTemplate(kInvoice);
  findObject(t, objectRef(t, "Cena"))->left = 250;
  DesignerWindow w(std::make_unique<Document>(t), DesignerOptions{});
  w.runCheck();
  QListWidget* list = w.problems();
  QListWidgetItem* overlap = nullptr;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text().contains(QStringLiteral("překrývají"))) overlap = list->item(i);
  ASSERT_NE(overlap, nullptr);
  emit list->itemClicked(overlap);
  ASSERT_EQ(w.document().selection().objects.size(), 1u);
  EXPECT_EQ(findObject(w.document().tmpl(), w.document().selection().objects[0])->name, "Cena");
}

TEST_F(WindowTest, DialogPagesAndTheScriptHaveLockedTabs) {
  std::string xml = kInvoice;
  xml.replace(xml.find("begin&#13;&#10;&#13;&#10;end."), 29, "var Celkem: Extended;&#13;&#10;begin&#13;&#10;end.");
  xml.replace(xml.find("</TfrxReport>"), 13,
              "<TfrxDialogPage Name=\"Dotaz\"><TfrxEditControl Name=\"Od\"/></TfrxDialogPage>\n</TfrxReport>");
  DesignerWindow w(std::make_unique<Document>(report::readTemplate(xml)), DesignerOptions{});
  auto* tabs = w.findChild<QTabBar*>(QStringLiteral("pages"));
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("Dotaz (dialog, zamčeno)"));
  tabs->setCurrentIndex(1);
  auto* locked = w.findChild<QPlainTextEdit*>(QStringLiteral("locked"));
  EXPECT_TRUE(locked->isReadOnly());
  EXPECT_TRUE(locked->toPlainText().contains(QStringLiteral("TfrxEditControl Od")));
  tabs->setCurrentIndex(2);
  EXPECT_TRUE(locked->toPlainText().contains(QStringLiteral("var Celkem: Extended;")));
  tabs->setCurrentIndex(0);
  EXPECT_EQ(w.document().selection().page, 0);
}

TEST_F(WindowTest, TheInspectorFollowsTheSelectionAndTheUndoMenuNamesTheEdit) {
  auto w = open();
  Selection s;
  s.objects = {objectRef(w->document().tmpl(), "Cislo")};
  w->document().select(s);
  QApplication::processEvents();
  auto* title = w->findChild<QLabel*>(QStringLiteral("inspectorTitle"));
  EXPECT_EQ(title->text(), QStringLiteral("Text: Cislo"));
  edit(*w);
  QApplication::processEvents();
  EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("faktura.fr3 *")));
  QAction* undo = nullptr;
  for (QAction* a : w->actions())
    if (a->text().startsWith(QStringLiteral("Zpět"))) undo = a;
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->text(), QStringLiteral("Zpět: Přesunout objekt Cislo"));
  undo->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("faktura.fr3")));
}

}  // namespace
}  // namespace ventor::designer::test
