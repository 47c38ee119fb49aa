#include "package/pdf_password.h"

#include <QList>
#include <QString>

#include "util/cp1250.h"

namespace ventor::package {

namespace {

// RFC 3454 table C.1.2: blanks other than the ASCII one.
bool NonAsciiSpace(char32_t c) {
  return c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Table B.1: characters commonly mapped to nothing.
bool MappedToNothing(char32_t c) {
  return c == 0x00AD || c == 0x034F || c == 0x1806 || (c >= 0x180B && c <= 0x180D) || (c >= 0x200B && c <= 0x200D) ||
         c == 0x2060 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

// The prohibited characters of SASLprep: controls, private use, non-characters, surrogates,
// characters inappropriate for plain text or canonical representation, changes of direction
// and tagging characters (tables C.2 to C.9).
bool Prohibited(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x06DD || c == 0x070F || c == 0x180E ||
         (c >= 0x200C && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2063) ||
         (c >= 0x206A && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFD) ||
         (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000 ||
         (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE || (c >= 0xD800 && c <= 0xDFFF) ||
         (c >= 0x2FF0 && c <= 0x2FFB) || c == 0x0340 || c == 0x0341 || c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
}

}  // namespace

std::string PreparePdfPassword(const std::string& utf8) {
  if (!util::IsValidUtf8(utf8)) throw PdfPasswordError("Heslo PDF není platný text v kódování UTF-8.");
  QString mapped;
  for (const char32_t c : QString::fromStdString(utf8).toUcs4()) {
    if (MappedToNothing(c)) continue;
    const char32_t m = NonAsciiSpace(c) ? U' ' : c;
    mapped += QString::fromUcs4(&m, 1);
  }
  const QString prepared = mapped.normalized(QString::NormalizationForm_KC);
  for (const char32_t c : prepared.toUcs4())
    if (Prohibited(c))
      throw PdfPasswordError("Heslo PDF obsahuje řídicí nebo jiné znaky, které šifrování AES-256 nedovoluje.");
  std::string out = prepared.toStdString();
  if (out.size() > kMaxPdfPasswordBytes)
    throw PdfPasswordError("Heslo PDF má " + std::to_string(out.size()) +
                           " bajtů; šifrování AES-256 dovoluje nejvýše 127 bajtů v kódování UTF-8 (písmeno s "
                           "diakritikou zabírá dva). Zkraťte je.");
  return out;
}

}  // namespace ventor::package
