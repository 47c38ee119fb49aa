// TFormMenu: the modal menu window built from a menu file's section, with buttons (full or
// half rows, hot keys), headings, check boxes and separator lines; and ShowMenu, which shows it
// and returns the user's choice. The files and the item grammar are in menu_file.h.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "resources/menu_file.h"

class QCheckBox;
class QScrollArea;

namespace ventor::controls {
class TZColButton;
}

namespace ventor::resources {

class TFormMenu : public QDialog {
  Q_OBJECT
 public:
  explicit TFormMenu(QWidget* parent = nullptr);

  // Builds the controls of the menu (options, caption and items in code page 1250) and places
  // the window at left, top (0, 0: centred on its owner). False when the items give nothing to
  // show.
  bool build(int left, int top, const std::string& options, const std::string& caption, const std::string& items);

  // The choice after the window closed with OK; index -1 otherwise.
  MenuChoice choice() const;

  const std::vector<controls::TZColButton*>& buttons() const { return buttons_; }
  const std::vector<QCheckBox*>& checkBoxes() const { return checkBoxes_; }
  // The index of the button the user is on (entered last), -1 before any.
  int chosen() const { return chosen_; }
  // Whether the window had to become taller than the work area allows and scrolls.
  bool scrolls() const { return scrolls_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void choose(int index);
  void focusButton(bool first);
  bool pressHotKey(QChar key);

  QScrollArea* scroll_;
  QString caption_;
  MenuOptions options_;
  std::vector<MenuItem> items_;
  std::vector<controls::TZColButton*> buttons_;
  std::vector<QCheckBox*> checkBoxes_;
  std::vector<QWidget*> focusables_;  // buttons and check boxes in the order of the items
  int focusFirst_ = 0;
  int chosen_ = -1;
  bool decided_ = false;  // a button was pressed: the choice is made
  bool scrolls_ = false;
};

// Shows the menu modally. Returns the chosen button's index, -1 when the user closed the window
// without a choice (value is then left as it was and returnText emptied), -2 when items is empty
// (no window). On a choice value and returnText take the button's number and return text.
int ShowMenu(int left, int top, const std::string& options, const std::string& caption, const std::string& items,
             int& value, std::string& returnText);

}  // namespace ventor::resources
