#include "report/output/export.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "report/pages/strokes.h"
#include "util/cp1250.h"
#include "util/text_file.h"
#include "util/utf8.h"

namespace ventor::report {

namespace {

std::u32string toU32(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out += util::DecodeUtf8(s, i);
  return out;
}

// Where an export writes its UTF-8 text, a page at a time: a string, or a file.
class ExportOutput {
 public:
  virtual ~ExportOutput() = default;
  virtual void write(std::string_view utf8) = 0;
};

class StringOutput final : public ExportOutput {
 public:
  explicit StringOutput(std::string& out) : out_(out) {}
  void write(std::string_view utf8) override { out_ += utf8; }

 private:
  std::string& out_;
};

// A file written as the pages come, into a temporary file beside its name (AtomicFile), in
// code page 1250 for the Windows text formats; commit() puts it in place.
class FileOutput final : public ExportOutput {
 public:
  FileOutput(const std::string& path, bool cp1250, uint64_t maxBytes)
      : file_(path), cp1250_(cp1250), maxBytes_(maxBytes) {}
  void write(std::string_view utf8) override {
    if (cp1250_) buffer_ += util::Utf8ToCp1250(utf8);
    else buffer_ += utf8;
    if (buffer_.size() >= (1u << 20)) flush();
  }
  void commit() {
    flush();
    file_.commit(true);
  }

 private:
  void flush() {
    checkOutputSize(file_.size() + buffer_.size(), maxBytes_);
    file_.write(buffer_);
    buffer_.clear();
  }
  util::AtomicFile file_;
  const bool cp1250_;
  const uint64_t maxBytes_;
  std::string buffer_;
};

void requireFinished(const PreparedReport& report) {
  if (!report.finished()) throw std::runtime_error("Sestava není připravena celá, nelze ji uložit.");
}

// One line of a text object on the page.
struct Fragment {
  float x0, x1, baseline, lineHeight;
  HAlign align;
  std::u32string text;
};

void collectFragments(const PreparedPage& page, std::vector<Fragment>& out) {
  for (const PageObject& o : page.objects) {
    const auto* t = std::get_if<TextItem>(&o);
    if (!t || t->runCount == 0) continue;
    const float lh = lineHeightOf(t->font);
    if (t->rotation != 0) {
      // Turned text: its lines at the box, one under another.
      std::string_view all = page.textOf(*t);
      float y = t->box.y + lh;
      for (size_t from = 0; from <= all.size();) {
        size_t nl = all.find('\n', from);
        if (nl == std::string_view::npos) nl = all.size();
        if (nl > from) out.push_back({t->box.x, t->box.x + t->box.w, y, lh, HAlign::Left, toU32(all.substr(from, nl - from))});
        y += lh;
        from = nl + 1;
      }
      continue;
    }
    // Runs of one baseline form one line.
    Fragment* cur = nullptr;
    for (uint32_t k = t->runStart; k < t->runStart + t->runCount; ++k) {
      const GlyphRun& r = page.runs[k];
      if (r.glyphCount == 0) continue;
      const float x = t->box.x + page.glyphX[r.glyphStart];
      const float baseline = t->box.y + r.baseline;
      if (!cur || std::fabs(cur->baseline - baseline) > 0.5f * lh) {
        out.push_back({x, x + r.width, baseline, lh, t->hAlign, {}});
        cur = &out.back();
      }
      cur->x1 = std::max(cur->x1, x + r.width);
      cur->text += toU32(page.str(r.textStart, r.textLength));
    }
  }
}

std::string csvField(std::string_view v, char sep) {
  const bool quote = v.find_first_of(std::string{sep, '"', '\n', '\r'}) != std::string_view::npos ||
                     (!v.empty() && (v.front() == ' ' || v.back() == ' '));
  std::string out;
  if (quote) out += '"';
  for (char c : v) {
    if (c == '"') out += "\"\"";
    else if (c == '\n') out += "\r\n";
    else out += c;
  }
  if (quote) out += '"';
  return out;
}

void htmlEscape(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

void px(std::string& out, float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", static_cast<double>(v));
  std::string s(b);
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  out += s;
  out += "px";
}

// "left:..;top:..;width:..;height:.." of a box in page px.
void cssBox(std::string& out, float x, float y, float w, float h) {
  out += "left:";
  px(out, x);
  out += ";top:";
  px(out, y);
  out += ";width:";
  px(out, w);
  out += ";height:";
  px(out, h);
}

std::string cssColor(Argb c) {
  char b[16];
  std::snprintf(b, sizeof b, "#%06X", c & 0xFFFFFF);
  return b;
}

// CSS font families: the Windows font first, then the installed one it stands for.
std::string cssFamily(const std::string& installed) {
  static const std::map<std::string, std::string> kFamilies = {
      {"Liberation Sans", "Arial,'Liberation Sans',sans-serif"},
      {"Liberation Sans Narrow", "'Arial Narrow','Liberation Sans Narrow',sans-serif"},
      {"Liberation Serif", "'Times New Roman','Liberation Serif',serif"},
      {"Liberation Mono", "'Courier New','Liberation Mono',monospace"},
      {"Carlito", "Calibri,Carlito,sans-serif"},
      {"Caladea", "Cambria,Caladea,serif"},
      {"Tahoma", "Tahoma,sans-serif"},
      {"DejaVu Sans", "Verdana,'DejaVu Sans',sans-serif"},
  };
  auto it = kFamilies.find(installed);
  return it != kFamilies.end() ? it->second : "'" + installed + "',sans-serif";
}

const char* mimeOf(std::string_view bytes) {
  if (bytes.substr(0, 4) == "\x89PNG") return "image/png";
  if (bytes.substr(0, 2) == "\xFF\xD8") return "image/jpeg";
  if (bytes.substr(0, 3) == "GIF") return "image/gif";
  if (bytes.substr(0, 2) == "BM") return "image/bmp";
  return nullptr;
}

void svgStroke(std::string& out, const Pen& pen) {
  out += " stroke=\"" + cssColor(pen.color) + "\" stroke-width=\"";
  char b[32];
  // A hairline is half a px: the thinnest line a browser shows.
  std::snprintf(b, sizeof b, "%.2f", static_cast<double>(std::max(pen.width, 0.5f)));
  out += b;
  out += '"';
  const DashPattern dash = dashPattern(pen);
  if (!dash.empty()) {
    out += " stroke-dasharray=\"";
    bool first = true;
    for (float v : dash.values()) {
      std::snprintf(b, sizeof b, "%s%.1f", first ? "" : ",", static_cast<double>(v));
      out += b;
      first = false;
    }
    out += '"';
  }
  if (squareCaps(pen)) out += " stroke-linecap=\"square\"";
}

}  // namespace

namespace {

void writeText(const PreparedReport& report, const TextExportOptions& options, ExportOutput& out) {
  requireFinished(report);
  const float cw = options.columnWidth > 0 ? options.columnWidth : 7;
  std::string pageText;
  std::vector<Fragment> frags;
  for (int p = 0; p < report.pageCount(); ++p) {
    auto page = report.page(p);
    frags.clear();
    pageText.clear();
    collectFragments(*page, frags);
    std::stable_sort(frags.begin(), frags.end(), [](const Fragment& a, const Fragment& b) { return a.baseline < b.baseline; });
    size_t i = 0;
    while (i < frags.size()) {
      // A row: the fragments whose baselines lie within half a line of the first one.
      const float rowBase = frags[i].baseline;
      size_t j = i;
      while (j < frags.size() && frags[j].baseline - rowBase < 0.5f * std::min(frags[i].lineHeight, frags[j].lineHeight)) ++j;
      std::vector<std::pair<long, const Fragment*>> cells;
      for (size_t k = i; k < j; ++k) {
        const Fragment& f = frags[k];
        const long len = static_cast<long>(f.text.size());
        long col = std::lround(f.x0 / cw);
        if (f.align == HAlign::Right) col = std::lround(f.x1 / cw) - len;
        else if (f.align == HAlign::Center) col = std::lround((f.x0 + f.x1) / 2 / cw) - len / 2;
        cells.emplace_back(std::max(col, 0L), &f);
      }
      std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      std::u32string line;
      for (const auto& [col, f] : cells) {
        long at = col;
        // What would overlap the text before it moves right, one space apart: nothing is lost.
        if (at < static_cast<long>(line.size()) + (line.empty() ? 0 : 1)) at = static_cast<long>(line.size()) + (line.empty() ? 0 : 1);
        line.append(static_cast<size_t>(at) - line.size(), U' ');
        line += f->text;
      }
      while (!line.empty() && (line.back() == U' ' || line.back() == 0xA0)) line.pop_back();
      if (!line.empty()) pageText += util::Utf8Of(line) + "\r\n";
      i = j;
    }
    out.write(pageText);
  }
}

}  // namespace

std::string exportTextString(const PreparedReport& report, const TextExportOptions& options) {
  std::string text;
  StringOutput out(text);
  writeText(report, options, out);
  return text;
}

void exportText(const PreparedReport& report, const std::string& path, const TextExportOptions& options) {
  FileOutput out(path, true, options.maxBytes);
  writeText(report, options, out);
  out.commit();
}

namespace {

void writeCsv(const PreparedReport& report, const CsvExportOptions& options, ExportOutput& out) {
  requireFinished(report);
  std::string pageText;
  for (int p = 0; p < report.pageCount(); ++p) {
    auto page = report.page(p);
    pageText.clear();
    // Rows: a band line, or (for texts outside bands) one top edge.
    struct Row {
      float top;
      std::vector<const TextItem*> items;
    };
    std::map<int64_t, Row> rows;
    for (const PageObject& o : page->objects) {
      const auto* t = std::get_if<TextItem>(&o);
      if (!t) continue;
      const int64_t key = t->band >= 0 ? t->band : (int64_t{1} << 40) + std::lround(t->box.y * 2);
      auto [it, fresh] = rows.try_emplace(key, Row{t->box.y, {}});
      it->second.top = std::min(it->second.top, t->box.y);
      it->second.items.push_back(t);
    }
    std::vector<Row*> ordered;
    for (auto& [key, row] : rows) ordered.push_back(&row);
    std::stable_sort(ordered.begin(), ordered.end(), [](const Row* a, const Row* b) { return a->top < b->top; });
    for (Row* row : ordered) {
      std::stable_sort(row->items.begin(), row->items.end(),
                       [](const TextItem* a, const TextItem* b) { return a->box.x < b->box.x; });
      for (size_t k = 0; k < row->items.size(); ++k) {
        if (k) pageText += options.separator;
        pageText += csvField(page->textOf(*row->items[k]), options.separator);
      }
      pageText += "\r\n";
    }
    out.write(pageText);
  }
}

}  // namespace

std::string exportCsvString(const PreparedReport& report, const CsvExportOptions& options) {
  std::string text;
  StringOutput out(text);
  writeCsv(report, options, out);
  return text;
}

void exportCsv(const PreparedReport& report, const std::string& path, const CsvExportOptions& options) {
  FileOutput out(path, true, options.maxBytes);
  writeCsv(report, options, out);
  out.commit();
}

namespace {

void writeHtml(const PreparedReport& report, ExportOutput& output) {
  requireFinished(report);
  FontRegistry& reg = FontRegistry::instance();
  std::string out =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
  htmlEscape(out, report.info().title);
  out +=
      "</title>\n<style>\nbody{margin:0}\n.page{position:relative;overflow:hidden;margin-bottom:8px}\n"
      ".o{position:absolute;overflow:hidden;transform-origin:0 0}\n.t{position:absolute;white-space:pre}\n"
      "svg,.p{position:absolute;left:0;top:0}\n</style>\n</head>\n<body>\n";
  for (int p = 0; p < report.pageCount(); ++p) {
    output.write(out);
    out.clear();
    auto page = report.page(p);
    out += "<div class=\"page\" style=\"width:";
    px(out, page->widthPx());
    out += ";height:";
    px(out, page->heightPx());
    out += "\">\n";
    // Fills (backgrounds, the bars and modules of barcodes), lines and shapes that follow one
    // another share one SVG drawing over the page: drawn so they print (browsers leave CSS
    // backgrounds out of a printout), and a barcode of hundreds of bars is one element.
    bool inSvg = false;
    auto openSvg = [&] {
      if (inSvg) return;
      char b[80];
      std::snprintf(b, sizeof b, "<svg width=\"%.0f\" height=\"%.0f\">", static_cast<double>(page->widthPx()),
                    static_cast<double>(page->heightPx()));
      out += b;
      inSvg = true;
    };
    auto closeSvg = [&] {
      if (!inSvg) return;
      out += "</svg>\n";
      inSvg = false;
    };
    for (const PageObject& o : page->objects) {
      if (std::holds_alternative<TextItem>(o) || std::holds_alternative<PictureItem>(o)) closeSvg();
      if (const auto* fill = std::get_if<RectItem>(&o)) {
        if (fill->color == kNoArgb) continue;
        openSvg();
        char b[160];
        std::snprintf(b, sizeof b, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"%s\"/>",
                      static_cast<double>(fill->rect.x), static_cast<double>(fill->rect.y), static_cast<double>(fill->rect.w),
                      static_cast<double>(fill->rect.h), cssColor(fill->color).c_str());
        out += b;
      } else if (const auto* t = std::get_if<TextItem>(&o)) {
        const Affine m = textTransform(*t);
        const bool swapped = t->rotation == 90 || t->rotation == 270;
        out += "<div class=\"o\" style=\"left:0;top:0;width:";
        px(out, swapped ? t->box.h : t->box.w);
        out += ";height:";
        px(out, swapped ? t->box.w : t->box.h);
        char b[160];
        std::snprintf(b, sizeof b, ";transform:matrix(%g,%g,%g,%g,%.2f,%.2f)", m.a, m.b, m.c, m.d, m.e, m.f);
        out += b;
        if (!t->clip) out += ";overflow:visible";
        out += "\">";
        for (uint32_t k = t->runStart; k < t->runStart + t->runCount; ++k) {
          const GlyphRun& r = page->runs[k];
          if (r.glyphCount == 0) continue;
          const FontFace& face = reg.face(r.face);
          const float lh = lineHeightOf({r.face, r.sizePx});
          out += "<span class=\"t\" style=\"left:";
          px(out, page->glyphX[r.glyphStart]);
          out += ";top:";
          px(out, r.baseline - ascentOf({r.face, r.sizePx}));
          out += ";line-height:";
          px(out, lh);
          out += ";font-family:" + cssFamily(face.family()) + ";font-size:";
          px(out, r.sizePx);
          if (face.bold()) out += ";font-weight:bold";
          if (face.italic()) out += ";font-style:italic";
          if (r.flags) {
            out += ";text-decoration:";
            if (r.flags & kRunUnderline) out += " underline";
            if (r.flags & kRunStrikeOut) out += " line-through";
          }
          out += ";color:" + cssColor(r.color) + "\">";
          htmlEscape(out, page->str(r.textStart, r.textLength));
          out += "</span>";
        }
        out += "</div>\n";
      } else if (const auto* l = std::get_if<LineItem>(&o)) {
        std::array<Segment, 2> strokes;
        const size_t n = lineStrokes(*l, strokes);
        if (n == 0) continue;
        openSvg();
        char b[200];
        for (size_t i = 0; i < n; ++i) {
          std::snprintf(b, sizeof b, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"",
                        static_cast<double>(strokes[i].x1), static_cast<double>(strokes[i].y1),
                        static_cast<double>(strokes[i].x2), static_cast<double>(strokes[i].y2));
          out += b;
          svgStroke(out, l->pen);
          out += "/>";
        }
      } else if (const auto* s = std::get_if<ShapeItem>(&o)) {
        openSvg();
        char b[200];
        const RectF& r = s->rect;
        switch (s->kind) {
          case ShapeType::Rectangle:
          case ShapeType::RoundRectangle: {
            const float rad = s->kind == ShapeType::RoundRectangle ? cornerRadius(*s) : 0.0f;
            std::snprintf(b, sizeof b, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" rx=\"%.2f\"",
                          static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.w),
                          static_cast<double>(r.h), static_cast<double>(rad));
            break;
          }
          case ShapeType::Ellipse:
            std::snprintf(b, sizeof b, "<ellipse cx=\"%.2f\" cy=\"%.2f\" rx=\"%.2f\" ry=\"%.2f\"",
                          static_cast<double>(r.x + r.w / 2), static_cast<double>(r.y + r.h / 2),
                          static_cast<double>(r.w / 2), static_cast<double>(r.h / 2));
            break;
          case ShapeType::Triangle:
          case ShapeType::Diamond: {
            std::array<Corner, 4> corners;
            const size_t n = shapeCorners(*s, corners);
            std::string points;
            for (size_t i = 0; i < n; ++i) {
              char point[48];
              std::snprintf(point, sizeof point, "%s%.2f,%.2f", i ? " " : "", static_cast<double>(corners[i].x),
                            static_cast<double>(corners[i].y));
              points += point;
            }
            std::snprintf(b, sizeof b, "<polygon points=\"%s\"", points.c_str());
            break;
          }
        }
        out += b;
        out += s->brush == kNoArgb ? std::string(" fill=\"none\"") : " fill=\"" + cssColor(s->brush) + "\"";
        if (s->pen.color != kNoArgb) svgStroke(out, s->pen);
        out += "/>";
      } else if (const auto* pic = std::get_if<PictureItem>(&o)) {
        auto data = report.pictures().get(pic->picture);
        if (!data || data->width <= 0) continue;
        const char* mime = mimeOf(data->bytes);
        if (!mime) continue;
        RectF src = pic->source;
        if (src.w <= 0 || src.h <= 0) src = {0, 0, static_cast<float>(data->width), static_cast<float>(data->height)};
        const float sx = pic->dest.w / src.w, sy = pic->dest.h / src.h;
        out += "<div class=\"o\" style=\"";
        cssBox(out, pic->dest.x, pic->dest.y, pic->dest.w, pic->dest.h);
        out += "\"><img class=\"p\" style=\"";
        cssBox(out, -src.x * sx, -src.y * sy, static_cast<float>(data->width) * sx, static_cast<float>(data->height) * sy);
        out += "\" alt=\"\" src=\"data:";
        out += mime;
        out += ";base64,";
        out += QByteArray::fromRawData(data->bytes.data(), static_cast<qsizetype>(data->bytes.size())).toBase64().toStdString();
        out += "\"></div>\n";
      }
    }
    closeSvg();
    out += "</div>\n";
  }
  out += "</body>\n</html>\n";
  output.write(out);
}

}  // namespace

std::string exportHtmlString(const PreparedReport& report) {
  std::string html;
  StringOutput out(html);
  writeHtml(report, out);
  return html;
}

void exportHtml(const PreparedReport& report, const std::string& path, const HtmlExportOptions& options) {
  FileOutput out(path, false, options.maxBytes);
  writeHtml(report, out);
  out.commit();
}

}  // namespace ventor::report
