// The definition editor TFormData ("Nový zápis", "Editace (oprava) zápisu", "Kopie zápisu"):
// the eight values of a report definition in labelled edits, and EditDefinition, which shows
// it for a new, changed or copied definition and writes the catalogue.
//
// Page Down jumps to "Save name" from every field above it, Page Up to "Description" from
// every field below it; Enter and the arrow keys move from field to field. OK refuses values
// the catalogue cannot hold, saying why; Cancel and Esc write nothing.
#pragma once

#include <QDialog>

#include "authoring/catalogue.h"

class QLabel;
class QToolButton;

namespace ventor::controls {
class TZColButton;
class TZLabeledEdit;
}

namespace ventor::authoring {

struct CatalogueState;

class TFormData : public QDialog {
  Q_OBJECT

 public:
  explicit TFormData(QWidget* parent = nullptr);

  // Shows the values (code page 1250) in the edits. Edits whose text the user leaves as it
  // was give back these very bytes, also where code page 1250 has no character for them.
  void Fill(const DefinitionEdit& values);
  // The values of the edits, code page 1250.
  DefinitionEdit Values() const;

  QLabel* LabelDesc;
  QLabel* LabelEx;
  controls::TZLabeledEdit *leDesc, *leNote, *leTable, *leMaster, *leFR3, *leSaveName, *leSaveFile, *leSavePath;
  controls::TZColButton* ZColButtonOK;
  QToolButton* SpeedButtonCancel;

 public slots:
  void ZColButtonOKClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Why the edits cannot be written as they are (UTF-8); empty when they can.
  QString Problem() const;
  DefinitionEdit shown_;  // what Fill showed, as the file had it
};

// The editor's modes.
enum class EditMode { New = 1, Edit = 2, Copy = 3 };

// Shows the editor over the main window for a new definition, or for the catalogue's
// definition `index` to change or to copy, and on OK writes the catalogue (its changes only,
// see catalogue.h). True when the user confirmed and the file was written; a file that
// cannot be read or written, or that another program changed since it was loaded, is told
// and leaves False.
bool EditDefinition(TFormData& form, const QWidget& mainWindow, const CatalogueState& s, EditMode mode, int index);

}  // namespace ventor::authoring
