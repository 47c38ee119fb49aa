// The expression editor: a memo's text with [expressions] or a bare expression (a group
// condition, a filter, a barcode's value), with the fields of the test data, the report's
// variables, the system variables and the functions to insert, and a check that says in
// Czech what the engine finds wrong with it while the author types.
#pragma once

#include <QDialog>

#include "designer/data_catalog.h"

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace ventor::designer {

class ExpressionEditor : public QDialog {
  Q_OBJECT

 public:
  // memoText: the text holds expressions between the delimiters; else it is one expression.
  ExpressionEditor(const report::Template& t, const DataCatalog& catalog, bool memoText, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const;
  // What the check says now: "Výraz je v pořádku." or the faults.
  QString verdict() const;
  bool sound() const { return sound_; }

 private:
  void check();
  void insert(QTreeWidgetItem* item);

  const report::Template& t_;
  const DataCatalog& data_;
  bool memoText_;
  bool sound_ = true;
  QPlainTextEdit* edit_;
  QTreeWidget* items_;
  QLabel* verdict_;
  QLabel* help_;
};

}  // namespace ventor::designer
