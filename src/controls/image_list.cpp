#include "controls/image_list.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <climits>

namespace ventor::controls {

void ImageList::draw(QPainter& painter, const QWidget* widget, int x, int y, int index, bool enabled) const {
  if (!valid(index)) return;
  if (enabled) {
    painter.drawPixmap(x, y, images_.at(index));
    return;
  }
  QStyleOption option;
  option.initFrom(widget);
  painter.drawPixmap(x, y, widget->style()->generatedIconPixmap(QIcon::Disabled, images_.at(index), &option));
}

std::vector<int> ParseImageNumbers(std::string_view text, int maxCount) {
  std::vector<int> numbers;
  if (maxCount <= 0) return numbers;
  size_t i = 0;
  while (i < text.size() && static_cast<int>(numbers.size()) < maxCount) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      value = value >= INT_MAX ? INT_MAX : value * 10 + (text[i] - '0');
    numbers.push_back(value >= INT_MAX ? INT_MAX : static_cast<int>(value));
  }
  return numbers;
}

}  // namespace ventor::controls
