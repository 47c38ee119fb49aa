// The preview of the designer: the template filled with the test data.
//
// The preview window of the print manager is the place to show it; until the designer is
// wired to it, the report goes into a PDF in a temporary folder that the desktop's viewer
// opens. showPreview is the one place that decides which.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "report/data/dataset.h"
#include "report/model/template.h"

class QWidget;

namespace ventor::designer {

// Fills the template over the data (none: empty datasets) into a PDF file; picture file
// links are looked up in pictureFolder; progress gets the pages so far and may stop the
// fill. Returns the fill's warnings; throws what the PDF writer throws when the file cannot
// be written.
std::vector<std::string> previewPdf(const report::Template& t, report::DataSetProvider* data,
                                    const std::string& pictureFolder, const std::string& pdfPath,
                                    const std::function<bool(int)>& progress = {});

// Shows the filled report to the author, with a progress window while it fills. False with
// a Czech reason when it could not be made.
bool showPreview(QWidget* parent, const report::Template& t, report::DataSetProvider* data,
                 const std::string& pictureFolder, std::vector<std::string>& warnings, std::string& error);

}  // namespace ventor::designer
