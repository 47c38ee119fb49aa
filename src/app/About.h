// The About box "O programu", TFormAbout: the program's picture, version, maker, legal
// notice and description, the maker's web and e-mail addresses, and a text of thanks shown
// in place of the information by "&Poděkování...".
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QStackedLayout;
class QTextEdit;

namespace ventor::app {

class TFormAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TFormAbout(QWidget* parent = nullptr);

  QLabel *Image1, *LabelVer, *LabelCompany, *LabelLegal, *LabelHomePage, *LabelMail, *LabelDescription;
  QTextEdit* RichEdit1;
  QPushButton *ButtonOK, *ButtonDiky;
  // True while the information, not the thanks, is shown.
  bool InfoShown = true;

 public slots:
  void ButtonOKClick();
  void ButtonDikyClick();
  void LabelHomePageClick();
  void LabelMailClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormActivate();
  QWidget* info_ = nullptr;
  QStackedLayout* stack_ = nullptr;
};

}  // namespace ventor::app
