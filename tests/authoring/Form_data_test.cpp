// The definition editor: its fields and keys, what OK refuses, and the catalogue it writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <string>

#include "authoring/Form_data.h"
#include "authoring/author_commands.h"
#include "controls/Z_ColBtn.h"
#include "controls/Z_Edit.h"
#include "modal.h"
#include "package/globals.h"
#include "scripted_presenter.h"
#include "temp_dir.h"
#include "util/cp1250.h"

namespace ventor::authoring {
namespace {

using test::TempDir;

std::string Cp(const char* utf8) { return util::Utf8ToCp1250(utf8); }

class FormData : public ::testing::Test {
 protected:
  FormData() {
    package::Globals() = package::ProgramState();
    package::Globals().programDir = home_.path();
  }
  void ShowForm() {
    form_.show();
    QApplication::setActiveWindow(&form_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  }
  // The catalogue as the window loaded it.
  void Load(const std::string& bytes) {
    home_.Write("fr3_A/select.dta", bytes);
    state_.CatalogueDir = "fr3_A";
    state_.stamp = StampOf(home_ / "fr3_A/select.dta");
    state_.definitions = Definitions(ParseCatalogue(LineFile::Parse(bytes).Texts()));
  }
  std::string Catalogue() const { return TempDir::Read(home_ / "fr3_A/select.dta"); }

  TempDir home_;
  test::ScriptedMessages messages_;
  QWidget main_;
  TFormData form_;
  CatalogueState state_;
};

TEST_F(FormData, PageKeysJumpAndEnterAndArrowsMove) {
  ShowForm();
  struct Step {
    controls::TZLabeledEdit* from;
    int key;
    controls::TZLabeledEdit* to;
  };
  const Step steps[] = {
      {form_.leDesc, Qt::Key_PageDown, form_.leSaveName}, {form_.leSaveName, Qt::Key_PageUp, form_.leDesc},
      {form_.leMaster, Qt::Key_PageDown, form_.leSaveName}, {form_.leSavePath, Qt::Key_PageUp, form_.leDesc},
      {form_.leSaveFile, Qt::Key_PageDown, form_.leSaveFile}, {form_.leDesc, Qt::Key_PageUp, form_.leDesc},
      {form_.leDesc, Qt::Key_Return, form_.leNote},         {form_.leNote, Qt::Key_Down, form_.leTable},
      {form_.leTable, Qt::Key_Up, form_.leNote},            {form_.leSaveName, Qt::Key_Return, form_.leSaveFile},
  };
  form_.leDesc->setText(QStringLiteral("Faktura"));  // a required field lets the focus go only when filled
  for (const Step& s : steps) {
    s.from->setFocus();
    QTest::keyClick(s.from, static_cast<Qt::Key>(s.key));
    EXPECT_EQ(QApplication::focusWidget(), s.to) << s.from->objectName().toStdString() << " " << s.key;
  }
  form_.leSavePath->setFocus();
  QTest::keyClick(form_.leSavePath, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), form_.ZColButtonOK);
}

TEST_F(FormData, TheFieldsAndTheirLabels) {
  EXPECT_EQ(form_.leDesc->editLabel()->text(), "Description");
  EXPECT_EQ(form_.leFR3->editLabel()->text(), "Name FR3");
  EXPECT_EQ(form_.leDesc->maxLength(), 90);
  EXPECT_EQ(form_.leSavePath->maxLength(), 60);
  EXPECT_EQ(form_.LabelEx->text(), "Exclusive offer");
  EXPECT_EQ(form_.SpeedButtonCancel->text(), "Cancel");
  EXPECT_TRUE(form_.leDesc->required());
}

TEST_F(FormData, UnchangedFieldsGiveBackTheirBytes) {
  DefinitionEdit e;
  e.description = "Faktura \x81 " + std::string(120, 'x');  // a byte code page 1250 leaves undefined, a long value
  e.note = Cp("poznámka");
  e.master = "A\x87" "B\x87" "C\x87" "D";
  form_.Fill(e);
  EXPECT_EQ(form_.leDesc->text().size(), 130);  // shown whole
  EXPECT_EQ(form_.Values(), e);
  form_.leNote->setText(QStringLiteral("nová"));
  EXPECT_EQ(form_.Values().note, Cp("nová"));
  EXPECT_EQ(form_.Values().description, e.description);
}

TEST_F(FormData, OkRefusesWhatTheCatalogueCannotHold) {
  const std::pair<const char*, QString> cases[] = {
      {"leDesc", QStringLiteral("A]B")}, {"leSaveName", QStringLiteral("FAK#TURA")},
      {"leFR3", QStringLiteral("../a.fr3")}, {"leNote", QStringLiteral("Привет")}, {"leDesc", QString()}};
  for (const auto& [field, text] : cases) {
    DefinitionEdit e;
    e.description = "Faktura";
    form_.Fill(e);
    form_.findChild<controls::TZLabeledEdit*>(QString::fromLatin1(field))->setText(text);
    messages_.boxes.clear();
    form_.setResult(QDialog::Rejected);
    form_.ZColButtonOKClick();
    EXPECT_EQ(form_.result(), QDialog::Rejected) << field;
    EXPECT_EQ(messages_.boxes.size(), 1u) << field;
  }
}

TEST_F(FormData, NewEditAndCopyWriteTheCatalogue) {
  const std::string before = "Katalog\n##[Faktura]pozn\r\n[TableName]H\r\n[fr3]f.fr3\r\n[Jiny]x\r\n";
  Load(before);
  // Cancel writes nothing.
  test::WhenModal([](QWidget* w) { QTest::mouseClick(static_cast<TFormData*>(w)->SpeedButtonCancel, Qt::LeftButton); });
  EXPECT_FALSE(EditDefinition(form_, main_, state_, EditMode::Edit, 0));
  EXPECT_EQ(form_.windowTitle(), "Editace (oprava) zápisu");
  EXPECT_EQ(Catalogue(), before);

  test::WhenModal([this](QWidget*) {
    EXPECT_EQ(form_.LabelDesc->text(), "Faktura");
    EXPECT_EQ(form_.leFR3->text(), "f.fr3");
    form_.leTable->setText(QStringLiteral("H,P"));
    form_.leSavePath->setText(QStringLiteral("zdroj"));
    QTest::mouseClick(form_.ZColButtonOK, Qt::LeftButton);
  });
  EXPECT_TRUE(EditDefinition(form_, main_, state_, EditMode::Edit, 0));
  EXPECT_EQ(Catalogue(), "Katalog\n##[Faktura]pozn\r\n[TableName]H,P\r\n[fr3]f.fr3\r\n[Jiny]x\r\n[SavePath]zdroj\r\n");
  Load(Catalogue());

  test::WhenModal([this](QWidget*) {
    form_.leDesc->setText(QStringLiteral("Faktura – kopie"));
    QTest::mouseClick(form_.ZColButtonOK, Qt::LeftButton);
  });
  EXPECT_TRUE(EditDefinition(form_, main_, state_, EditMode::Copy, 0));
  EXPECT_EQ(form_.windowTitle(), "Kopie zápisu");
  const std::vector<CatalogueRecord> r = ParseCatalogue(LineFile::Parse(Catalogue()).Texts());
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].definition.description, Cp("Faktura – kopie"));
  EXPECT_EQ(r[1].definition.tableNames, "H,P");
  EXPECT_EQ(r[1].definition.savePath, "zdroj");
  Load(Catalogue());

  // A new definition starts from what the window held when it closed.
  test::WhenModal([this](QWidget*) {
    EXPECT_EQ(form_.LabelDesc->text(), "");
    EXPECT_EQ(form_.leDesc->text(), "Faktura – kopie");
    form_.leDesc->setText(QStringLiteral("Dobropis"));
    QTest::mouseClick(form_.ZColButtonOK, Qt::LeftButton);
  });
  EXPECT_TRUE(EditDefinition(form_, main_, state_, EditMode::New, -1));
  EXPECT_EQ(form_.windowTitle(), "Nový zápis");
  EXPECT_EQ(ParseCatalogue(LineFile::Parse(Catalogue()).Texts()).back().definition.description, "Dobropis");
  EXPECT_TRUE(messages_.boxes.empty());
}

TEST_F(FormData, AnEditOfACatalogueAnotherProgramChangedIsNotWritten) {
  Load("##[A]\r\n[FR3]a.fr3\r\n");
  EXPECT_FALSE(CatalogueChanged(state_));
  home_.Write("fr3_A/select.dta", "##[B]\r\n[FR3]b.fr3\r\n\r\n##[A]\r\n[FR3]a.fr3\r\n");
  EXPECT_TRUE(CatalogueChanged(state_));
  test::WhenModal([this](QWidget*) {
    form_.leFR3->setText(QStringLiteral("nova.fr3"));
    QTest::mouseClick(form_.ZColButtonOK, Qt::LeftButton);
  });
  EXPECT_FALSE(EditDefinition(form_, main_, state_, EditMode::Edit, 0));
  EXPECT_EQ(Catalogue(), "##[B]\r\n[FR3]b.fr3\r\n\r\n##[A]\r\n[FR3]a.fr3\r\n");
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_NE(messages_.boxes[0].text.find("změnil"), std::string::npos) << messages_.boxes[0].text;
  // Without a definition to edit or copy nothing opens.
  EXPECT_FALSE(EditDefinition(form_, main_, state_, EditMode::Copy, 5));
}

}  // namespace
}  // namespace ventor::authoring
