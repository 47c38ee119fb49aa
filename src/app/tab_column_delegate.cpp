#include "app/tab_column_delegate.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace ventor::app {

TabColumnDelegate::TabColumnDelegate(int tabStopDialogUnits, QObject* parent)
    : QStyledItemDelegate(parent), tabStop_(tabStopDialogUnits) {}

int TabColumnDelegate::columnLeft(const QFont& font, int viewWidth) const {
  const QFontMetrics fm(font);
  // The dialog base unit: the average width of the 52 letters, rounded.
  const int base =
      (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) + 26) / 52;
  const int stop = tabStop_ * base / 4;
  // A date such as 2024.12.31 and a little room behind it.
  const int widest = fm.horizontalAdvance(QStringLiteral("0000.00.00")) + 2 * base;
  return std::max(viewWidth / 2, std::min(stop, viewWidth - widest));
}

void TabColumnDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  const QString text = opt.text;
  const qsizetype tab = text.indexOf(QLatin1Char('\t'));
  if (tab < 0) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The item's background, selection and focus as the style draws them, then the two texts.
  opt.text.clear();
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const int column = opt.rect.left() + columnLeft(opt.font, opt.rect.width());
  const QFontMetrics fm(opt.font);
  const QRect head(textRect.left() + margin, textRect.top(), column - textRect.left() - 2 * margin, textRect.height());
  const QRect tail(column, textRect.top(), opt.rect.right() - column, textRect.height());
  QString rest = text.mid(tab + 1);
  rest.replace(QLatin1Char('\t'), QLatin1Char(' '));

  const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                          : QPalette::Inactive;
  painter->save();
  painter->setFont(opt.font);
  painter->setPen(
      opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(head, Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(text.left(tab), Qt::ElideRight, head.width()));
  painter->drawText(tail, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(rest, Qt::ElideRight, tail.width()));
  painter->restore();
}

}  // namespace ventor::app
