#include "resources/Form_MemoRead.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "modal.h"
#include "util/U_Win.h"

using namespace ventor::resources;
using ventor::test::WhenModal;

namespace {

TEST(ShowMemoRead, ShowsTheTextReadOnlyAndClosesWithEscOrZpet) {
  for (bool byButton : {false, true}) {
    const QRect area = ventor::util::WorkArea();
    bool seen = false;
    WhenModal([&](QWidget* w) {
      auto* form = qobject_cast<TFormMemoRead*>(w);
      ASSERT_NE(form, nullptr);
      seen = true;
      EXPECT_EQ(form->windowTitle(), "Seznam chyb");
      EXPECT_EQ(form->memo()->toPlainText(), "řádek 1\nřádek 2\n\nřádek 4");
      EXPECT_TRUE(form->memo()->isReadOnly());
      EXPECT_EQ(form->memo()->lineWrapMode(), QPlainTextEdit::NoWrap);
      EXPECT_EQ(form->cancelButton()->text(), "Zpět");
      EXPECT_EQ(form->pos(), QPoint(area.left() + 25, area.top() + 40));
      // The designed client area, with the text above the button's panel.
      EXPECT_EQ(form->width(), ventor::util::Scaled(467));
      EXPECT_EQ(form->height(), ventor::util::Scaled(478));
      EXPECT_LT(form->memo()->geometry().bottom(), form->cancelButton()->mapTo(form, QPoint(0, 0)).y());
      if (byButton)
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
      else
        QTest::keyClick(form->memo(), Qt::Key_Escape);
    });
    ShowMemoRead(area.left() + 25, area.top() + 40, "Seznam chyb", "řádek 1\r\nřádek 2\r\rřádek 4");
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST(ShowMemoRead, StaysInsideTheWorkArea) {
  const QRect area = ventor::util::WorkArea();
  TFormMemoRead form;
  form.prepare(area.right() - 10, area.bottom() - 10, "Seznam chyb", "x");
  const QRect frame(form.pos(), form.size().grownBy(ventor::util::FrameMargins(&form)));
  EXPECT_TRUE(area.contains(frame) || frame.height() > area.height()) << frame.x() << "," << frame.y();
}

}  // namespace
