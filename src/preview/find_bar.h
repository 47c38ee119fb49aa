// The find bar under the pages: the text to find, next and previous, case, and how the
// search goes. The window runs the search (TextSearch) and tells the bar what came of it.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace ventor::preview {

class FindBar : public QWidget {
  Q_OBJECT

 public:
  explicit FindBar(QWidget* parent = nullptr);

  QString term() const;
  Qt::CaseSensitivity caseSensitivity() const;
  QLineEdit* edit() const { return edit_; }
  QToolButton* nextButton() const { return next_; }
  QToolButton* previousButton() const { return previous_; }
  QToolButton* stopButton() const { return stop_; }
  QLabel* status() const { return status_; }

  // Opens the bar with the text selected, ready for typing.
  void open();
  void setSearching(bool searching);
  void setStatus(const QString& text, bool problem = false);

 signals:
  void findNext();
  void findPrevious();
  void stopSearch();
  void termChanged();
  void closed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLineEdit* edit_;
  QCheckBox* case_;
  QToolButton *next_, *previous_, *stop_, *close_;
  QLabel* status_;
};

}  // namespace ventor::preview
