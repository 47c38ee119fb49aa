// The preview's icons: from the desktop's icon theme where it has them, else the ones the
// program brings along (:/preview/icons/<name>.svg).
#pragma once

#include <QIcon>

namespace ventor::preview {

QIcon themedIcon(const char* themeName, const char* bundledName);

}  // namespace ventor::preview
