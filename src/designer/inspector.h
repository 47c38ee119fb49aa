// The object inspector: the properties of what is selected (objects, a band, else the page),
// grouped, each with its editor. A change of a value is one edit of the document (for every
// selected object at once); the texts and expressions open the expression editor, the
// display format its editor with a live sample.
//
// Each editor carries the property's name as its object name ("Left", "Font.Name",
// "DisplayFormat"), so that the tests find them.
#pragma once

#include <QWidget>

#include <functional>

#include "designer/data_catalog.h"
#include "designer/document.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace ventor::designer {

class Inspector : public QWidget {
  Q_OBJECT

 public:
  Inspector(Document& doc, QWidget* parent = nullptr);

  // The datasets offered for DataSet and DataField; must outlive the inspector's use of it.
  void setCatalog(const DataCatalog* catalog) { catalog_ = catalog; }
  // Shows the selection's properties again (the window calls it after every change, from
  // the event loop: never from inside an editor's own signal).
  void refresh();

  // Opens the expression editor on the text or expression of the property; used by the
  // canvas's double-click too. Returns whether it was accepted; the result is in `text`.
  bool editExpression(std::string& text, bool memoText, const QString& title);

 private:
  QTreeWidgetItem* category(const QString& name);
  void addRow(QTreeWidgetItem* cat, const QString& label, QWidget* editor);
  void addNumber(QTreeWidgetItem* cat, const QString& key, const QString& label, double value, double min, double max,
                 int decimals, const QString& suffix, std::function<void(double)> set);
  void addInteger(QTreeWidgetItem* cat, const QString& key, const QString& label, int value, int min, int max,
                  std::function<void(int)> set);
  void addCheck(QTreeWidgetItem* cat, const QString& key, const QString& label, bool value, std::function<void(bool)> set);
  // A line of text; with `more`, a "…" button beside it opens a bigger editor.
  void addText(QTreeWidgetItem* cat, const QString& key, const QString& label, const std::string& value,
               std::function<void(std::string)> set, std::function<void()> more = {});
  void addChoice(QTreeWidgetItem* cat, const QString& key, const QString& label, const QStringList& items, int current,
                 std::function<void(int)> set);
  // An editable list: the text typed or chosen.
  void addCombo(QTreeWidgetItem* cat, const QString& key, const QString& label, const QStringList& items,
                const std::string& value, std::function<void(std::string)> set);
  void addColor(QTreeWidgetItem* cat, const QString& key, const QString& label, report::Color value, bool allowNone,
                std::function<void(report::Color)> set);
  void addInfo(QTreeWidgetItem* cat, const QString& label, const QString& text);

  // Where a part of the parent template comes from, and that it is not edited here.
  void addInheritedInfo(QTreeWidgetItem* cat);
  void showObjects();
  void showBand(int band);
  void showPage();
  void addFont(QTreeWidgetItem* cat, const report::Font& font, bool parentFont, bool canInherit,
               std::function<void(const std::function<void(report::Font&, bool&)>&)> change);
  void addFrame(QTreeWidgetItem* cat, const report::Frame& frame, std::function<void(const std::function<void(report::Frame&)>&)> change);

  // Applies a change to every selected object as one edit.
  void changeObjects(const QString& what, const std::function<void(report::View&)>& change);
  void changeBand(int band, const QString& what, const std::function<void(report::Band&)>& change);
  void changePage(const QString& what, const std::function<void(report::ReportPage&)>& change);

  Document& doc_;
  const DataCatalog* catalog_ = nullptr;
  QLabel* title_;
  QTreeWidget* tree_;
};

}  // namespace ventor::designer
