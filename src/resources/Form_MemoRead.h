// TFormMemoRead: the modal read-only text window for long texts such as the list of errors.
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace ventor::resources {

class TFormMemoRead : public QDialog {
  Q_OBJECT
 public:
  explicit TFormMemoRead(QWidget* parent = nullptr);

  // Places the window at left, top (kept inside the work area) and fills it: caption and text
  // (lines may end with CR LF, LF or CR).
  void prepare(int left, int top, const QString& caption, const QString& text);

  QPlainTextEdit* memo() const { return memo1_; }
  QPushButton* cancelButton() const { return sbCancel_; }

 private:
  QPlainTextEdit* memo1_;
  QWidget* panel1_;
  QPushButton* sbCancel_;
};

// Shows text in the text window at left, top with the caption, modally; returns when the user
// closes it with "Zpět" or Esc.
void ShowMemoRead(int left, int top, const QString& caption, const QString& text);

}  // namespace ventor::resources
