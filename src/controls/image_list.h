// A list of small images of one nominal size, drawn by number in rows on group boxes and
// buttons; and the image numbers those rows are written with.
#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <string_view>
#include <vector>

class QPainter;
class QWidget;

namespace ventor::controls {

class ImageList : public QObject {
  Q_OBJECT
 public:
  explicit ImageList(QSize size, QObject* parent = nullptr) : QObject(parent), size_(size) {}

  void add(const QPixmap& image) { images_.append(image); }
  int count() const { return static_cast<int>(images_.size()); }
  // The nominal size of the list's images.
  int width() const { return size_.width(); }
  int height() const { return size_.height(); }
  bool valid(int index) const { return index >= 0 && index < count(); }
  const QPixmap& image(int index) const { return images_.at(index); }
  // Draws image index at x, y; greyed as the style greys disabled icons when not enabled.
  void draw(QPainter& painter, const QWidget* widget, int x, int y, int index, bool enabled) const;

 private:
  QSize size_;
  QList<QPixmap> images_;
};

// The image numbers of a text: every run of decimal digits is one number (a run too long for an
// int gives the largest int), any other character ends a run; only the first maxCount numbers
// are kept ("0,1,5" and "0 1 5" both give 0, 1, 5).
std::vector<int> ParseImageNumbers(std::string_view text, int maxCount);

}  // namespace ventor::controls
