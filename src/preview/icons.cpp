#include "preview/icons.h"

#include <QString>

static void InitPreviewResources() { Q_INIT_RESOURCE(preview); }

namespace ventor::preview {

QIcon themedIcon(const char* themeName, const char* bundledName) {
  // The icons live in the static library; the program has to ask for them once.
  static const bool loaded = (InitPreviewResources(), true);
  (void)loaded;
  return QIcon::fromTheme(QString::fromLatin1(themeName),
                          QIcon(QStringLiteral(":/preview/icons/%1.svg").arg(QString::fromLatin1(bundledName))));
}

}  // namespace ventor::preview
