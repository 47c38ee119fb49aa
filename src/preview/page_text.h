// The texts of a prepared page as the preview searches and marks them: what each text object
// shows (its glyph runs' characters, a line break where the baseline changes), and where on the
// page a piece of it stands.
#pragma once

#include <QRectF>
#include <QString>

#include <vector>

#include "report/pages/prepared.h"

namespace ventor::preview {

struct TextMatch {
  int object = -1;             // index into the page's objects
  int offset = 0, length = 0;  // in the object's shown text, UTF-16 units
  std::vector<QRectF> rects;   // page px, one per run the match touches
};

// The text the object shows on the page.
QString shownText(const report::PreparedPage& page, const report::TextItem& text);

// Every occurrence of term on the page, in the order of the page's objects and, within an
// object, from its start; occurrences do not overlap. Empty for an empty term.
std::vector<TextMatch> findOnPage(const report::PreparedPage& page, const QString& term, Qt::CaseSensitivity cs);

}  // namespace ventor::preview
