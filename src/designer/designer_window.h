// The designer's window: the canvas with the page tabs, the data tree, the object inspector
// and the report check around it, the menus and tool bars of every edit, saving and the
// preview. It is a dialog, shown modally by OpenDesigner and by the standalone program.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "designer/canvas.h"
#include "designer/data_catalog.h"
#include "designer/document.h"
#include "designer/report_check.h"
#include "report/fr3/fr3.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QMainWindow;
class QPlainTextEdit;
class QStackedWidget;
class QTabBar;

namespace ventor::designer {

class DataTree;
class Inspector;

// The reader's message for the author, with the line of the fault.
QString readerError(const report::TemplateError& e);

// The test data the author designs against.
struct TestData {
  report::DataSetProvider* provider = nullptr;
  std::vector<std::string> names;  // datasets it holds beside those the template names
};

struct DesignerOptions {
  TestData data;
  // The standalone designer opens test data itself (a package or a folder of tables); null
  // when a host gives the data. Returns false (with a Czech reason, when there is one) when
  // nothing was opened.
  std::function<bool(QWidget* parent, TestData& data, std::string& error)> openData;
};

class DesignerWindow : public QDialog {
  Q_OBJECT

 public:
  DesignerWindow(std::unique_ptr<Document> doc, DesignerOptions options, QWidget* parent = nullptr);
  ~DesignerWindow() override;

  // True once the template has been saved in this window.
  bool saved() const { return saved_; }
  Document& document() { return *doc_; }
  DesignCanvas* canvas() const { return canvas_; }
  Inspector* inspector() const { return inspector_; }
  DataTree* dataTree() const { return tree_; }
  QListWidget* problems() const { return problems_; }
  const DataCatalog& catalog() const { return catalog_; }

  // Saves the template; asks first when someone else changed the file meanwhile. False when
  // it was not saved (refused, or the file could not be written: the author is told why).
  bool save();
  bool saveAs();
  void copy();
  void cut();
  // Pastes what the clipboard holds when it is a template fragment; anything else is ignored.
  void paste();
  void runCheck();
  void preview();
  // Shows what the reader and the check found; a double click selects the object.
  void showProblems();

  // Views follow the document at once (the tests need no event loop for that).
  void syncViews();

  // Closing (Esc, the window's close button): a changed template is offered for saving first.
  void reject() override;

 private:
  void buildActions();
  void buildMenus();
  void documentChanged(Document::Change change);
  void updateActions();
  void updatePages();
  void showPageTab(int tab);
  bool maySave(const QString& question);
  void openData();

  std::unique_ptr<Document> doc_;
  DesignerOptions options_;
  DataCatalog catalog_;
  std::vector<Problem> checked_;
  std::vector<std::string> previewWarnings_;
  bool saved_ = false;
  bool syncPending_ = false;

  QMainWindow* main_;
  QTabBar* pages_;
  QStackedWidget* stack_;
  DesignCanvas* canvas_;
  QPlainTextEdit* locked_;
  Inspector* inspector_;
  DataTree* tree_;
  QListWidget* problems_;
  QComboBox* zoom_;
  QLabel* position_;
  QActionGroup* tools_;

  QAction *save_, *saveAs_, *openData_, *preview_, *check_, *close_;
  QAction *undo_, *redo_, *cut_, *copy_, *paste_, *delete_, *selectAll_;
  QAction* select_;
  std::vector<QAction*> align_;
  QAction *grid_, *snap_;
};

}  // namespace ventor::designer
