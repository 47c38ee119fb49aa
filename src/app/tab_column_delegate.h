// Items of a list with a column: the text after an item's first TAB stands at a tab stop, as a
// list box with tab stops shows it. The package list shows the date of each package there.
#pragma once

#include <QStyledItemDelegate>

namespace ventor::app {

class TabColumnDelegate : public QStyledItemDelegate {
 public:
  // The tab stop in dialog units (a quarter of the font's average character width), as list
  // boxes count them.
  TabColumnDelegate(int tabStopDialogUnits, QObject* parent);

  // Where the column starts in a view of that width with that font, in pixels: the tab stop,
  // or less, so that the column's widest text stays inside the view.
  int columnLeft(const QFont& font, int viewWidth) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int tabStop_;
};

}  // namespace ventor::app
