#include "preview/export.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include <memory>
#include <new>
#include <thread>

#include "package/dm_fr.h"
#include "package/loader.h"
#include "package/pdf_password.h"
#include "preview/print.h"
#include "report/output/export.h"
#include "report/output/render.h"
#include "util/text_file.h"

namespace ventor::preview {

using package::ExportFormat;

namespace {

// The export was stopped by the user.
struct Stopped {};

}  // namespace

QString formatName(ExportFormat format) {
  switch (format) {
    case ExportFormat::Pdf: return QStringLiteral("PDF");
    case ExportFormat::Text: return QStringLiteral("textu");
    case ExportFormat::Csv: return QStringLiteral("CSV");
    case ExportFormat::Html: return QStringLiteral("HTML");
    case ExportFormat::Jpeg: return QStringLiteral("JPEG");
    case ExportFormat::Png: return QStringLiteral("PNG");
  }
  return {};
}

QString formatExtension(ExportFormat format) {
  switch (format) {
    case ExportFormat::Pdf: return QStringLiteral(".pdf");
    case ExportFormat::Text: return QStringLiteral(".txt");
    case ExportFormat::Csv: return QStringLiteral(".csv");
    case ExportFormat::Html: return QStringLiteral(".html");
    case ExportFormat::Jpeg: return QStringLiteral(".jpg");
    case ExportFormat::Png: return QStringLiteral(".png");
  }
  return {};
}

std::vector<std::string> exportPages(const report::PreparedReport& report, const ExportChoice& choice,
                                     const std::function<bool(int, int)>& progress) {
  const int n = report.pageCount();
  std::vector<int> pages = choice.pages;
  if (pages.empty())
    for (int i = 0; i < n; ++i) pages.push_back(i);
  const int total = static_cast<int>(pages.size());
  auto step = [&](int done) {
    if (progress && !progress(done, total)) throw Stopped{};
  };
  auto pageOf = [&](int p) {
    auto page = report.page(p);
    if (!page) throw std::runtime_error("Stránka " + std::to_string(p + 1) + " v sestavě není.");
    return page;
  };
  try {
    if (choice.format == ExportFormat::Pdf) {
      // Page by page into the writer, which keeps nothing under the file's name until the end.
      report::PdfWriter writer(choice.path, choice.pdf);
      writer.begin(report.info());
      for (int k = 0; k < total; ++k) {
        writer.addPage(pageOf(pages[static_cast<size_t>(k)]));
        step(k + 1);
      }
      writer.finish(n);
      return {choice.path};
    }
    // The other exports take a whole report: the chosen pages form one.
    const report::PreparedReport* source = &report;
    std::unique_ptr<report::PreparedReport> chosen;
    if (total != n) {
      chosen = std::make_unique<report::PreparedReport>();
      chosen->begin(report.info());
      for (int k = 0; k < total; ++k) {
        chosen->addPage(pageOf(pages[static_cast<size_t>(k)]));
        step(k + 1);
      }
      chosen->finish(n);
      source = chosen.get();
    }
    switch (choice.format) {
      case ExportFormat::Text: report::exportText(*source, choice.path); break;
      case ExportFormat::Csv: {
        report::CsvExportOptions o;
        o.separator = choice.separator;
        report::exportCsv(*source, choice.path, o);
        break;
      }
      case ExportFormat::Html: report::exportHtml(*source, choice.path); break;
      case ExportFormat::Jpeg:
      case ExportFormat::Png: {
        report::ImageExportOptions o;
        o.dpi = choice.dpi;
        o.jpegQuality = choice.quality;
        return report::exportImages(*source, choice.path, o);
      }
      case ExportFormat::Pdf: break;
    }
    step(total);
    return {choice.path};
  } catch (const Stopped&) {
    return {};
  }
}

ExportOutcome runExport(QWidget* parent, const report::PreparedReport& report, const ExportChoice& choice) {
  ExportOutcome out;
  const QString path = QString::fromStdString(choice.path);
  const bool existed = QFileInfo::exists(path);
  const int total = choice.pages.empty() ? report.pageCount() : static_cast<int>(choice.pages.size());
  // Only the PDF is written page by page, so only it can stop half way.
  const bool stoppable = choice.format == ExportFormat::Pdf;

  QProgressDialog progress(QStringLiteral("Ukládám sestavu do %1…").arg(formatName(choice.format)),
                           QStringLiteral("Zastavit"), 0, stoppable ? total : 0, parent);
  progress.setWindowTitle(QStringLiteral("Export"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(300);
  if (!stoppable) progress.setCancelButton(nullptr);

  std::atomic<int> done{0};
  std::atomic<bool> stop{false}, finished{false};
  std::exception_ptr failure;
  std::vector<std::string> files;
  std::thread worker([&] {
    try {
      files = exportPages(report, choice, [&](int d, int) {
        done = d;
        return !stop.load();
      });
    } catch (...) {
      failure = std::current_exception();
    }
    finished = true;
  });
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (stoppable) progress.setValue(done);
    if (progress.wasCanceled()) stop = true;
    if (finished) loop.quit();
  });
  poll.start(30);
  loop.exec();
  worker.join();
  progress.reset();

  if (failure) {
    QString why;
    try {
      std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
      why = QString::fromUtf8(package::kNoMemoryText);
    } catch (const std::exception& e) {
      why = QString::fromUtf8(e.what());
    }
    out.result = ExportOutcome::Result::Failed;
    out.message = QStringLiteral("Sestavu se nepodařilo uložit do %1:\n%2").arg(formatName(choice.format), why);
    if (existed) out.message += QStringLiteral("\n\nDřívější soubor %1 zůstal beze změny.").arg(path);
    return out;
  }
  if (files.empty()) {
    out.result = ExportOutcome::Result::Cancelled;
    out.message = existed ? QStringLiteral("Ukládání bylo zastaveno, soubor %1 zůstal beze změny.").arg(path)
                          : QStringLiteral("Ukládání bylo zastaveno, soubor %1 nevznikl.").arg(path);
    return out;
  }
  out.result = ExportOutcome::Result::Written;
  out.files = files;
  out.message = files.size() == 1 ? QStringLiteral("Sestava byla uložena do souboru %1.").arg(path)
                                  : QStringLiteral("Sestava byla uložena do %1 souborů, první je %2.")
                                        .arg(files.size())
                                        .arg(path);
  if (choice.openAfter) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  return out;
}

ExportDialog::ExportDialog(ExportFormat format, package::TdmFR& fr, int pageCount, int currentPage,
                           const QString& suggestedPath, QWidget* parent)
    : QDialog(parent), format_(format), fr_(fr), pageCount_(pageCount), currentPage_(currentPage) {
  setWindowTitle(QStringLiteral("Export do %1").arg(formatName(format)));
  auto* layout = new QVBoxLayout(this);

  auto* pagesBox = new QGroupBox(QStringLiteral("Stránky"), this);
  auto* pagesLayout = new QGridLayout(pagesBox);
  all_ = new QRadioButton(QStringLiteral("&Všechny (%1)").arg(pagesText(pageCount)), pagesBox);
  current_ = new QRadioButton(QStringLiteral("&Aktuální stránka (%1)").arg(currentPage + 1), pagesBox);
  range_ = new QRadioButton(QStringLiteral("&Stránky:"), pagesBox);
  rangeEdit_ = new QLineEdit(pagesBox);
  rangeEdit_->setPlaceholderText(QStringLiteral("například 1-3,7"));
  all_->setChecked(true);
  pagesLayout->addWidget(all_, 0, 0, 1, 2);
  pagesLayout->addWidget(current_, 1, 0, 1, 2);
  pagesLayout->addWidget(range_, 2, 0);
  pagesLayout->addWidget(rangeEdit_, 2, 1);
  connect(rangeEdit_, &QLineEdit::textEdited, range_, [this] { range_->setChecked(true); });
  layout->addWidget(pagesBox);

  auto* fileBox = new QGroupBox(QStringLiteral("Soubor"), this);
  auto* fileLayout = new QHBoxLayout(fileBox);
  file_ = new QLineEdit(suggestedPath, fileBox);
  file_->setMinimumWidth(320);
  auto* browse = new QPushButton(QStringLiteral("&Procházet…"), fileBox);
  connect(browse, &QPushButton::clicked, this, &ExportDialog::browse);
  fileLayout->addWidget(file_, 1);
  fileLayout->addWidget(browse);
  layout->addWidget(fileBox);

  auto* optionsBox = new QGroupBox(QStringLiteral("Možnosti"), this);
  auto* options = new QFormLayout(optionsBox);
  switch (format) {
    case ExportFormat::Pdf: {
      const package::PdfExportSettings& s = fr.frxPDFExport1;
      outline_ = new QCheckBox(QStringLiteral("&Osnova (záložky podle obsahu sestavy)"), optionsBox);
      outline_->setChecked(s.outline);
      author_ = new QLineEdit(QString::fromStdString(s.author), optionsBox);
      subject_ = new QLineEdit(QString::fromStdString(s.subject), optionsBox);
      options->addRow(outline_);
      options->addRow(QStringLiteral("A&utor:"), author_);
      options->addRow(QStringLiteral("Pře&dmět:"), subject_);
      layout->addWidget(optionsBox);

      auto* security = new QGroupBox(QStringLiteral("Zabezpečení (nepovinné)"), this);
      auto* sec = new QFormLayout(security);
      userPassword_ = new QLineEdit(security);
      ownerPassword_ = new QLineEdit(security);
      for (QLineEdit* e : {userPassword_, ownerPassword_}) e->setEchoMode(QLineEdit::Password);
      auto* show = new QCheckBox(QStringLiteral("&Zobrazit hesla"), security);
      connect(show, &QCheckBox::toggled, this, [this](bool on) {
        for (QLineEdit* e : {userPassword_, ownerPassword_}) e->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
      });
      allowPrint_ = new QCheckBox(QStringLiteral("tisk"), security);
      allowModify_ = new QCheckBox(QStringLiteral("úpravy"), security);
      allowCopy_ = new QCheckBox(QStringLiteral("kopírování textu"), security);
      allowAnnotate_ = new QCheckBox(QStringLiteral("poznámky"), security);
      allowPrint_->setChecked(s.allowPrint);
      allowModify_->setChecked(s.allowModify);
      allowCopy_->setChecked(s.allowCopy);
      allowAnnotate_->setChecked(s.allowAnnotate);
      auto* allowed = new QWidget(security);
      auto* allowedLayout = new QHBoxLayout(allowed);
      allowedLayout->setContentsMargins(0, 0, 0, 0);
      for (QCheckBox* c : {allowPrint_, allowModify_, allowCopy_, allowAnnotate_}) allowedLayout->addWidget(c);
      sec->addRow(QStringLiteral("Heslo pro &otevření:"), userPassword_);
      sec->addRow(QStringLiteral("Heslo &vlastníka:"), ownerPassword_);
      sec->addRow(QString(), show);
      sec->addRow(QStringLiteral("Povolit:"), allowed);
      auto permissions = [this] {
        const bool any = !userPassword_->text().isEmpty() || !ownerPassword_->text().isEmpty();
        for (QCheckBox* c : {allowPrint_, allowModify_, allowCopy_, allowAnnotate_}) c->setEnabled(any);
      };
      connect(userPassword_, &QLineEdit::textChanged, this, permissions);
      connect(ownerPassword_, &QLineEdit::textChanged, this, permissions);
      permissions();
      layout->addWidget(security);
      break;
    }
    case ExportFormat::Csv:
      separator_ = new QLineEdit(QString::fromStdString(fr.frxCSVExport1.separator), optionsBox);
      separator_->setMaxLength(1);
      separator_->setMaximumWidth(40);
      options->addRow(QStringLiteral("&Oddělovač polí:"), separator_);
      layout->addWidget(optionsBox);
      break;
    case ExportFormat::Jpeg:
    case ExportFormat::Png: {
      static int lastDpi = 96, lastQuality = 90;
      dpi_ = new QSpinBox(optionsBox);
      dpi_->setRange(36, 600);
      dpi_->setValue(lastDpi);
      dpi_->setSuffix(QStringLiteral(" DPI"));
      options->addRow(QStringLiteral("&Rozlišení:"), dpi_);
      connect(dpi_, &QSpinBox::valueChanged, this, [](int v) { lastDpi = v; });
      if (format == ExportFormat::Jpeg) {
        quality_ = new QSpinBox(optionsBox);
        quality_->setRange(1, 100);
        quality_->setValue(lastQuality);
        quality_->setSuffix(QStringLiteral(" %"));
        options->addRow(QStringLiteral("&Kvalita:"), quality_);
        connect(quality_, &QSpinBox::valueChanged, this, [](int v) { lastQuality = v; });
      }
      options->addRow(new QLabel(QStringLiteral("Každá stránka se uloží do samostatného souboru\n"
                                                "(druhá jako „název.2%1“ atd.).")
                                     .arg(formatExtension(format)),
                                 optionsBox));
      layout->addWidget(optionsBox);
      break;
    }
    case ExportFormat::Text:
    case ExportFormat::Html: delete optionsBox; break;
  }

  openAfter_ = new QCheckBox(QStringLiteral("Po uložení soubor &otevřít"), this);
  openAfter_->setChecked(fr.frxPDFExport1.openAfterExport && format == ExportFormat::Pdf);
  layout->addWidget(openAfter_);
  problem_ = new QLabel(this);
  problem_->setStyleSheet(QStringLiteral("color: #b00000"));
  problem_->setWordWrap(true);
  problem_->hide();
  layout->addWidget(problem_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("&Uložit"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("Zpět"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &ExportDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ExportDialog::reject);
  layout->addWidget(buttons);
}

void ExportDialog::browse() {
  const QString filter = QStringLiteral("%1 (*%2)").arg(formatName(format_).toUpper(), formatExtension(format_));
  const QString chosen = QFileDialog::getSaveFileName(this, windowTitle(), file_->text(), filter, nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
  if (!chosen.isEmpty()) file_->setText(chosen);
}

bool ExportDialog::fail(const QString& why) {
  problem_->setText(why);
  problem_->show();
  return false;
}

void ExportDialog::accept() {
  ExportChoice c;
  c.format = format_;
  QString path = file_->text().trimmed();
  if (path.isEmpty()) return (void)fail(QStringLiteral("Zadejte název souboru."));
  if (QFileInfo(path).suffix().isEmpty()) path += formatExtension(format_);
  const QFileInfo file(QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(path)));
  if (file.isDir()) return (void)fail(QStringLiteral("„%1“ je složka, zadejte název souboru.").arg(path));
  if (!file.dir().exists())
    return (void)fail(QStringLiteral("Složka %1 neexistuje.").arg(QDir::toNativeSeparators(file.absolutePath())));
  c.path = file.absoluteFilePath().toStdString();
  if (current_->isChecked()) {
    c.pages = {currentPage_};
  } else if (range_->isChecked()) {
    QString why;
    const auto pages = parsePageRange(rangeEdit_->text(), pageCount_, &why);
    if (!pages) return (void)fail(why);
    c.pages = *pages;
  }
  c.openAfter = openAfter_->isChecked();
  package::PdfExportSettings& pdf = fr_.frxPDFExport1;
  switch (format_) {
    case ExportFormat::Pdf: {
      pdf.outline = outline_->isChecked();
      pdf.author = author_->text().toStdString();
      pdf.subject = subject_->text().toStdString();
      pdf.allowPrint = allowPrint_->isChecked();
      pdf.allowModify = allowModify_->isChecked();
      pdf.allowCopy = allowCopy_->isChecked();
      pdf.allowAnnotate = allowAnnotate_->isChecked();
      // The passwords serve this file only.
      pdf.userPassword = userPassword_->text().toStdString();
      pdf.ownerPassword = ownerPassword_->text().toStdString();
      try {
        c.pdf = fr_.PdfOptions();
      } catch (const package::PdfPasswordError& e) {
        pdf.userPassword.clear();
        pdf.ownerPassword.clear();
        return (void)fail(QString::fromUtf8(e.what()));
      }
      pdf.userPassword.clear();
      pdf.ownerPassword.clear();
      break;
    }
    case ExportFormat::Csv:
      if (separator_->text().isEmpty() || separator_->text()[0].unicode() > 0x7f)
        return (void)fail(QStringLiteral("Oddělovač polí musí být jeden znak bez diakritiky, například středník."));
      c.separator = static_cast<char>(separator_->text()[0].unicode());
      fr_.frxCSVExport1.separator = std::string(1, c.separator);
      break;
    case ExportFormat::Jpeg:
    case ExportFormat::Png:
      c.dpi = dpi_->value();
      if (quality_) c.quality = quality_->value();
      break;
    case ExportFormat::Text:
    case ExportFormat::Html: break;
  }
  choice_ = std::move(c);
  QDialog::accept();
}

}  // namespace ventor::preview
