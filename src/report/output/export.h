// Text exports of prepared pages: plain text, CSV and HTML.
//
// Plain text and CSV are written in the Windows code page of Czech offices (1250) with CR LF
// line ends, as the programs that open them there expect; HTML is UTF-8. A file is written
// page by page, as the PDF is, into a temporary file beside its name and renamed into place
// when complete: a report of any length costs the memory of a page, and a failure leaves the
// earlier file of that name as it was. Only a finished report is exported.
#pragma once

#include <cstdint>
#include <string>

#include "report/pages/output_limits.h"
#include "report/pages/prepared.h"

namespace ventor::report {

struct TextExportOptions {
  float columnWidth = 7;  // px of one character cell
  uint64_t maxBytes = kDefaultMaxOutputBytes;  // a larger file fails (output_limits.h)
};

// Plain text: every text line placed on a character grid by its position, lines of one
// height on one row; no frames, no empty lines.
std::string exportTextString(const PreparedReport& report, const TextExportOptions& options = {});  // UTF-8
void exportText(const PreparedReport& report, const std::string& path, const TextExportOptions& options = {});

struct CsvExportOptions {
  char separator = ';';
  uint64_t maxBytes = kDefaultMaxOutputBytes;
};

// CSV: the texts of one band line form one row, ordered by their position from the left.
std::string exportCsvString(const PreparedReport& report, const CsvExportOptions& options = {});  // UTF-8
void exportCsv(const PreparedReport& report, const std::string& path, const CsvExportOptions& options = {});

struct HtmlExportOptions {
  uint64_t maxBytes = kDefaultMaxOutputBytes;
};

// HTML: fixed-width pages, objects absolutely positioned; fills (backgrounds,
// barcodes), lines and shapes as inline SVG, the report's name as its title,
// pictures embedded; no page background.
std::string exportHtmlString(const PreparedReport& report);
void exportHtml(const PreparedReport& report, const std::string& path, const HtmlExportOptions& options = {});

}  // namespace ventor::report
