// The windows behind the presenters of the desktop program: the keyed message box and the
// progress window of long operations (TFormMess).
//
// E_Message and U_Mess decide what is shown; these only show it. The program installs them
// with InstallWindowPresenters at start-up; ventorctl keeps the console presenters.
#pragma once

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "resources/presenter.h"

class QLabel;
class QPushButton;
class QTimer;

namespace ventor::resources {

// The modal box of a message: caption and text (UTF-8), the icon and buttons of the flags
// (MB_OK or MB_OKCANCEL with an MB_ICON...), Czech button texts "OK" and "Storno". Esc is
// Storno, or OK when the box has no other button. The text is plain text, never markup.
std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& caption, const std::string& text, unsigned flags);

class WindowMessagePresenter : public MessagePresenter {
 public:
  int ShowBox(const std::string& caption, const std::string& text, unsigned flags) override;
};

// A horizontal bar that fills with its position and shows its percentage.
class Gauge : public QWidget {
  Q_OBJECT
 public:
  explicit Gauge(QWidget* parent = nullptr);
  void setMaximum(int max);
  int maximum() const { return max_; }
  void setValue(int value);
  int value() const { return value_; }
  void setBarColor(const QColor& color);
  QColor barColor() const { return barColor_; }
  // The percentage done, rounded down.
  int percent() const;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int max_ = 100, value_ = 0;
  QColor barColor_;
};

// Sheets flying from one folder to another while the work goes on.
class CopyAnimation : public QWidget {
  Q_OBJECT
 public:
  explicit CopyAnimation(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QTimer* timer_;
  int frame_ = 0;
};

// The progress window: an animation, one or two bars, and a cancel button when the work
// offers one. Modal to the application while it is open, so that the work's pauses for
// repainting let no other command start.
class TFormMess : public QWidget {
  Q_OBJECT
 public:
  // max2 -1: one bar.
  TFormMess(const QString& caption, int max, int max2, QWidget* owner);

  Gauge* gauge() const { return gauge_; }
  Gauge* gauge2() const { return gauge2_; }
  QPushButton* cancelButton() const { return cancel_; }
  QLabel* label() const { return labelTxt_; }
  // Shows the cancel button "Storno" (and makes room for it).
  void offerCancel();
  bool cancelRequested() const { return cancelRequested_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void requestCancel();

  CopyAnimation* animate_;
  QLabel* labelTxt_;
  Gauge* gauge_;
  Gauge* gauge2_;
  QPushButton* cancel_ = nullptr;
  bool cancelRequested_ = false;
};

class WindowProgressPresenter : public ProgressPresenter {
 public:
  void Open(const std::string& caption, int max, int max2) override;
  void SetPosition(int bar, int position) override;
  void SetBarColor(int bar, uint32_t rgb) override;
  void Close() override;
  void OfferCancel() override;
  bool CancelRequested() override;

  // The open window, null when none is open.
  TFormMess* window() const { return form_; }

 private:
  // Lets the window repaint (and its cancel button work) now and then while the caller works
  // on the user-interface thread.
  void letWindowRepaint(bool now);

  QPointer<TFormMess> form_;
  QElapsedTimer sinceRepaint_;
  bool cursorSet_ = false;
};

// Installs the message box and the progress window as the presenters for the rest of the run.
void InstallWindowPresenters();

}  // namespace ventor::resources
