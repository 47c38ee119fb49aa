// PDF output of prepared pages.
//
// Our own writer: prepared pages already hold shaped glyphs, so a page becomes a content
// stream of text operators over CID fonts (Identity-H, glyph ids kept by the subsetter, so a
// page can be written before the fonts are known) plus paths and image XObjects. Page
// streams are built and compressed on worker threads and written in order as they come, so
// the writer can take pages while the fill is still producing them. Texts that wait for the
// total page count go into a second, small content stream of their page, written at the end.
// Fonts are embedded as subsets with ToUnicode maps, so text can be searched and copied.
//
// With passwords the finished file is encrypted by qpdf (AES-256); in every case the file
// appears under its name only when complete.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "report/pages/output_limits.h"
#include "report/pages/prepared.h"

namespace ventor::report {

// The defaults are the program's fixed PDF export settings: Author "FastReport", Subject
// "FastReport PDF export", no outline, print/modify/copy/annotate allowed. Of the settings
// applied before every PDF: Background false and PrintOptimized true need nothing here (pages
// carry no background picture; pictures are always embedded at their full resolution);
// EmbeddedFonts false is not followed, because the fonts are our substitutes for Windows fonts
// and a reader without them would show other widths or lose Czech letters, so subsets are
// always embedded; Compressed false is not followed by default either (see compress).
struct PdfOptions {
  // Document information.
  std::string title;
  std::string author = "FastReport";
  std::string subject = "FastReport PDF export";
  std::string creator = "FastReport";
  // Compressed streams: a quarter of the size for a few hundred milliseconds on thousands
  // of pages; the uncompressed form is there for the settings that ask for it.
  bool compress = true;
  int compressionLevel = 1;  // deflate 1..12: 1 is about 16 % larger than 3 at about two thirds of its time
  bool outline = false;      // bookmarks from the pages' outline entries
  // Page stream workers; 0 = one fewer than the cores, at least one. The file is the same for
  // any number.
  int threads = 0;
  // The document's creation time (seconds since 1970, shown in local time) and its /ID (32
  // upper-case hexadecimal digits): now and a random id unless set, as tests and archives that compare
  // files byte by byte set them.
  std::optional<int64_t> creationTime;
  std::string documentId;
  // A larger file fails with OutputLimitError (output_limits.h) and is not written.
  uint64_t maxBytes = kDefaultMaxOutputBytes;

  // Protection: with either password set the file is encrypted (AES-256, R6). Without an
  // owner password the user password serves as both.
  std::string userPassword;
  std::string ownerPassword;
  bool allowPrint = true;
  bool allowModify = true;
  bool allowCopy = true;
  bool allowAnnotate = true;
  bool encrypted() const { return !userPassword.empty() || !ownerPassword.empty(); }
};

// Writes pages as they arrive into a temporary file beside the target; finish() completes
// it and only then renames it to the target. abort(), an error, or destruction before
// finish() removes the temporary file and leaves the target as it was. Errors (a file that
// cannot be written) throw util::FileError or std::runtime_error.
class PdfWriter : public PageSink {
 public:
  PdfWriter(std::string path, PdfOptions options);
  ~PdfWriter() override;

  void begin(const ReportInfo& info) override;
  void addPage(std::shared_ptr<const PreparedPage> page) override;
  void finish(int totalPages) override;
  void abort() override;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes a whole prepared report.
void exportPdf(const PreparedReport& report, const std::string& path, const PdfOptions& options);

// Encrypts an existing PDF file into another (AES-256) with the options' passwords and
// permissions; written atomically.
void protectPdf(const std::string& input, const std::string& output, const PdfOptions& options);

}  // namespace ventor::report
