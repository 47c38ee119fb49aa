// The fill: a template and data in, prepared pages out.
//
// fillReport walks the template's report pages and their bands over the datasets (the
// banded algorithm of the template format: titles, page headers and footers, data bands
// with their headers, footers, groups and details, child bands, columns, subreports),
// evaluates the objects' expressions for the current rows, lays out and stretches the
// bands, breaks pages, and hands every finished page to the sink at once, so an output can
// write page 1 while the fill lays out page 2. It is headless and deterministic: the same
// template, data and options give the same pages.
//
// Templates' scripts run (report/script): the main block before the report, the handlers of
// the pages', bands' and objects' events at their moments. What a script cannot run prints
// as the template stores it, and the result says so among its warnings.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/data/dataset.h"
#include "report/expr/format.h"
#include "report/model/template.h"
#include "report/pages/output_limits.h"
#include "report/pages/prepared.h"

namespace ventor::report {

// Counts a template states beyond what a report can use are clamped, with a warning: page and
// band columns to kMaxColumns, a data band's RowCount (records printed without a dataset) to
// kMaxRowCount. Real templates use a handful of columns and some dozens of rows.
inline constexpr int kMaxColumns = 100;
inline constexpr int64_t kMaxRowCount = 100000;

struct FillOptions {
  // Report variables set by the host, overriding or adding to the template's: name and
  // value, the value an expression as in the template (a text carries its quotes).
  std::vector<std::pair<std::string, std::string>> variables;
  // The run's date and time ([Date], [Time]), milliseconds since 1899-12-30 00:00 local
  // time; unset = now.
  std::optional<int64_t> runDateTime;
  // The host's policies, so that nothing of the fill depends on process-wide state: the
  // number and date formats of the run (Czech unless the host gives the user's), and the
  // folder picture file links are looked up in (the package's folder; links never lead out
  // of it, and without a folder no picture file is read).
  Locale locale = Locale::fromSettings(util::CzechFormats());
  std::string pictureFolder;
  // Fill twice so that [TotalPages] is known in the second pass, also when the template
  // does not ask for it (EngineOptions.DoublePass).
  bool doublePass = false;
  // A report of more pages fails with OutputLimitError (output_limits.h).
  int maxPages = kDefaultMaxPages;
  // The report's name where the template gives none (ReportOptions.Name): the title of the
  // outputs (the PDF's, the HTML page's). The host's name for it, such as the package's.
  std::string documentName;
  // Called after each page with the number of pages so far (a report filled twice counts
  // from 1 in each pass); returning false stops the fill: the result is marked cancelled
  // and the sink aborted.
  std::function<bool(int pages)> progress;
  // The steps the template's script may take in the whole report (0: the default,
  // script::Script::kDefaultStepBudget); a script that needs more stops there.
  int64_t scriptSteps = 0;
};

struct FillResult {
  int totalPages = 0;
  bool cancelled = false;
  // What the user should know about the output: unsupported objects, a script that ran only
  // in part or failed, missing datasets, bands cut off. Czech, each text once.
  std::vector<std::string> warnings;
};

// Fills the report into `sink`: sink.begin(), then every page in order as it is finished,
// then sink.finish(total pages); a fill that is cancelled, or that a fault of the sink or
// of the data source stops, ends with sink.abort() instead, so nothing half made is ever
// committed. Never throws for faults of the template or the data (they become warnings);
// throws OutputLimitError for a report of more than options.maxPages pages, and what the sink
// or the data source throw.
FillResult fillReport(const Template& tmpl, DataSetProvider& data, const FillOptions& options, PageSink& sink);

}  // namespace ventor::report
