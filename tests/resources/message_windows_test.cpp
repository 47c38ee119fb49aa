#include "resources/message_windows.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "modal.h"
#include "resources/E_Message.h"
#include "resources/U_Mess.h"
#include "temp_dir.h"
#include "util/U_Win.h"
#include "util/cp1250.h"

using namespace ventor::resources;
using ventor::test::WhenModal;

namespace {

QStringList ButtonTexts(const QMessageBox& box) {
  QStringList texts;
  for (QAbstractButton* b : box.buttons()) texts << b->text();
  texts.sort();
  return texts;
}

TEST(MessageBox, IconButtonsAndPlainText) {
  auto box = MakeMessageBox("Chyba", "Soubor <b>x</b> chybí", MB_ICONWARNING);
  EXPECT_EQ(box->windowTitle(), "Chyba");
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  EXPECT_EQ(box->text(), "Soubor <b>x</b> chybí");
  EXPECT_EQ(ButtonTexts(*box), QStringList{"OK"});
  EXPECT_EQ(box->escapeButton(), box->defaultButton());

  box = MakeMessageBox("", "Smazat?", MB_ICONWARNING | MB_OKCANCEL);
  EXPECT_EQ(ButtonTexts(*box), (QStringList{"OK", "Storno"}));
  EXPECT_EQ(box->escapeButton()->text(), "Storno");
  EXPECT_EQ(box->defaultButton()->text(), "OK");
  EXPECT_EQ(box->windowTitle(), QGuiApplication::applicationDisplayName());
  EXPECT_EQ(MakeMessageBox("", "x", MB_ICONERROR)->icon(), QMessageBox::Critical);
}

TEST(MessageBox, TheAnswerIsTheButtonPressed) {
  WindowMessagePresenter presenter;
  const struct {
    unsigned flags;
    Qt::Key key;
    int answer;
  } cases[] = {
      {MB_ICONWARNING | MB_OKCANCEL, Qt::Key_Escape, IDCANCEL},
      {MB_ICONWARNING | MB_OKCANCEL, Qt::Key_Return, IDOK},
      {MB_ICONWARNING, Qt::Key_Escape, IDOK},
      {MB_ICONWARNING, Qt::Key_Return, IDOK},
  };
  for (const auto& c : cases) {
    QString shown;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      shown = box->text();
      QTest::keyClick(box, c.key);
    });
    EXPECT_EQ(presenter.ShowBox("Dotaz", "Opravdu?", c.flags), c.answer) << c.flags << " " << c.key;
    EXPECT_EQ(shown, "Opravdu?");
  }
}

TEST(MessageBox, AKeyedMessageInItsWindow) {
  ventor::test::TempDir dir;
  MessageFileName =
      dir.Write("message.src", ventor::util::Utf8ToCp1250("[DeleteFileAsk]\r\n‡Mazání\r\nSmazat %1 za $$?\r\n"));
  WindowMessagePresenter presenter;
  MessagePresenter* previous = SetMessagePresenter(&presenter);
  QString title, text;
  WhenModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    QTest::mouseClick(box->escapeButton(), Qt::LeftButton);
  });
  EXPECT_EQ(ShowMessageKey("deletefileask", {ventor::util::Utf8ToCp1250("fakturu")}, MB_ICONWARNING | MB_OKCANCEL),
            IDCANCEL);
  EXPECT_EQ(title, "Mazání");
  EXPECT_EQ(text, "Smazat fakturu za Kč?");
  SetMessagePresenter(previous);
}

class ProgressWindow : public ::testing::Test {
 protected:
  ProgressWindow() : previous_(SetProgressPresenter(&presenter_)) {}
  ~ProgressWindow() override {
    CloseMess();
    SetProgressPresenter(previous_);
  }
  WindowProgressPresenter presenter_;
  ProgressPresenter* previous_;
};

TEST_F(ProgressWindow, OneBarThatFollowsTheSteps) {
  ShowMess("Vytvoření náhledu", 4);
  TFormMess* form = presenter_.window();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Vytvoření náhledu");
  EXPECT_TRUE(form->isModal());
  EXPECT_FALSE(form->gauge2()->isVisibleTo(form));
  EXPECT_EQ(form->cancelButton(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
  for (int i = 0; i < 3; ++i) StepMess();
  EXPECT_EQ(form->gauge()->value(), 3);
  EXPECT_EQ(form->gauge()->percent(), 75);
  StepMess();
  StepMess();
  EXPECT_EQ(form->gauge()->percent(), 100);
  SetMessColor(0x00FF00);
  EXPECT_EQ(form->gauge()->barColor(), QColor(0, 255, 0));
  // A second ShowMess keeps the window and puts the bar back to 0.
  ShowMess("Jiný", 9);
  EXPECT_EQ(presenter_.window(), form);
  EXPECT_EQ(form->gauge()->value(), 0);
  EXPECT_EQ(form->windowTitle(), "Vytvoření náhledu");
  CloseMess();
  EXPECT_EQ(presenter_.window(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ProgressWindow, TwoBarsMakeATallerWindow) {
  ShowMess("Jeden", 1);
  const int oneBar = presenter_.window()->height();
  CloseMess();
  ShowMess2("Dva", 10, 20);
  TFormMess* form = presenter_.window();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->gauge2()->isVisibleTo(form));
  EXPECT_EQ(form->gauge2()->maximum(), 20);
  EXPECT_EQ(form->height() - oneBar, ventor::util::Scaled(25));
  EXPECT_GT(form->gauge2()->geometry().top(), form->gauge()->geometry().bottom());
  EXPECT_LE(form->gauge2()->geometry().bottom(), form->height());
}

TEST_F(ProgressWindow, TheCancelButtonAsksTheWorkToStop) {
  ShowMess("Výpis", 100);
  EXPECT_FALSE(MessCancelled());
  OfferMessCancel();
  TFormMess* form = presenter_.window();
  QPushButton* cancel = form->cancelButton();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), "Storno");
  EXPECT_TRUE(cancel->isVisible());
  EXPECT_LE(cancel->geometry().bottom(), form->height());
  EXPECT_FALSE(MessCancelled());
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_TRUE(MessCancelled());
  EXPECT_EQ(form->label()->text(), "Přerušuji…");
  CloseMess();
  EXPECT_FALSE(MessCancelled());
  // Esc asks the same; without an offer it does nothing.
  ShowMess("Výpis", 100);
  QTest::keyClick(presenter_.window(), Qt::Key_Escape);
  EXPECT_FALSE(MessCancelled());
  OfferMessCancel();
  QTest::keyClick(presenter_.window(), Qt::Key_Escape);
  EXPECT_TRUE(MessCancelled());
}

TEST_F(ProgressWindow, AppearsCentredOnTheActiveWindow) {
  QWidget main;
  main.setGeometry(100, 80, 600, 400);
  main.show();
  QApplication::setActiveWindow(&main);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  ShowMess("Vytvoření náhledu", 1);
  TFormMess* form = presenter_.window();
  ASSERT_NE(form, nullptr);
  const QRect frame(form->pos(), form->size().grownBy(ventor::util::FrameMargins(form)));
  EXPECT_LE(std::abs(frame.center().x() - main.frameGeometry().center().x()), 1);
  EXPECT_LE(std::abs(frame.center().y() - main.frameGeometry().center().y()), 1);
}

}  // namespace
