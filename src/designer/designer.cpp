#include "designer/designer.h"

#include <QMessageBox>

#include "designer/designer_window.h"
#include "report/fr3/fr3.h"

namespace ventor::designer {

QString readerError(const report::TemplateError& e) {
  QString text = QString::fromStdString(e.what());
  // The reader names the line of XML faults itself; the others get it here.
  if (e.line() > 0 && !text.contains(QStringLiteral("řádku")))
    text += QStringLiteral(" (řádek %1)").arg(e.line());
  return text;
}

bool OpenDesigner(QWidget* parent, const std::string& templatePath, report::DataSetProvider* data) {
  std::unique_ptr<Document> doc;
  try {
    doc = Document::open(templatePath);
  } catch (const report::TemplateError& e) {
    QMessageBox::warning(parent, QStringLiteral("Návrhář sestav"), readerError(e));
    return false;
  }
  DesignerOptions options;
  options.data.provider = data;
  // Every dataset of the data, also those a new template does not name yet.
  if (data) options.data.names = data->names();
  DesignerWindow window(std::move(doc), std::move(options), parent);
  window.exec();
  return window.saved();
}

}  // namespace ventor::designer
