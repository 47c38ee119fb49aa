// ventor-designer: the template designer on its own, for authors who work on templates
// without the print manager.
//
//   ventor-designer FILE.fr3 [--data PACKAGE.brex | --data FOLDER]
//
// The test data (a report package's tables, or a folder of table files such as the author
// data folder) can also be opened from the designer's File menu.
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include <cstdio>

#include "designer/designer_window.h"
#include "designer/standalone_data.h"
#include "platform/locale.h"

using namespace ventor;

namespace {

bool ask(QWidget* parent, designer::StandaloneData& data, designer::TestData& out, std::string& error) {
  const QStringList kinds = {QStringLiteral("Balíček sestavy (.brex)"), QStringLiteral("Složka s tabulkami")};
  bool ok = false;
  const QString kind = QInputDialog::getItem(parent, QStringLiteral("Testovací data"), QStringLiteral("Otevřít:"), kinds, 0,
                                             false, &ok);
  if (!ok) return false;
  const QString path = kind == kinds[0]
                           ? QFileDialog::getOpenFileName(parent, QStringLiteral("Balíček sestavy"), QString(),
                                                          QStringLiteral("Balíčky sestav (*.brex *.BREX)"))
                           : QFileDialog::getExistingDirectory(parent, QStringLiteral("Složka s tabulkami"));
  if (path.isEmpty()) return false;
  if (!data.open(path.toStdString(), error)) return false;
  out.provider = data.provider();
  out.names = data.names();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ventor-designer"));
  platform::InitLocale();
  const QStringList args = QApplication::arguments().mid(1);
  QString file, dataPath;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--data") && i + 1 < args.size()) dataPath = args[++i];
    else if (file.isEmpty() && !args[i].startsWith(QStringLiteral("--"))) file = args[i];
  }
  if (file.isEmpty()) {
    std::fprintf(stderr, "Použití: ventor-designer ŠABLONA.fr3 [--data BALÍČEK.brex | --data SLOŽKA]\n");
    return 2;
  }

  std::unique_ptr<designer::Document> doc;
  try {
    doc = designer::Document::open(file.toStdString());
  } catch (const report::TemplateError& e) {
    QMessageBox::warning(nullptr, QStringLiteral("Návrhář sestav"), designer::readerError(e));
    return 1;
  }

  designer::StandaloneData data;
  designer::DesignerOptions options;
  if (!dataPath.isEmpty()) {
    std::string error;
    if (data.open(dataPath.toStdString(), error)) {
      options.data.provider = data.provider();
      options.data.names = data.names();
    } else {
      QMessageBox::warning(nullptr, QStringLiteral("Testovací data"), QString::fromStdString(error));
    }
  }
  options.openData = [&data](QWidget* parent, designer::TestData& out, std::string& error) {
    return ask(parent, data, out, error);
  };
  designer::DesignerWindow window(std::move(doc), std::move(options));
  window.exec();
  return 0;
}
