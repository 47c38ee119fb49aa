// The preview window: the pages of a prepared report with thumbnails and the outline beside
// them, zoom modes and free zoom, page navigation, find, page setup, print and the exports.
//
// The report may still be filling while the window is open: the first page shows as soon as
// it is laid out, the page count reads "?" until the fill ends (so do [TotalPages#] texts on
// the pages, which are drawn again with the count then), and print, export and page setup wait
// for the complete report. Closing the window stops the fill.
//
// One window serves the user's preview of a package and the author's preview of a template
// (PreviewFlags::author): the author's caption says so and lists what the fill warned of.
#pragma once

#include <QMainWindow>

#include <memory>
#include <optional>

#include "package/dm_fr.h"
#include "preview/export.h"
#include "preview/page_view.h"
#include "preview/print.h"

class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QLineEdit;
class QPrinter;
class QToolButton;
class QTreeWidget;

namespace ventor::preview {

class FindBar;
class PageDrawer;
class PreviewDocument;
class TextSearch;
class ThumbnailList;

struct PreviewFlags {
  // The author's preview of a template on the test data.
  bool author = false;
};

class PreviewWindow : public QMainWindow {
  Q_OBJECT

 public:
  // name: the report's name for the caption, the print job and the export file names.
  PreviewWindow(package::TdmFR& fr, PreviewFlags flags, const QString& name, QWidget* parent = nullptr);
  ~PreviewWindow() override;

  // Shows the report the module prepares now (TdmFR::FillPreview, on the document's thread).
  void startFill();
  // Shows a report prepared before.
  void showPrepared(const report::PreparedReport& report);
  // Opens the window where the module says (or maximised, or over the parent), with the zoom
  // mode and the thumbnails of the module's preview options.
  void open();

  // Print: the print dialog, then printChosen.
  void print();
  // Prints the pages the printer's range asks for (as the print dialog set it), or the pages
  // of the dialog's typed list, and tells the user what became of the job.
  PrintOutcome printChosen(QPrinter& printer, const std::optional<std::vector<int>>& typedPages = std::nullopt);
  // Export: the format's dialog, then the export.
  void exportTo(package::ExportFormat format);
  void pageSetup();
  void findNext();
  void findPrevious();

  PreviewDocument* document() const { return document_.get(); }
  PageView& view() const { return *view_; }
  ThumbnailList& thumbnails() const { return *thumbnails_; }
  QTreeWidget& outline() const { return *outline_; }
  FindBar& findBar() const { return *findBar_; }
  QDockWidget& thumbnailDock() const { return *thumbnailDock_; }
  QDockWidget& outlineDock() const { return *outlineDock_; }
  QLineEdit& pageBox() const { return *pageBox_; }
  QComboBox& zoomBox() const { return *zoomBox_; }
  QLabel& pageStatus() const { return *pageStatus_; }
  QLabel& warningsBar() const { return *warnings_; }
  // Actions (toolbar buttons, shortcuts).
  QAction *printAction, *pdfAction, *wholePageAction, *pageWidthAction, *manyPagesAction, *zoomInAction,
      *zoomOutAction, *findAction, *findNextAction, *findPreviousAction, *thumbnailsAction, *outlineAction,
      *pageSetupAction, *firstAction, *previousAction, *nextAction, *lastAction, *closeAction;
  QToolButton* exportButton;
  QAction* exportAction(package::ExportFormat format) const;
  // What the last print or export came to (for tests).
  const std::optional<PrintOutcome>& lastPrint() const { return lastPrint_; }
  const std::optional<ExportOutcome>& lastExport() const { return lastExport_; }

 signals:
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildActions();
  void buildToolBar();
  void attach(std::unique_ptr<PreviewDocument> document);
  void detach();
  void pagesAdded(int count);
  void fillEnded();
  void currentPageChanged(int page);
  void updateState();
  void updateZoomBox();
  void zoomBoxChosen();
  void outlineChosen();
  void find(bool backward);
  void searchEnded();
  void say(const QString& caption, const QString& text, bool problem);
  QString suggestedPath(package::ExportFormat format) const;

  package::TdmFR& fr_;
  PreviewFlags flags_;
  QString name_;
  bool refillable_ = false;
  std::unique_ptr<PreviewDocument> document_;
  std::unique_ptr<PageDrawer> drawer_;
  std::unique_ptr<TextSearch> search_;
  PageView* view_;
  ThumbnailList* thumbnails_;
  QTreeWidget* outline_;
  size_t outlineTaken_ = 0;
  FindBar* findBar_;
  QDockWidget *thumbnailDock_, *outlineDock_;
  QLineEdit* pageBox_;
  QLabel* pageTotal_;
  QComboBox* zoomBox_;
  QLabel* pageStatus_;
  QLabel* fillStatus_;
  QLabel* warnings_;
  QAction* exportActions_[6] = {};
  // The match shown last, where the next search goes on from.
  std::optional<std::pair<int, TextMatch>> match_;
  bool pageFailureSaid_ = false;
  std::optional<PrintOutcome> lastPrint_;
  std::optional<ExportOutcome> lastExport_;
};

}  // namespace ventor::preview
