// The designer's stand-in: the template's pages, bands and objects, read-only, and a word that
// the designer is not available yet.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include <string>

#include "authoring/designer_call.h"
#include "modal.h"
#include "temp_dir.h"

namespace ventor::designer {
namespace {

TEST(DesignerStandIn, ShowsTheTemplateAndSavesNothing) {
  test::TempDir dir;
  const std::string shipped = std::string(VENTOR_SOURCE_DIR) + "/home/fr3_DAVoda/priklad.fr3";
  const std::string before = test::TempDir::Read(shipped);
  QStringList rows;
  QString note;
  test::WhenModal([&](QWidget* w) {
    ASSERT_NE(w, nullptr);
    note = w->findChild<QLabel*>(QStringLiteral("LabelNotAvailable"))->text();
    auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("TreeTemplate"));
    for (QTreeWidgetItemIterator it(tree); *it; ++it) rows << (*it)->text(0);
    QTest::keyClick(w, Qt::Key_Escape);
  });
  EXPECT_FALSE(OpenDesigner(nullptr, shipped, nullptr));
  EXPECT_TRUE(note.contains(QStringLiteral("není k dispozici")));
  EXPECT_TRUE(rows.contains(QStringLiteral("Stránka Page1")));
  EXPECT_TRUE(rows.contains(QStringLiteral("Data 1. úrovně MasterData1")));
  EXPECT_TRUE(rows.contains(QStringLiteral("Text Cislo")));
  EXPECT_EQ(test::TempDir::Read(shipped), before);

  // A file that is no template says so in the window.
  const std::string broken = dir.Write("x.fr3", "no xml");
  test::WhenModal([&](QWidget* w) {
    auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("TreeTemplate"));
    EXPECT_TRUE(tree->topLevelItem(0)->text(0).startsWith(QStringLiteral("Šablonu nelze přečíst")));
    QTest::keyClick(w, Qt::Key_Escape);
  });
  EXPECT_FALSE(OpenDesigner(nullptr, broken, nullptr));
}

}  // namespace
}  // namespace ventor::designer
