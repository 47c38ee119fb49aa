// The preview-settings dialog "Nastavení náhledu", TFormSetVentor: how the preview opens
// (thumbnails, maximised, the page view), how old packages are deleted from the list, and the
// list's sort order. Every control that holds a choice is stored under its own name in the
// section "Program"; a choice never stored keeps what the control shows, also after "Zpět".
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

#include <vector>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace ventor::app {

// A titled group of exclusive choices with an item index (-1: none chosen).
class RadioGroup : public QGroupBox {
 public:
  RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr)
      : QGroupBox(caption, parent), buttons_(this) {
    auto* layout = new QVBoxLayout(this);
    int id = 0;
    for (const QString& item : items) {
      auto* b = new QRadioButton(item);
      buttons_.addButton(b, id++);
      layout->addWidget(b);
    }
  }
  int itemIndex() const { return buttons_.checkedId(); }
  void setItemIndex(int index) {
    if (QAbstractButton* b = buttons_.button(index)) {
      b->setChecked(true);
    } else if (QAbstractButton* checked = buttons_.checkedButton()) {
      buttons_.setExclusive(false);
      checked->setChecked(false);
      buttons_.setExclusive(true);
    }
  }
  QAbstractButton* item(int index) const { return buttons_.button(index); }

 private:
  QButtonGroup buttons_;
};

class TFormSetVentor : public QDialog {
  Q_OBJECT

 public:
  explicit TFormSetVentor(QWidget* parent = nullptr);

  // Every choice written: check boxes and radio buttons as "1" or "0", radio groups as their
  // item index. False (after a box) when the settings file cannot be written.
  bool SaveDialogSettings();
  // Every choice read, the control's present state being the default; then the program-wide
  // preview and delete choices taken from the controls.
  void LoadDialogSettings();

  QPushButton *cbOK, *cbStorno;
  QGroupBox *ZGroupBox1, *rgDelete;
  QCheckBox *cbThumbnails, *cbMaximized, *cbDeleteAsk;
  RadioGroup *rgPages, *rgSort;
  QRadioButton *rbDeleteOne, *rbDeleteDate;

  int SortIndex() const;
  void SetSortIndex(int index);

 public slots:
  void cbOKClick();
  void cbStornoClick();
  void reject() override;  // Esc and the title bar's close button: as Zpět

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormActivate();
  // The controls that hold a choice, in their creation order.
  std::vector<QWidget*> choices_;
};

}  // namespace ventor::app
