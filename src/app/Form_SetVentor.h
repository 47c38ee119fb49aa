// The preview-settings dialog "Nastavení náhledu", TFormSetVentor: how the preview opens
// (thumbnails, maximised, the page view), how old packages are deleted from the list, and the
// list's sort order. Every control that holds a choice is stored under its own name in the
// section "Program"; a choice never stored keeps what the control shows, also after "Zpět".
#pragma once

#include <QDialog>

#include <vector>

#include "controls/Z_ColBtn.h"
#include "controls/Z_Group.h"

class QCheckBox;
class QRadioButton;

namespace ventor::app {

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

  controls::TZColButton *cbOK, *cbStorno;
  controls::TZGroupBox *ZGroupBox1, *rgDelete;
  QCheckBox *cbThumbnails, *cbMaximized, *cbDeleteAsk;
  controls::TZRadioGroup *rgPages, *rgSort;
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
