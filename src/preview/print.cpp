#include "preview/print.h"

#include <cups/cups.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QRadioButton>
#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace ventor::preview {

namespace {

// The printer of a job that goes to CUPS (not into a file).
bool toCups(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty();
}

}  // namespace

QString pagesText(int count) {
  if (count == 1) return QStringLiteral("1 strana");
  if (count >= 2 && count <= 4) return QStringLiteral("%1 strany").arg(count);
  return QStringLiteral("%1 stran").arg(count);
}

std::optional<std::vector<int>> parsePageRange(const QString& text, int pageCount, QString* error) {
  auto fail = [error](const QString& why) -> std::optional<std::vector<int>> {
    if (error) *error = why;
    return std::nullopt;
  };
  static const QRegularExpression part(QStringLiteral("^\\s*(\\d*)\\s*(-?)\\s*(\\d*)\\s*$"));
  std::vector<int> pages;
  std::set<int> seen;
  const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
  if (parts.isEmpty()) return fail(QStringLiteral("Zadejte stránky, například 1-3,7."));
  for (const QString& p : parts) {
    const QRegularExpressionMatch m = part.match(p);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(3).isEmpty()))
      return fail(QStringLiteral("„%1“ není číslo stránky ani rozsah (například 1-3,7).").arg(p.trimmed()));
    const bool range = !m.captured(2).isEmpty();
    if (!range && m.captured(3).size()) return fail(QStringLiteral("„%1“ není číslo stránky.").arg(p.trimmed()));
    bool ok = true;
    const int from = m.captured(1).isEmpty() ? 1 : m.captured(1).toInt(&ok);
    const int to = !range ? from : m.captured(3).isEmpty() ? pageCount : m.captured(3).toInt(&ok);
    if (!ok || from < 1 || to < from)
      return fail(QStringLiteral("„%1“ není platný rozsah stránek.").arg(p.trimmed()));
    for (int i = from; i <= std::min(to, pageCount); ++i)
      if (seen.insert(i).second) pages.push_back(i - 1);
  }
  if (pages.empty())
    return fail(QStringLiteral("Sestava má %1, zadané stránky v ní nejsou.").arg(pagesText(pageCount)));
  return pages;
}

std::vector<int> chosenPages(const QPrinter& printer, int currentPage, int pageCount) {
  std::vector<int> pages;
  switch (printer.printRange()) {
    case QPrinter::CurrentPage:
      if (currentPage >= 0 && currentPage < pageCount) pages.push_back(currentPage);
      break;
    case QPrinter::PageRange: {
      std::set<int> seen;
      for (const QPageRanges::Range& r : printer.pageRanges().toRangeList()) {
        for (int i = std::max(1, r.from); i <= std::min(r.to, pageCount); ++i)
          if (seen.insert(i).second) pages.push_back(i - 1);
      }
      break;
    }
    default:
      for (int i = 0; i < pageCount; ++i) pages.push_back(i);
      break;
  }
  return pages;
}

PrintDialog::PrintDialog(QPrinter* printer, int pageCount, QWidget* parent)
    : QPrintDialog(printer, parent), pageCount_(pageCount) {}

void PrintDialog::accept() {
  typed_.reset();
  auto* typedChoice = findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
  auto* list = findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
  auto* all = findChild<QRadioButton*>(QStringLiteral("printAll"));
  if (!typedChoice || !list || !all || !typedChoice->isEnabled() || !typedChoice->isChecked()) {
    QPrintDialog::accept();
    return;
  }
  QString why;
  std::optional<std::vector<int>> pages = parsePageRange(list->text(), pageCount_, &why);
  if (!pages) {
    QMessageBox::warning(this, QStringLiteral("Tisk"), why);
    list->setFocus();
    return;
  }
  // To Qt the job is one of all pages; the pages are chosen here, not by CUPS.
  all->setChecked(true);
  QPrintDialog::accept();
  if (result() == QDialog::Accepted) {
    typed_ = std::move(pages);
  } else {
    typedChoice->setChecked(true);  // the dialog stays open (a question of its own) as it was
  }
}

void setUpPrinter(QPrinter& printer, const QString& documentName, const report::Template& tmpl,
                  const report::PreparedPage* firstPage) {
  printer.setDocName(documentName);
  const std::string& name = tmpl.printOptions.printer;
  if (!name.empty() && name != "Default" && !QPrinterInfo::printerInfo(QString::fromStdString(name)).isNull())
    printer.setPrinterName(QString::fromStdString(name));
  printer.setCopyCount(std::max(1, tmpl.printOptions.copies));
  printer.setCollateCopies(tmpl.printOptions.collate);
  printer.setPageOrder(tmpl.printOptions.reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
  if (firstPage) {
    const bool landscape = firstPage->widthMm > firstPage->heightMm;
    const QSizeF portrait(std::min(firstPage->widthMm, firstPage->heightMm),
                          std::max(firstPage->widthMm, firstPage->heightMm));
    printer.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
  }
  if (!tmpl.pages.empty()) {
    const std::string& duplex = tmpl.pages.front().duplex;
    if (duplex == "dmVertical") printer.setDuplex(QPrinter::DuplexLongSide);
    else if (duplex == "dmHorizontal") printer.setDuplex(QPrinter::DuplexShortSide);
    else if (duplex == "dmSimplex") printer.setDuplex(QPrinter::DuplexNone);
  }
}

QString printerProblem(const QPrinter& printer) {
  if (!toCups(printer)) return {};
  const QString name = printer.printerName();
  if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull())
    return QStringLiteral("Tiskárna „%1“ v systému není. Zvolte jinou tiskárnu.").arg(name);
  const QByteArray utf8 = name.toUtf8();
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, utf8.constData(), nullptr);
  if (!dest) return QStringLiteral("Tiskárna „%1“ v systému není. Zvolte jinou tiskárnu.").arg(name);
  const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  const bool refuses = accepting && QByteArray(accepting) == "false";
  cupsFreeDests(1, dest);
  if (refuses) return QStringLiteral("Tiskárna „%1“ nyní nepřijímá žádné úlohy. Zvolte jinou tiskárnu.").arg(name);
  return {};
}

PrintOutcome printWithProgress(QWidget* parent, QPrinter& printer, const report::PreparedReport& report,
                               const std::vector<int>& pages) {
  PrintOutcome out;
  if (const QString problem = printerProblem(printer); !problem.isEmpty()) {
    out.message = problem;
    return out;
  }
  const bool cups = toCups(printer);
  QProgressDialog progress(QStringLiteral("Tisk sestavy…"), QStringLiteral("Zrušit"), 0, static_cast<int>(pages.size()),
                           parent);
  progress.setWindowTitle(QStringLiteral("Tisk"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(400);
  std::string error;
  out.status = report::printPages(printer, report, pages, [&](int done) {
    progress.setValue(done);
    progress.setLabelText(QStringLiteral("Tisk stránky %1 z %2…").arg(done).arg(pages.size()));
    QApplication::processEvents();
    return !progress.wasCanceled();
  }, &error);
  progress.reset();
  // Qt hands the job to CUPS when the painter ends; the answer is CUPS's last status on this
  // thread.
  if (out.status == report::PrintStatus::Printed && cups && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    out.status = report::PrintStatus::Failed;
    error = cupsLastErrorString();
  }
  const QString where = cups ? QStringLiteral("na tiskárnu %1").arg(printer.printerName())
                             : QStringLiteral("do souboru %1").arg(printer.outputFileName());
  switch (out.status) {
    case report::PrintStatus::Printed:
      out.message = QStringLiteral("Sestava (%1) byla odeslána %2.").arg(pagesText(static_cast<int>(pages.size())), where);
      break;
    case report::PrintStatus::Cancelled:
      out.message = QStringLiteral("Tisk byl zrušen, %1 nebylo nic odesláno.").arg(where);
      break;
    case report::PrintStatus::Failed:
      out.message = QStringLiteral("Sestavu se nepodařilo vytisknout %1:\n%2").arg(where, QString::fromStdString(error));
      break;
  }
  return out;
}

}  // namespace ventor::preview
