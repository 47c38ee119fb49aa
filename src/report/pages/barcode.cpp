#include "report/pages/barcode.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace ventor::report {

namespace {

struct Names {
  const char* name;
  BarcodeType type;
};
constexpr Names kNames[] = {
    {"bcCode128", BarcodeType::Code128},     {"bcCode128A", BarcodeType::Code128A},
    {"bcCode128B", BarcodeType::Code128B},   {"bcCode128C", BarcodeType::Code128C},
    {"bcCode39", BarcodeType::Code39},       {"bcCode39Extended", BarcodeType::Code39Extended},
    {"bcCode93", BarcodeType::Code93},       {"bcCode93Extended", BarcodeType::Code93},
    {"bcCodeCodabar", BarcodeType::Codabar}, {"bcCodeEAN8", BarcodeType::EAN8},
    {"bcCodeEAN13", BarcodeType::EAN13},     {"bcCodeEAN128", BarcodeType::EAN128},
    {"bcCodeEAN128A", BarcodeType::EAN128},  {"bcCodeEAN128B", BarcodeType::EAN128},
    {"bcCodeEAN128C", BarcodeType::EAN128},  {"bcCodeUPC_A", BarcodeType::UPCA},
    {"bcCodeUPC_E0", BarcodeType::UPCE},     {"bcCodeUPC_E1", BarcodeType::UPCE},
    {"bcCode_2_5_interleaved", BarcodeType::Interleaved2of5},
    {"bcCode_2_5_industrial", BarcodeType::Industrial2of5},
    {"bcCode_2_5_matrix", BarcodeType::Matrix2of5},
    {"bcCodeMSI", BarcodeType::MSI},         {"bcCodePostNet", BarcodeType::PostNet},
    {"bcCodeQR", BarcodeType::QR},           {"bcCodePDF417", BarcodeType::PDF417},
    {"bcCodeDataMatrix", BarcodeType::DataMatrix}, {"bcCodeAztec", BarcodeType::Aztec},
};

int symbology(BarcodeType t, bool checksum) {
  switch (t) {
    // zint chooses the code sets A and C by itself where the data allow them; the bars carry
    // the same value whichever set encodes it.
    case BarcodeType::Code128:
    case BarcodeType::Code128A:
    case BarcodeType::Code128C: return BARCODE_CODE128;
    case BarcodeType::Code128B: return BARCODE_CODE128B;
    case BarcodeType::Code39: return BARCODE_CODE39;
    case BarcodeType::Code39Extended: return BARCODE_EXCODE39;
    case BarcodeType::Code93: return BARCODE_CODE93;
    case BarcodeType::Codabar: return BARCODE_CODABAR;
    case BarcodeType::EAN8:
    case BarcodeType::EAN13: return checksum ? BARCODE_EANX : BARCODE_EANX_CHK;
    case BarcodeType::EAN128: return BARCODE_GS1_128;
    case BarcodeType::UPCA: return checksum ? BARCODE_UPCA : BARCODE_UPCA_CHK;
    case BarcodeType::UPCE: return checksum ? BARCODE_UPCE : BARCODE_UPCE_CHK;
    case BarcodeType::Interleaved2of5: return BARCODE_C25INTER;
    case BarcodeType::Industrial2of5: return BARCODE_C25IND;
    case BarcodeType::Matrix2of5: return BARCODE_C25STANDARD;
    case BarcodeType::MSI: return BARCODE_MSI_PLESSEY;
    case BarcodeType::PostNet: return BARCODE_POSTNET;
    case BarcodeType::QR: return BARCODE_QRCODE;
    case BarcodeType::PDF417: return BARCODE_PDF417;
    case BarcodeType::DataMatrix: return BARCODE_DATAMATRIX;
    case BarcodeType::Aztec: return BARCODE_AZTEC;
  }
  return BARCODE_CODE128;
}

struct SymbolDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// Maps a rectangle of the unrotated symbol frame (w x h) onto the page box.
RectF rotateRect(const RectF& r, int rotation, const RectF& box) {
  switch (rotation) {
    case 90: return {box.x + r.y, box.y + box.h - r.x - r.w, r.h, r.w};
    case 180: return {box.x + box.w - r.x - r.w, box.y + box.h - r.y - r.h, r.w, r.h};
    case 270: return {box.x + box.w - r.y - r.h, box.y + r.x, r.h, r.w};
    default: return {box.x + r.x, box.y + r.y, r.w, r.h};
  }
}

}  // namespace

bool barcodeTypeFromName(std::string_view name, BarcodeType& type) {
  for (const auto& n : kNames) {
    if (name == n.name) {
      type = n.type;
      return true;
    }
  }
  return false;
}

bool isTwoDimensional(BarcodeType t) {
  return t == BarcodeType::QR || t == BarcodeType::PDF417 || t == BarcodeType::DataMatrix || t == BarcodeType::Aztec;
}

bool addBarcode(PreparedPage& page, const RectF& box, BarcodeType type, std::string_view data,
                const BarcodeOptions& o, std::string* error) {
  std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
  if (!sym) {
    if (error) *error = "zint: out of memory";
    return false;
  }
  const bool twoD = isTwoDimensional(type);
  sym->symbology = symbology(type, o.checksum);
  sym->input_mode = UNICODE_MODE;
  sym->show_hrt = (!twoD && o.showText) ? 1 : 0;
  if (type == BarcodeType::Code39 || type == BarcodeType::Code39Extended) sym->option_2 = o.checksum ? 1 : 0;
  if (type == BarcodeType::Interleaved2of5 && o.checksum) sym->option_2 = 1;
  if (type == BarcodeType::QR) sym->option_1 = std::clamp(o.qrErrorLevel, 1, 4);
  const int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  if (rc >= ZINT_ERROR) {
    if (error) *error = sym->errtxt;
    return false;
  }
  if (ZBarcode_Buffer_Vector(sym.get(), 0) >= ZINT_ERROR || !sym->vector) {
    if (error) *error = sym->errtxt;
    return false;
  }
  const zint_vector& v = *sym->vector;
  if (v.width <= 0 || v.height <= 0) {
    if (error) *error = "zint: empty symbol";
    return false;
  }

  const int rot = ((o.rotation % 360) + 360) % 360 / 90 * 90;
  const bool swapped = rot == 90 || rot == 270;
  const float frameW = swapped ? box.h : box.w, frameH = swapped ? box.w : box.h;

  TextFormat f;
  f.font = o.font;
  if (f.font.face == 0) f.font = {FontRegistry::instance().resolve("Arial", false, false), 13, o.color};
  f.rotation = static_cast<int16_t>(rot);
  f.gapX = f.gapY = 0;
  f.wordWrap = false;
  f.clip = false;
  const float lh = sym->show_hrt ? lineHeightOf(f.font) : 0;

  // zint's vector unit is half an X-dimension (scale 1 draws a module 2 units wide). With the
  // text shown, the bars take the box less one line of our font; the text goes below them.
  float barsBottom = v.height;
  if (sym->show_hrt) {
    for (const zint_vector_rect* r = v.rectangles; r; r = r->next) barsBottom = std::min(barsBottom, r->y + r->height);
  }
  float sx, sy;
  if (twoD) {
    sx = sy = std::min(frameW / v.width, frameH / v.height);  // square modules
  } else {
    sx = o.moduleWidth > 0 ? o.moduleWidth / 2.0f : frameW / v.width;
    sy = std::max(frameH - lh, 1.0f) / barsBottom;
  }
  const float symW = v.width * sx, symH = twoD ? v.height * sy : frameH;
  float ox = 0;
  if (o.hAlign == HAlign::Right) ox = frameW - symW;
  else if (o.hAlign == HAlign::Center || twoD) ox = (frameW - symW) / 2;
  const float oy = twoD ? (frameH - symH) / 2 : 0;

  for (const zint_vector_rect* r = v.rectangles; r; r = r->next) {
    if (r->colour > 0 && r->colour != 7) continue;  // only foreground (black) bars
    const float y0 = r->y * sy;
    const float y1 = std::min((r->y + r->height) * sy, twoD ? symH : frameH);
    const RectF local{ox + r->x * sx, oy + y0, r->width * sx, y1 - y0};
    page.addRect(rotateRect(local, rot, box), o.color);
  }

  if (sym->show_hrt) {
    const float top = frameH - lh;
    for (const zint_vector_string* s = v.strings; s; s = s->next) {
      const std::string text(reinterpret_cast<const char*>(s->text));
      const float x = ox + s->x * sx;
      const float w = std::max(s->width * sx, 1.0f) + 40;  // room: our font is not zint's
      RectF local;
      if (s->halign == 1) {
        f.hAlign = HAlign::Left;
        local = {x, top, w, lh};
      } else if (s->halign == 2) {
        f.hAlign = HAlign::Right;
        local = {x - w, top, w, lh};
      } else {
        f.hAlign = HAlign::Center;
        local = {x - w / 2, top, w, lh};
      }
      page.addText(rotateRect(local, rot, box), f, text);
    }
  }
  return true;
}

}  // namespace ventor::report
