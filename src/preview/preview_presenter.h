// The preview window as the program's preview (the report module's PreviewPresenter).
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "package/dm_fr.h"

namespace ventor::preview {

class PreviewWindow;

// ShowModal opens the preview window over the main window while the report module fills the
// report on the window's document thread, and returns when the user has closed the window and
// the fill has stopped (the datasets are then free again). The author's page gets the author's
// preview (PreviewFlags::author).
class WindowPreviewPresenter : public package::PreviewPresenter {
 public:
  explicit WindowPreviewPresenter(QWidget* parent = nullptr) : parent_(parent) {}
  void setParentWindow(QWidget* parent) { parent_ = parent; }
  void ShowModal(package::TdmFR& fr) override;

  // Called with the window once it is open (tests and pictures act in it from here).
  std::function<void(PreviewWindow&)> onOpen;

 private:
  QPointer<QWidget> parent_;
};

// Qt's own dialogs (printing, choosing a file) speak the program's Czech: loads Qt's Czech
// translation once, when it is installed.
void TranslateQtDialogs();

}  // namespace ventor::preview
