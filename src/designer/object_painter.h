// Draws template objects as the engine prints them, for the designer's canvas.
//
// An object is laid out and drawn into a prepared fragment by the fill's own object code
// (memos show their text with the expressions as written, barcodes their sample value) and
// painted by the renderer the preview uses, so the canvas shows the fonts, frames, fills and
// pictures of the printout. Fragments are kept per object and made again only when the
// object's look changes: moving an object costs nothing but a repaint.
#pragma once

#include <QPainter>

#include <memory>
#include <unordered_map>
#include <vector>

#include "report/model/template.h"

namespace ventor::report {
class PageRenderer;
class PictureStore;
class PreparedPage;
}  // namespace ventor::report

namespace ventor::designer {

class ObjectPainter {
 public:
  ObjectPainter();
  ~ObjectPainter();
  ObjectPainter(const ObjectPainter&) = delete;
  ObjectPainter& operator=(const ObjectPainter&) = delete;

  // Draws the object with the painter's origin at its top-left corner (page px). False when
  // the engine cannot show it as designed (an unknown kind, a subreport, a picture without an
  // embedded image, a barcode whose value the symbology refuses): the canvas labels it then.
  bool draw(QPainter& painter, const report::View& v);

  // A paint pass: fragments not drawn between begin and end are dropped when they are many.
  void beginPass();
  void endPass();
  size_t cached() const { return cache_.size(); }

 private:
  struct Entry;
  Entry& entryFor(const report::View& v);

  std::shared_ptr<report::PictureStore> pictures_;
  std::unique_ptr<report::PageRenderer> renderer_;
  std::unordered_map<const report::View*, std::unique_ptr<Entry>> cache_;
  size_t used_ = 0;
};

}  // namespace ventor::designer
