// Barcodes as vector rectangles on a prepared page, encoded by zint.
//
// The symbol is encoded once and its bars (or modules) become filled rectangles, so every
// output draws them sharp at any resolution. The human-readable text is laid out with the
// object's font through the text layout, at the place zint gives it.
#pragma once

#include <string>
#include <string_view>

#include "report/pages/prepared.h"

namespace ventor::report {

enum class BarcodeType {
  Code128, Code128A, Code128B, Code128C, Code39, Code39Extended, Code93, Codabar, EAN8, EAN13, EAN128,
  UPCA, UPCE, Interleaved2of5, Industrial2of5, Matrix2of5, MSI, PostNet, QR, PDF417, DataMatrix, Aztec
};

// The template's BarType name ("bcCode128", "bcCodeEAN13", "bcCodeQR" ...); false when unknown.
bool barcodeTypeFromName(std::string_view name, BarcodeType& type);
bool isTwoDimensional(BarcodeType type);

struct BarcodeOptions {
  bool checksum = true;     // CalcCheckSum: add the optional check digit where the symbology has one
  bool showText = true;     // ShowText: the human-readable line under 1-D bars
  int rotation = 0;         // 0, 90, 180, 270
  float moduleWidth = 0;    // px of the narrowest bar; 0 stretches the symbol over the box
  HAlign hAlign = HAlign::Left;  // where a symbol narrower than the box sits
  TextFont font;            // for the human-readable text; face 0 = Arial 13 px
  Argb color = kArgbBlack;
  int qrErrorLevel = 1;     // 1 L, 2 M, 3 Q, 4 H
};

// Encodes data and adds the symbol to the page inside box. Returns false, with zint's
// reason in error, when the data cannot be encoded (nothing is added then).
bool addBarcode(PreparedPage& page, const RectF& box, BarcodeType type, std::string_view data,
                const BarcodeOptions& options, std::string* error = nullptr);

}  // namespace ventor::report
