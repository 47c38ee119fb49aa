// The preview's page setup: the paper, orientation and margins of the report's pages. The
// report is then prepared again on that paper (as the template's own page would be).
#pragma once

#include <QDialog>

#include "package/dm_fr.h"

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

namespace ventor::preview {

class PageSetupDialog : public QDialog {
  Q_OBJECT

 public:
  explicit PageSetupDialog(const package::TdmFR::PageSetup& setup, QWidget* parent = nullptr);
  package::TdmFR::PageSetup setup() const;

  QComboBox* paper() const { return paper_; }
  QRadioButton* landscape() const { return landscape_; }

 private:
  void paperChosen();
  void orientationChosen();

  QComboBox* paper_;
  QDoubleSpinBox *width_, *height_;
  QRadioButton *portrait_, *landscape_;
  QDoubleSpinBox *left_, *right_, *top_, *bottom_;
  bool updating_ = false;
};

}  // namespace ventor::preview
