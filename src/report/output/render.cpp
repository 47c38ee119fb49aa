#include "report/output/render.h"

#include <hb.h>

#include <QBuffer>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "report/pages/strokes.h"
#include "util/text_file.h"

namespace ventor::report {

namespace {

QColor qcolor(Argb c) { return QColor::fromRgba(c); }

// Qt gives dash lengths in units of the pen's width, but never less than a device pixel (a
// hairline's width); `deviceScale` is the device pixels of one page px.
QPen qpen(const Pen& pen, qreal deviceScale) {
  QPen p(qcolor(pen.color));
  p.setWidthF(std::max(pen.width, 0.0f));
  if (pen.width <= 0) p.setCosmetic(true);
  const DashPattern dash = dashPattern(pen);
  if (!dash.empty()) {
    const qreal unit = 1 / std::max<qreal>(1 / deviceScale, pen.width);
    QList<qreal> pattern;
    for (float v : dash.values()) pattern.append(v * unit);
    p.setDashPattern(pattern);
  }
  p.setCapStyle(squareCaps(pen) ? Qt::SquareCap : Qt::FlatCap);
  p.setJoinStyle(Qt::MiterJoin);
  return p;
}

// The face as a QRawFont. Taken through Qt's font database when it gives exactly our file:
// only such a font can be embedded by Qt's PDF device (printing to a file), which draws the
// glyphs of a font loaded from bytes as paths.
QRawFont qtRawFont(const FontFace& f, float sizePx) {
  static std::mutex mutex;
  static std::map<std::string, QString> families;  // file -> family registered with Qt
  QString family;
  {
    std::lock_guard lock(mutex);
    auto it = families.find(f.filePath());
    if (it == families.end()) {
      const int id = QFontDatabase::addApplicationFont(QString::fromStdString(f.filePath()));
      it = families.emplace(f.filePath(), id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QString()).first;
    }
    family = it->second;
  }
  hb_blob_t* head = hb_face_reference_table(f.hbFace(), HB_TAG('h', 'e', 'a', 'd'));
  unsigned len = 0;
  const char* data = hb_blob_get_data(head, &len);
  const QByteArray ourHead(data, static_cast<qsizetype>(len));
  hb_blob_destroy(head);
  if (!family.isEmpty()) {
    QFont font(family);
    font.setBold(f.bold() && !f.syntheticBold());
    font.setItalic(f.italic() && !f.syntheticItalic());
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(sizePx))));
    QRawFont raw = QRawFont::fromFont(font);
    if (raw.isValid() && raw.fontTable("head") == ourHead) {
      raw.setPixelSize(sizePx);
      return raw;
    }
  }
  return QRawFont(QByteArray::fromRawData(f.data().data(), static_cast<qsizetype>(f.data().size())), sizePx,
                  QFont::PreferNoHinting);
}

}  // namespace

PageRenderer::PageRenderer(std::shared_ptr<const PictureStore> pictures) : pictures_(std::move(pictures)) {}
PageRenderer::~PageRenderer() = default;

const QRawFont& PageRenderer::rawFont(FaceId face, float sizePx) {
  auto key = std::make_pair(face, sizePx);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  return fonts_.emplace(key, qtRawFont(FontRegistry::instance().face(face), sizePx)).first->second;
}

const QImage& PageRenderer::picture(uint32_t id) {
  auto it = images_.find(id);
  if (it != images_.end()) return it->second;
  QImage img;
  if (auto pic = pictures_ ? pictures_->get(id) : nullptr) {
    img.loadFromData(reinterpret_cast<const uchar*>(pic->bytes.data()), static_cast<int>(pic->bytes.size()));
  }
  return images_.emplace(id, std::move(img)).first->second;
}

void PageRenderer::drawText(QPainter& p, const PreparedPage& page, const TextItem& t) {
  if (t.runCount == 0) return;
  FontRegistry& reg = FontRegistry::instance();
  p.save();
  if (t.clip && textOverflows(page, t)) p.setClipRect(QRectF(t.box.x, t.box.y, t.box.w, t.box.h), Qt::IntersectClip);
  const Affine m = textTransform(t);
  p.setTransform(QTransform(m.a, m.b, m.c, m.d, m.e, m.f), true);
  QList<quint32> ids;
  QList<QPointF> positions;
  for (uint32_t k = t.runStart; k < t.runStart + t.runCount; ++k) {
    const GlyphRun& r = page.runs[k];
    if (r.glyphCount == 0) continue;
    const FontFace& face = reg.face(r.face);
    ids.resize(r.glyphCount);
    positions.resize(r.glyphCount);
    for (uint32_t i = 0; i < r.glyphCount; ++i) {
      ids[i] = page.glyphs[r.glyphStart + i];
      positions[i] = QPointF(page.glyphX[r.glyphStart + i], r.baseline);
    }
    QGlyphRun run;
    run.setRawFont(rawFont(r.face, r.sizePx));
    run.setGlyphIndexes(ids);
    run.setPositions(positions);
    p.setPen(qcolor(r.color));
    if (face.syntheticItalic()) {
      p.save();
      const qreal x0 = page.glyphX[r.glyphStart];
      p.translate(x0, r.baseline);
      p.shear(-0.2, 0);
      p.translate(-x0, -r.baseline);
    }
    p.drawGlyphRun(QPointF(0, 0), run);
    if (face.syntheticBold()) p.drawGlyphRun(QPointF(r.sizePx * 0.03, 0), run);
    if (face.syntheticItalic()) p.restore();
    // Underline and strike-out from the font's own metrics, as the PDF draws them.
    const float scale = r.sizePx / static_cast<float>(face.unitsPerEm());
    const qreal x0 = page.glyphX[r.glyphStart];
    if (r.flags & kRunUnderline) {
      const qreal th = std::max(face.underlineThickness() * scale, 0.5f);
      p.fillRect(QRectF(x0, r.baseline - face.underlinePosition() * scale - th / 2, r.width, th), qcolor(r.color));
    }
    if (r.flags & kRunStrikeOut) {
      const qreal th = std::max(face.strikeoutThickness() * scale, 0.5f);
      p.fillRect(QRectF(x0, r.baseline - face.strikeoutPosition() * scale - th / 2, r.width, th), qcolor(r.color));
    }
  }
  p.restore();
}

void PageRenderer::render(QPainter& p, const PreparedPage& page) {
  const QTransform& device = p.deviceTransform();
  const qreal det = std::abs(device.m11() * device.m22() - device.m12() * device.m21());
  const qreal deviceScale = det > 0 ? std::sqrt(det) : 1;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (const PageObject& o : page.objects) {
    if (const auto* fill = std::get_if<RectItem>(&o)) {
      if (fill->color != kNoArgb) {
        p.fillRect(QRectF(fill->rect.x, fill->rect.y, fill->rect.w, fill->rect.h), qcolor(fill->color));
      }
    } else if (const auto* t = std::get_if<TextItem>(&o)) {
      drawText(p, page, *t);
    } else if (const auto* l = std::get_if<LineItem>(&o)) {
      if (l->pen.color == kNoArgb) continue;
      p.setPen(qpen(l->pen, deviceScale));
      std::array<Segment, 2> strokes;
      for (size_t i = 0, n = lineStrokes(*l, strokes); i < n; ++i)
        p.drawLine(QPointF(strokes[i].x1, strokes[i].y1), QPointF(strokes[i].x2, strokes[i].y2));
    } else if (const auto* s = std::get_if<ShapeItem>(&o)) {
      p.setPen(s->pen.color == kNoArgb ? QPen(Qt::NoPen) : qpen(s->pen, deviceScale));
      p.setBrush(s->brush == kNoArgb ? QBrush(Qt::NoBrush) : QBrush(qcolor(s->brush)));
      const QRectF r(s->rect.x, s->rect.y, s->rect.w, s->rect.h);
      switch (s->kind) {
        case ShapeType::Rectangle: p.drawRect(r); break;
        case ShapeType::RoundRectangle: {
          const qreal rad = cornerRadius(*s);
          p.drawRoundedRect(r, rad, rad);
          break;
        }
        case ShapeType::Ellipse: p.drawEllipse(r); break;
        case ShapeType::Triangle:
        case ShapeType::Diamond: {
          std::array<Corner, 4> corners;
          const size_t n = shapeCorners(*s, corners);
          QPointF points[4];
          for (size_t i = 0; i < n; ++i) points[i] = QPointF(corners[i].x, corners[i].y);
          p.drawPolygon(points, static_cast<int>(n));
          break;
        }
      }
      p.setBrush(Qt::NoBrush);
    } else if (const auto* pic = std::get_if<PictureItem>(&o)) {
      const QImage& img = picture(pic->picture);
      if (img.isNull()) continue;
      QRectF src(pic->source.x, pic->source.y, pic->source.w, pic->source.h);
      if (src.width() <= 0 || src.height() <= 0) src = QRectF(img.rect());
      p.drawImage(QRectF(pic->dest.x, pic->dest.y, pic->dest.w, pic->dest.h), img, src);
    }
  }
  p.restore();
}

QImage renderPage(PageRenderer& renderer, const PreparedPage& page, double dpi) {
  if (dpi <= 0) dpi = 96;
  const int w = std::max(1, static_cast<int>(std::lround(page.widthMm / 25.4 * dpi)));
  const int h = std::max(1, static_cast<int>(std::lround(page.heightMm / 25.4 * dpi)));
  QImage img(w, h, QImage::Format_RGB32);
  img.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  img.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  img.fill(Qt::white);
  QPainter p(&img);
  p.scale(dpi / 96.0, dpi / 96.0);
  renderer.render(p, page);
  p.end();
  return img;
}

QImage renderPage(const PreparedPage& page, std::shared_ptr<const PictureStore> pictures, double dpi) {
  PageRenderer renderer(std::move(pictures));
  return renderPage(renderer, page, dpi);
}

std::vector<std::string> exportImages(const PreparedReport& report, const std::string& path,
                                      const ImageExportOptions& options) {
  std::vector<std::string> files;
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExt ? path.substr(0, dot) : path;
  std::string ext = hasExt ? path.substr(dot) : ".png";
  std::string lowerExt = ext;
  for (char& ch : lowerExt) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const bool jpeg = lowerExt == ".jpg" || lowerExt == ".jpeg";
  if (!report.finished()) throw std::runtime_error("Sestava není připravena celá, nelze ji uložit.");
  auto pictures = report.info().pictures;
  PageRenderer renderer(pictures);
  uint64_t written = 0;
  try {
    for (int i = 0; i < report.pageCount(); ++i) {
      const QImage img = renderPage(renderer, *report.page(i), options.dpi);
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      if (!img.save(&buffer, jpeg ? "JPG" : "PNG", jpeg ? options.jpegQuality : -1)) {
        throw util::FileError("Nelze uložit obrázek stránky " + std::to_string(i + 1));
      }
      written += static_cast<uint64_t>(bytes.size());
      checkOutputSize(written, options.maxBytes);
      const std::string file = i == 0 ? path : stem + "." + std::to_string(i + 1) + ext;
      util::WriteFileAtomic(file, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), false);
      files.push_back(file);
    }
  } catch (...) {
    // Part of a report is no report: the pages written so far go.
    for (const std::string& f : files) std::remove(f.c_str());
    throw;
  }
  return files;
}

bool printReport(const PreparedReport& report, const PrintJob& o, std::string* error) {
  QPrinter printer(QPrinter::HighResolution);
  if (!o.outputFile.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(o.outputFile));
  } else if (!o.printerName.empty()) {
    printer.setPrinterName(QString::fromStdString(o.printerName));
  }
  if (!printer.isValid()) {
    if (error) *error = "Tiskárna " + o.printerName + " není k dispozici";
    return false;
  }
  printer.setDocName(QString::fromStdString(o.documentName));
  printer.setCopyCount(std::max(1, o.copies));
  const int n = report.pageCount();
  if (n == 0) {
    if (error) *error = "Sestava nemá žádnou stránku";
    return false;
  }
  const int first = std::clamp(o.fromPage > 0 ? o.fromPage : 1, 1, n);
  const int last = std::clamp(o.toPage > 0 ? o.toPage : n, first, n);
  std::vector<int> pages;
  for (int i = first; i <= last; ++i) pages.push_back(i - 1);
  return printPages(printer, report, pages, {}, error) == PrintStatus::Printed;
}

namespace {

QPageLayout pageLayoutOf(const PreparedPage& page) {
  const bool landscape = page.widthMm > page.heightMm;
  const QSizeF portrait(std::min(page.widthMm, page.heightMm), std::max(page.widthMm, page.heightMm));
  return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF());
}

}  // namespace

PrintStatus printPages(QPrinter& printer, const PreparedReport& report, const std::vector<int>& pages,
                       const std::function<bool(int)>& progress, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return PrintStatus::Failed;
  };
  if (pages.empty()) return fail("Sestava nemá žádnou stránku k tisku");
  std::shared_ptr<const PreparedPage> page;
  try {
    page = report.page(pages.front());
  } catch (const std::exception& e) {
    return fail("Stránku " + std::to_string(pages.front() + 1) + " nelze přečíst: " + e.what());
  }
  if (!page) return fail("Stránka " + std::to_string(pages.front() + 1) + " v sestavě není");
  // A print into a file goes to a temporary file beside it, renamed over it when the job is
  // complete: a job that stops or fails leaves an earlier file of that name as it was.
  const QString target = printer.outputFileName();
  std::unique_ptr<util::AtomicFile> file;
  if (!target.isEmpty()) {
    try {
      file = std::make_unique<util::AtomicFile>(target.toStdString());
    } catch (const util::FileError& e) {
      return fail(e.what());
    }
    printer.setOutputFileName(QString::fromStdString(file->tempPath()));
  }
  struct Restore {
    QPrinter& printer;
    QString name;
    ~Restore() { printer.setOutputFileName(name); }
  } restore{printer, target};
  printer.setFullPage(true);
  printer.setPageLayout(pageLayoutOf(*page));
  QPainter painter;
  if (!painter.begin(&printer)) return fail("Tisk nelze zahájit");
  // A job that stops half way is withdrawn, so that no part of it prints.
  auto abandon = [&](PrintStatus status, std::string why) {
    printer.abort();
    painter.end();
    if (error) *error = std::move(why);
    return status;
  };
  PageRenderer renderer(report.info().pictures);
  const double scale = printer.resolution() / 96.0;
  for (size_t k = 0; k < pages.size(); ++k) {
    const std::string number = std::to_string(pages[k] + 1);
    if (k > 0) {
      try {
        page = report.page(pages[k]);
      } catch (const std::exception& e) {
        return abandon(PrintStatus::Failed, "Stránku " + number + " nelze přečíst: " + e.what());
      }
      if (!page) return abandon(PrintStatus::Failed, "Stránka " + number + " v sestavě není");
      printer.setPageLayout(pageLayoutOf(*page));
      if (!printer.newPage()) return abandon(PrintStatus::Failed, "Stránku " + number + " nelze začít tisknout");
    }
    painter.save();
    painter.scale(scale, scale);
    renderer.render(painter, *page);
    painter.restore();
    if (progress && !progress(static_cast<int>(k) + 1)) return abandon(PrintStatus::Cancelled, {});
  }
  if (!painter.end() || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
    return fail(file ? "Soubor " + target.toStdString() + " nelze zapsat" : "Tiskárna úlohu nepřijala");
  if (file) {
    try {
      file->commit(false);
    } catch (const util::FileError& e) {
      return fail(e.what());
    }
  }
  return PrintStatus::Printed;
}

}  // namespace ventor::report
