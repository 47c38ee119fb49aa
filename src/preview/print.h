// Printing from the preview: the pages the print dialog chose, the printer set up as the
// template asks, the checks that the printer is there and takes the job, and what the user is
// told. The pages themselves go out through report::printPages, as vectors.
//
// A print is reported done only when CUPS has taken the job: Qt alone would print to another
// printer when the chosen one has gone, and would say nothing when the queue refuses the job.
#pragma once

#include <QPrintDialog>
#include <QString>

#include <optional>
#include <vector>

#include "report/model/template.h"
#include "report/output/render.h"
#include "report/pages/prepared.h"

class QPrinter;
class QWidget;

namespace ventor::preview {

// "1 strana", "3 strany", "5 stran".
QString pagesText(int count);

// The pages of a typed range ("1-3,7", "5-", "-2"; pages counted from 1) in a report of
// pageCount pages: 0-based, in the order typed, each once. Nothing, with the reason (Czech) in
// error, when the text is no range or names no page of the report.
std::optional<std::vector<int>> parsePageRange(const QString& text, int pageCount, QString* error = nullptr);

// The pages the print dialog chose on the printer: all, the current page, or the ranges typed.
std::vector<int> chosenPages(const QPrinter& printer, int currentPage, int pageCount);

// Qt's print dialog, with its typed page list ("1-3,7", offered for CUPS printers) read here:
// Qt's own check of that list refuses even good ones with this Qt, and Qt would hand the list
// to CUPS as a job option, so that all pages were sent and counted as printed. The list is
// read as the export dialogs read theirs (a Czech message on a bad one, the dialog stays
// open); the job then prints just those pages.
class PrintDialog : public QPrintDialog {
 public:
  PrintDialog(QPrinter* printer, int pageCount, QWidget* parent);
  // The typed list's pages (0-based, in the order typed) when it was chosen.
  const std::optional<std::vector<int>>& typedPages() const { return typed_; }
  void accept() override;

 private:
  int pageCount_;
  std::optional<std::vector<int>> typed_;
};

// Sets the printer up before the print dialog: the job's name, the paper and orientation of
// the first page, and what the template's print options ask (printer unless "Default",
// copies, collation, last page first, two-sided printing of its first page).
void setUpPrinter(QPrinter& printer, const QString& documentName, const report::Template& tmpl,
                  const report::PreparedPage* firstPage);

// Why the printer cannot take a job now (Czech), empty when it can: it is no longer installed,
// or its queue refuses jobs. Printing into a file always can.
QString printerProblem(const QPrinter& printer);

struct PrintOutcome {
  report::PrintStatus status = report::PrintStatus::Failed;
  QString message;  // Czech: what happened, for the user
};

// Prints the pages on the printer the dialog set up, with a progress window whose button
// cancels the job, and checks that the job was taken.
PrintOutcome printWithProgress(QWidget* parent, QPrinter& printer, const report::PreparedReport& report,
                               const std::vector<int>& pages);

}  // namespace ventor::preview
