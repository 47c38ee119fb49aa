// The preview-settings dialog, the About box and the computer window's facts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include "app/About.h"
#include "app/AboutComputer.h"
#include "app/Form_SetVentor.h"
#include "app_fixture.h"
#include "util/U_Registry.h"

using namespace ventor::app;
namespace package = ventor::package;
namespace util = ventor::util;

namespace {

class Dialog : public ventor::test::HomeFixture {
 protected:
  Dialog() {
    util::RegProgramKey = "\\Ventor";
    util::InitSettingsFiles(home_ / "ventor", "1ABC2DEF");
  }
  std::string Stored(const std::string& name) const { return Setting(name, ProgramSettingsFile()); }
  static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }
};

TEST_F(Dialog, DesignedStateWhenNothingIsStored) {
  TFormSetVentor d;
  EXPECT_FALSE(d.cbThumbnails->isChecked());
  EXPECT_FALSE(d.cbMaximized->isChecked());
  EXPECT_EQ(d.rgPages->itemIndex(), 1);
  EXPECT_FALSE(d.cbDeleteAsk->isChecked());
  EXPECT_TRUE(d.rbDeleteOne->isChecked());
  EXPECT_FALSE(d.rbDeleteDate->isChecked());
  EXPECT_EQ(d.SortIndex(), 1);
  const package::ProgramState& g = package::Globals();
  EXPECT_FALSE(g.PreviewThumbnails);
  EXPECT_EQ(g.PagesChoice, 1);
  EXPECT_TRUE(g.DeleteOne);
  EXPECT_EQ(d.windowTitle().toStdString(), "Nastavení náhledu");
  // Reading writes nothing.
  EXPECT_EQ(Stored("cbThumbnails"), "");
}

TEST_F(Dialog, OkStoresEveryChoiceAndANewDialogReadsThem) {
  {
    TFormSetVentor d;
    d.show();
    Click(d.cbThumbnails);
    Click(d.cbMaximized);
    Click(d.rgPages->button(2));
    Click(d.rbDeleteDate);
    Click(d.rgSort->button(3));
    EXPECT_FALSE(d.rbDeleteOne->isChecked());  // one group: checking one unchecks the other
    Click(d.cbOK);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  EXPECT_EQ(Stored("cbThumbnails"), "1");
  EXPECT_EQ(Stored("cbMaximized"), "1");
  EXPECT_EQ(Stored("rgPages"), "2");
  EXPECT_EQ(Stored("cbDeleteAsk"), "0");
  EXPECT_EQ(Stored("rbDeleteOne"), "0");
  EXPECT_EQ(Stored("rbDeleteDate"), "1");
  EXPECT_EQ(Stored("rgSort"), "3");
  const package::ProgramState& g = package::Globals();
  EXPECT_TRUE(g.PreviewThumbnails);
  EXPECT_TRUE(g.PreviewMaximized);
  EXPECT_EQ(g.PagesChoice, 2);
  EXPECT_TRUE(g.DeleteByDate);
  EXPECT_FALSE(g.DeleteOne);
  package::Globals() = package::ProgramState();
  TFormSetVentor again;
  EXPECT_TRUE(again.cbThumbnails->isChecked());
  EXPECT_EQ(again.rgPages->itemIndex(), 2);
  EXPECT_TRUE(again.rbDeleteDate->isChecked());
  EXPECT_FALSE(again.rbDeleteOne->isChecked());
  EXPECT_EQ(again.SortIndex(), 3);
  EXPECT_TRUE(package::Globals().PreviewThumbnails);
}

TEST_F(Dialog, BackKeepsAChoiceNeverStoredAndRestoresAStoredOne) {
  TFormSetVentor d;
  d.show();
  Click(d.cbDeleteAsk);
  Click(d.cbStorno);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  // Never stored: the control's present state is the default, so it stays.
  EXPECT_TRUE(d.cbDeleteAsk->isChecked());
  EXPECT_TRUE(package::Globals().DeleteAsk);
  EXPECT_EQ(Stored("cbDeleteAsk"), "");
  d.show();
  Click(d.cbOK);
  EXPECT_EQ(Stored("cbDeleteAsk"), "1");
  d.show();
  Click(d.cbDeleteAsk);
  EXPECT_FALSE(d.cbDeleteAsk->isChecked());
  QTest::keyClick(&d, Qt::Key_Escape);  // Esc is Zpět
  EXPECT_TRUE(d.cbDeleteAsk->isChecked());
  EXPECT_TRUE(package::Globals().DeleteAsk);
}

TEST_F(Dialog, DeleteAndSortChoicesOnlyInTheUserMode) {
  TFormSetVentor d;
  package::Globals().PrivateMode = true;
  d.show();
  for (QWidget* w : {static_cast<QWidget*>(d.rbDeleteOne), static_cast<QWidget*>(d.rbDeleteDate),
                     static_cast<QWidget*>(d.cbDeleteAsk), static_cast<QWidget*>(d.rgSort)})
    EXPECT_FALSE(w->isEnabled());
  EXPECT_TRUE(d.cbThumbnails->isEnabled());
  EXPECT_TRUE(d.cbOK->hasFocus() || QApplication::focusWidget() == nullptr);
  d.hide();
  package::Globals().PrivateMode = false;
  d.show();
  EXPECT_TRUE(d.rgSort->isEnabled());
}

TEST_F(Dialog, AnUnwritableSettingsFileIsReported) {
  std::filesystem::remove(ProgramSettingsFile());
  std::filesystem::create_symlink("/proc/self/mem", ProgramSettingsFile());
  TFormSetVentor d;  // reads nothing, keeps the designed state
  EXPECT_EQ(d.SortIndex(), 1);
  EXPECT_FALSE(d.SaveDialogSettings());
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_NE(messages_.boxes[0].text.find("nepodařilo uložit"), std::string::npos);
}

TEST_F(Dialog, AboutShowsTheVersionAndThanks) {
  TFormAbout about;
  EXPECT_EQ(about.windowTitle().toStdString(), "O programu");
  EXPECT_EQ(about.LabelVer->text().toStdString(), "Ventor version 0.1.0.0");
  EXPECT_EQ(about.LabelCompany->text().toStdString(), "DUNO s.r.o.");
  EXPECT_NE(about.LabelDescription->text().toStdString().find("Version FastReport: "), std::string::npos);
  about.show();
  EXPECT_TRUE(about.InfoShown);
  EXPECT_EQ(about.ButtonDiky->text().toStdString(), "&Poděkování");
  EXPECT_FALSE(about.RichEdit1->isVisible());
  QTest::mouseClick(about.ButtonDiky, Qt::LeftButton);
  EXPECT_FALSE(about.InfoShown);
  EXPECT_TRUE(about.RichEdit1->isVisible());
  EXPECT_EQ(about.ButtonDiky->text().toStdString(), "O &programu");
  QTest::mouseClick(about.ButtonOK, Qt::LeftButton);
  EXPECT_FALSE(about.isVisible());
  // Shown again: the information, not the thanks.
  about.show();
  EXPECT_TRUE(about.InfoShown);
  EXPECT_FALSE(about.RichEdit1->isVisible());
  EXPECT_EQ(about.ButtonDiky->text().toStdString(), "&Poděkování");
  QTest::mouseClick(about.ButtonDiky, Qt::LeftButton);
  QTest::mouseClick(about.ButtonDiky, Qt::LeftButton);
  EXPECT_EQ(about.ButtonDiky->text().toStdString(), "&Poděkování...");
  QTest::keyClick(&about, Qt::Key_Escape);
  EXPECT_FALSE(about.isVisible());
}

TEST_F(Dialog, ComputerFactsOfLinux) {
  const ComputerFacts f = CollectComputerFacts(home_.path(), "/tmp/x/");
  EXPECT_FALSE(FactValue(f, "UserWindows").empty());
  EXPECT_EQ(FactValue(f, "UserNameString"), "Linux tento údaj nevede");  // not invented
  EXPECT_EQ(FactValue(f, "UserNameFirma"), "Linux tento údaj nevede");
  EXPECT_TRUE(FactValue(f, "PhysMem").ends_with(" kB"));
  EXPECT_TRUE(FactValue(f, "FreeRes").ends_with(" %"));
  EXPECT_TRUE(FactValue(f, "LabelReg") == "ano" || FactValue(f, "LabelReg") == "ne");
  EXPECT_EQ(FactValue(f, "LabelAdobeReader"), "nenalezena");
  EXPECT_EQ(FactValue(f, "PathProgram"), home_.path());
  EXPECT_EQ(FactValue(f, "TmpWin"), "/tmp/x/");
  EXPECT_EQ(FactValue(f, "LabelPathNextData"), "není stanoveno");
  EXPECT_EQ(FactValue(f, "LabelRegistr"), util::SettingsDir);
  EXPECT_EQ(FactValue(f, "LabelRegistryStore"), home_ / "registry/HKEY_CURRENT_USER.reg");
  EXPECT_TRUE(FactValue(f, "LabelKapacita").find(" bytů,  ") != std::string::npos) << FactValue(f, "LabelKapacita");
  EXPECT_TRUE(FactValue(f, "LabelMonitor").ends_with(" pixelů"));
  EXPECT_EQ(FactValue(f, "LabelTest"), FactValue(f, "ComputerName"));
}

TEST(ComputerNumbers, PatternsOfTheWindow) {
  EXPECT_EQ(KiloBytesText(0), " kB");  // #,### writes nothing for 0
  EXPECT_EQ(KiloBytesText(1024 * 1234567), "1\u00A0234\u00A0567 kB");
  EXPECT_EQ(DiskSizeText(2000000), "2\u00A0000\u00A0000 bytů,  1 MB");
}

}  // namespace
