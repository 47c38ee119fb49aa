// Exports from the preview: PDF, plain text, CSV, HTML, JPEG and PNG, each with a dialog for
// its options (as the report module's export filters hold them), run on a worker thread with
// a progress window. The file appears under its name only when it is complete; a failure (a
// folder that cannot be written, a full disk) leaves an earlier file of that name as it was.
#pragma once

#include <QDialog>
#include <QString>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "package/globals.h"
#include "report/output/pdf.h"
#include "report/pages/prepared.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace ventor::package {
class TdmFR;
}

namespace ventor::preview {

// What an export writes.
struct ExportChoice {
  package::ExportFormat format = package::ExportFormat::Pdf;
  std::string path;             // the file (the first page's, for images)
  std::vector<int> pages;       // 0-based, in order; empty: every page
  bool openAfter = false;
  report::PdfOptions pdf;       // passwords prepared
  char separator = ';';         // CSV
  double dpi = 96;              // JPEG, PNG
  int quality = 90;             // JPEG
};

// The Czech name of the format ("PDF", "text", ...), for titles and messages.
QString formatName(package::ExportFormat format);
// The file name extension of the format, with its dot.
QString formatExtension(package::ExportFormat format);

// Writes the export; progress (pages done, pages in all) may come from another thread and
// returns false to stop (a stopped export leaves no file). Returns the files written; throws
// (util::FileError, std::runtime_error) on failure.
std::vector<std::string> exportPages(const report::PreparedReport& report, const ExportChoice& choice,
                                     const std::function<bool(int done, int total)>& progress = {});

struct ExportOutcome {
  enum class Result { Written, Cancelled, Failed };
  Result result = Result::Failed;
  std::vector<std::string> files;
  QString message;  // Czech
};

// Runs the export on a worker thread with a progress window over parent, opens the file
// afterwards when asked, and says what happened.
ExportOutcome runExport(QWidget* parent, const report::PreparedReport& report, const ExportChoice& choice);

// The options of one export, their defaults from the report module's filter of the format;
// on OK the filter keeps what was chosen for the rest of the run (passwords excepted).
class ExportDialog : public QDialog {
  Q_OBJECT

 public:
  ExportDialog(package::ExportFormat format, package::TdmFR& fr, int pageCount, int currentPage,
               const QString& suggestedPath, QWidget* parent = nullptr);

  // What the user chose; valid after accept().
  const ExportChoice& choice() const { return choice_; }

  void accept() override;

  // The controls, for tests.
  QLineEdit* fileEdit() const { return file_; }
  QRadioButton* allPages() const { return all_; }
  QRadioButton* currentPage() const { return current_; }
  QRadioButton* rangePages() const { return range_; }
  QLineEdit* rangeEdit() const { return rangeEdit_; }
  QLineEdit* userPassword() const { return userPassword_; }
  QLineEdit* ownerPassword() const { return ownerPassword_; }
  QLineEdit* separator() const { return separator_; }
  QLabel* problem() const { return problem_; }

 private:
  void browse();
  bool fail(const QString& why);

  package::ExportFormat format_;
  package::TdmFR& fr_;
  int pageCount_, currentPage_;
  ExportChoice choice_;
  QLineEdit* file_ = nullptr;
  QRadioButton *all_ = nullptr, *current_ = nullptr, *range_ = nullptr;
  QLineEdit* rangeEdit_ = nullptr;
  QCheckBox* openAfter_ = nullptr;
  // PDF
  QCheckBox* outline_ = nullptr;
  QLineEdit *author_ = nullptr, *subject_ = nullptr;
  QLineEdit *userPassword_ = nullptr, *ownerPassword_ = nullptr;
  QCheckBox *allowPrint_ = nullptr, *allowModify_ = nullptr, *allowCopy_ = nullptr, *allowAnnotate_ = nullptr;
  // CSV
  QLineEdit* separator_ = nullptr;
  // Images
  QSpinBox *dpi_ = nullptr, *quality_ = nullptr;
  QLabel* problem_ = nullptr;
};

}  // namespace ventor::preview
