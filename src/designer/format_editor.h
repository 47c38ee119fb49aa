// The display format of a memo: kind, pattern and separators, with a sample value shown as
// the engine will print it while the author changes them.
#pragma once

#include <QDialog>

#include "report/model/template.h"
#include "util/value.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace ventor::designer {

class FormatEditor : public QDialog {
  Q_OBJECT

 public:
  explicit FormatEditor(const report::DisplayFormat& format, QWidget* parent = nullptr);

  report::DisplayFormat format() const;
  // The sample as the engine prints it under the format.
  QString sample() const;
  void setSampleValue(const QString& value);

 private:
  void kindChanged();
  void update();

  QComboBox* kind_;
  QComboBox* pattern_;
  QLineEdit* decimal_;
  QLineEdit* thousand_;
  QLineEdit* value_;
  QLabel* sample_;
};

// The value a sample text stands for under a format kind: a number, a date, a truth value
// or the text itself.
util::Value sampleValue(report::FormatKind kind, const std::string& text);
// A short description of a format for the inspector ("číslo %2.2n").
std::string describeFormat(const report::DisplayFormat& f);

}  // namespace ventor::designer
