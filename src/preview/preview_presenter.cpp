#include "preview/preview_presenter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QTranslator>

#include "package/globals.h"
#include "preview/preview_window.h"
#include "util/cp1250.h"

namespace ventor::preview {

void WindowPreviewPresenter::ShowModal(package::TdmFR& fr) {
  const package::ProgramState& g = package::Globals();
  PreviewFlags flags;
  flags.author = g.PrivateMode;
  // A package's record names its file; the author's definitions name no single report.
  QString name;
  if (flags.author) name = QString::fromStdString(fr.Template().reportOptions.name);
  else if (!g.selArray.empty()) name = QString::fromStdString(util::Cp1250ToUtf8(g.selArray.front().description));
  PreviewWindow window(fr, flags, name, parent_);
  QEventLoop loop;
  QObject::connect(&window, &PreviewWindow::closed, &loop, &QEventLoop::quit);
  window.startFill();
  window.open();
  if (onOpen) onOpen(window);
  if (window.isVisible()) loop.exec();
}

void TranslateQtDialogs() {
  static QTranslator* translator = nullptr;
  if (translator || !QCoreApplication::instance()) return;
  translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(QStringLiteral("qtbase_cs"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
}

}  // namespace ventor::preview
