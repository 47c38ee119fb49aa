// The preview of the designer: the template as it stands, filled with the test data in the
// print manager's preview window.
#pragma once

#include <string>
#include <vector>

#include "report/data/dataset.h"
#include "report/model/template.h"

class QWidget;

namespace ventor::designer {

// Shows the filled report to the author in the preview window, modally over parent, and
// returns when it is closed; picture file links are looked up in pictureFolder. warnings gets
// the fill's warnings. No data: every band prints as with empty tables.
void showPreview(QWidget* parent, const report::Template& t, report::DataSetProvider* data,
                 const std::string& pictureFolder, std::vector<std::string>& warnings);

}  // namespace ventor::designer
