// Drawing prepared pages with QPainter: one renderer for the printer, images and the preview.
//
// The painter's coordinates are the page's: px at 96 dpi from the sheet's top-left corner;
// the caller scales the painter to the device. Texts are drawn as the glyph runs the fill
// shaped (QGlyphRun over a QRawFont of the same font file), so what the preview shows is
// what the PDF holds.
#pragma once

#include <QImage>
#include <QRawFont>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "report/pages/output_limits.h"
#include "report/pages/prepared.h"

class QPainter;
class QPrinter;

namespace ventor::report {

class PageRenderer {
 public:
  explicit PageRenderer(std::shared_ptr<const PictureStore> pictures);
  ~PageRenderer();

  // Draws the page's objects; the painter's transform maps page px to the device.
  void render(QPainter& painter, const PreparedPage& page);

  // The decoded picture (a null image when the bytes are no image we can read); decoded
  // once per renderer.
  const QImage& picture(uint32_t id);

 private:
  const QRawFont& rawFont(FaceId face, float sizePx);
  void drawText(QPainter& p, const PreparedPage& page, const TextItem& t);

  std::shared_ptr<const PictureStore> pictures_;
  std::map<std::pair<FaceId, float>, QRawFont> fonts_;
  std::map<uint32_t, QImage> images_;
};

// The page as an image at the given resolution (white paper).
QImage renderPage(PageRenderer& renderer, const PreparedPage& page, double dpi);
QImage renderPage(const PreparedPage& page, std::shared_ptr<const PictureStore> pictures, double dpi);

struct ImageExportOptions {
  double dpi = 96;
  int jpegQuality = 90;  // 0..100
  uint64_t maxBytes = kDefaultMaxOutputBytes;  // of all the files together (output_limits.h)
};

// Writes every page as an image file, the format from the extension (.png, .jpg/.jpeg).
// The first page goes to path, page n (n >= 2) to "<path without extension>.<n><extension>".
// Returns the files written; throws util::FileError when a file cannot be written and
// OutputLimitError when the files together grow beyond maxBytes; the files written before
// are removed then.
std::vector<std::string> exportImages(const PreparedReport& report, const std::string& path,
                                      const ImageExportOptions& options = {});

struct PrintJob {
  std::string printerName;  // empty: the default printer
  int copies = 1;
  int fromPage = 0, toPage = 0;  // 1-based, inclusive; 0 = from the first / to the last
  std::string outputFile;   // print into a PDF file instead (for tests and "print to file")
  std::string documentName = "Ventor";
};

// Prints the report; false, with the reason in error (Czech), when the printer cannot be
// opened, a page cannot be started, or the printer ends the job in an error state.
bool printReport(const PreparedReport& report, const PrintJob& options, std::string* error = nullptr);

enum class PrintStatus { Printed, Cancelled, Failed };

// Prints pages (0-based, in the order given) on a printer set up by the caller (the print
// dialog: printer, copies, collation, duplex, paper source, output file): every page on paper of
// its own size, turned to landscape where it is wider than high, and drawn as vectors (text
// stays text). progress, when given, hears the pages done after each one; false cancels the
// job. Failed, with the reason (Czech) in error, when the job cannot be started, a page cannot
// be begun or read, or the printer ends in an error state.
PrintStatus printPages(QPrinter& printer, const PreparedReport& report, const std::vector<int>& pages,
                       const std::function<bool(int done)>& progress = {}, std::string* error = nullptr);

}  // namespace ventor::report
