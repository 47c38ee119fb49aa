#include "designer/preview_bridge.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <memory>

#include "platform/shell.h"
#include "report/fill/fill.h"
#include "report/output/pdf.h"
#include "util/formats.h"
#include "util/text_file.h"

namespace ventor::designer {

namespace {

// No dataset at all: every band prints as with empty tables.
class NoData : public report::DataSetProvider {
 public:
  report::DataSet* find(std::string_view) override { return nullptr; }
};

}  // namespace

std::vector<std::string> previewPdf(const report::Template& t, report::DataSetProvider* data,
                                    const std::string& pictureFolder, const std::string& pdfPath,
                                    const std::function<bool(int)>& progress) {
  NoData none;
  report::FillOptions options;
  options.locale = report::Locale::fromSettings(util::Formats());
  options.pictureFolder = pictureFolder;
  options.progress = progress;
  report::PdfOptions pdf;
  pdf.title = t.reportOptions.name;
  report::PdfWriter writer(pdfPath, pdf);
  return report::fillReport(t, data ? *data : none, options, writer).warnings;
}

bool showPreview(QWidget* parent, const report::Template& t, report::DataSetProvider* data,
                 const std::string& pictureFolder, std::vector<std::string>& warnings, std::string& error) {
  // One folder for the previews of this run; the viewer may still read a file after the
  // designer has moved on, so they stay until the program ends.
  static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/ventor-designer-XXXXXX"));
  if (!folder.isValid()) {
    error = "Dočasnou složku pro náhled nelze vytvořit.";
    return false;
  }
  static int count = 0;
  const std::string path = folder.filePath(QStringLiteral("nahled-%1.pdf").arg(++count)).toStdString();
  QProgressDialog progress(QStringLiteral("Připravuji náhled sestavy…"), QStringLiteral("Přerušit"), 0, 0, parent);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(300);
  bool cancelled = false;
  try {
    warnings = previewPdf(t, data, pictureFolder, path, [&](int pages) {
      progress.setLabelText(QStringLiteral("Připravuji náhled sestavy… (%1 str.)").arg(pages));
      QApplication::processEvents();
      cancelled = progress.wasCanceled();
      return !cancelled;
    });
  } catch (const std::exception& e) {
    error = std::string("Náhled nelze vytvořit: ") + e.what();
    return false;
  }
  if (cancelled) {
    error = "Náhled byl přerušen.";
    return false;
  }
  platform::ShellRun(path, "", "", platform::SW_SHOWNORMAL);
  return true;
}

}  // namespace ventor::designer
