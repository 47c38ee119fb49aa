// Text exports of prepared pages: plain text, CSV and HTML.
//
// Plain text and CSV are written in the Windows code page of Czech offices (1250) with CR LF
// line ends, as the programs that open them there expect; HTML is UTF-8. Files are written
// whole to a temporary file and renamed into place.
#pragma once

#include <string>

#include "report/pages/prepared.h"

namespace ventor::report {

struct TextExportOptions {
  float columnWidth = 7;  // px of one character cell
};

// Plain text: every text line placed on a character grid by its position, lines of one
// height on one row; no frames, no empty lines.
std::string exportTextString(const PreparedReport& report, const TextExportOptions& options = {});  // UTF-8
void exportText(const PreparedReport& report, const std::string& path, const TextExportOptions& options = {});

struct CsvExportOptions {
  char separator = ';';
};

// CSV: the texts of one band line form one row, ordered by their position from the left.
std::string exportCsvString(const PreparedReport& report, const CsvExportOptions& options = {});  // UTF-8
void exportCsv(const PreparedReport& report, const std::string& path, const CsvExportOptions& options = {});

// HTML: fixed-width pages, objects absolutely positioned; lines and shapes as inline SVG,
// pictures embedded; no page background.
std::string exportHtmlString(const PreparedReport& report);
void exportHtml(const PreparedReport& report, const std::string& path);

}  // namespace ventor::report
