// The author's page of the main window on the shipped author catalogues: "Open fr3" through
// the catalogue menu, the catalogue list, preview, design, the definition editor and the save
// to source data, driven as the author drives them.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <filesystem>
#include <string>

#include "app/jobs.h"
#include "app_fixture.h"
#include "authoring/Form_data.h"
#include "controls/Z_ColBtn.h"
#include "controls/Z_Edit.h"
#include "resources/Form_Menu.h"

namespace {

namespace fs = std::filesystem;
using ventor::test::TempDir;
using ventor::test::WhenModal;

const std::string kShipped = std::string(VENTOR_SOURCE_DIR) + "/home/";

class AuthorWindow : public ventor::test::WindowFixture {
 protected:
  AuthorWindow() {
    for (const char* file : {"menu.src", "menu_create.src", "menu_test.src", "none.fr3"})
      fs::copy_file(kShipped + "SOURCEVENTOR/" + file, home_ / ("SOURCEVENTOR/" + std::string(file)));
    for (const char* folder : {"fr3_DAVoda", "fr3_ZUZire", "data", "zdroj"})
      fs::copy(kShipped + folder, home_ / folder, fs::copy_options::recursive);
  }
  // "Open fr3" with the catalogue menu's button `button` pressed.
  void OpenCatalogue(ventor::app::TFormVentor& w, int button) {
    WhenModal([button](QWidget* menu) {
      QTest::mouseClick(static_cast<ventor::resources::TFormMenu*>(menu)->buttons().at(static_cast<size_t>(button)),
                        Qt::LeftButton);
    });
    Trigger(w.mmOpenfr3);
  }
};

TEST_F(AuthorWindow, OpenPreviewDesignEditAndSave) {
  auto w = Start({"/MOJE"});
  OpenCatalogue(*w, 0);
  ASSERT_EQ(w->lbMenu->count(), 3);
  EXPECT_EQ(w->lbMenu->item(0)->text(), "Faktura\tfaktura.fr3");
  EXPECT_EQ(w->LabelPanelFiles->text(), "DAVoda");
  EXPECT_EQ(w->lbMenu->currentRow(), 0);
  EXPECT_EQ(w->LabelSave->text(), "FAKTURA");
  for (QAction* a : {w->mmNew, w->mmCopy, w->mmEdit}) EXPECT_TRUE(a->isEnabled());

  // Enter previews the chosen definition against the test tables.
  w->lbMenu->setFocus();
  QTest::keyClick(w->lbMenu, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(preview_.requests(), 1);
  ASSERT_NE(fr_.Prepared(), nullptr);
  EXPECT_GE(fr_.Prepared()->pageCount(), 1);
  EXPECT_TRUE(messages_.boxes.empty()) << LastBox();

  // A double-click designs it; job notices meanwhile are only listed.
  bool designerWasOpen = false;
  WhenModal([&](QWidget* designer) {
    designerWasOpen = ventor::app::Jobs().DesignerOpen;
    designer->close();
  });
  QCoreApplication::processEvents();  // the list lays its items out
  const QPoint second = w->lbMenu->visualItemRect(w->lbMenu->item(1)).center();
  QTest::mouseClick(w->lbMenu->viewport(), Qt::LeftButton, {}, second);
  QTest::mouseDClick(w->lbMenu->viewport(), Qt::LeftButton, {}, second);
  QCoreApplication::processEvents();
  EXPECT_TRUE(designerWasOpen);
  EXPECT_FALSE(ventor::app::Jobs().DesignerOpen);
  EXPECT_EQ(w->lbMenu->currentRow(), 1);

  // The editor changes the note; the list is read again and shows the last definition.
  WhenModal([&](QWidget* form) {
    auto* f = static_cast<ventor::authoring::TFormData*>(form);
    EXPECT_EQ(f->leDesc->text(), QStringLiteral("Příklad"));
    f->leNote->setText(QStringLiteral("upraveno"));
    QTest::mouseClick(f->ZColButtonOK, Qt::LeftButton);
  });
  Trigger(w->mmEdit);
  EXPECT_EQ(w->lbMenu->currentRow(), 2);
  EXPECT_EQ(w->Catalogue.definitions[1].note, "upraveno");
  EXPECT_NE(TempDir::Read(home_ / "fr3_DAVoda/select.dta").find("##[P\xF8\xEDklad]upraveno\r\n"), std::string::npos);

  // Save to source data: the question, then the result.
  w->lbMenu->setCurrentRow(0);
  Trigger(w->mmSave);
  ASSERT_EQ(messages_.boxes.size(), 2u) << LastBox();
  EXPECT_EQ(messages_.boxes[0].caption, "Uložení do zdrojových dat");
  EXPECT_NE(LastBox().find("nahrazena"), std::string::npos) << LastBox();
}

TEST_F(AuthorWindow, ChoosingACatalogueAgainRestoresItsDefinition) {
  auto w = Start({"/MOJE"});
  OpenCatalogue(*w, 0);
  w->lbMenu->setCurrentRow(2);
  OpenCatalogue(*w, 1);
  EXPECT_EQ(w->LabelPanelFiles->text(), "ZUZire");
  EXPECT_EQ(w->lbMenu->count(), 2);
  EXPECT_EQ(w->lbMenu->currentRow(), 0);
  OpenCatalogue(*w, 0);
  EXPECT_EQ(w->lbMenu->currentRow(), 2);
  EXPECT_EQ(w->LabelSave->text(), "UPOMINKA");
  // Leaving the author mode and coming back reads the catalogue again.
  Trigger(w->mmShow);
  for (QAction* a : {w->mmNew, w->mmCopy, w->mmEdit}) EXPECT_FALSE(a->isEnabled());
  Trigger(w->mmCreate);
  for (QAction* a : {w->mmNew, w->mmCopy, w->mmEdit}) EXPECT_TRUE(a->isEnabled());
  EXPECT_EQ(w->lbMenu->currentRow(), 2);
}

}  // namespace
