// The template designer: a visual editor of .fr3 report templates.
//
// The author's design command opens it modally on the template of the selected definition,
// with the author's test tables as data; the standalone ventor-designer opens it on a file
// named on its command line. Everything else of the designer stays behind this call.
#pragma once

#include <string>

class QWidget;

namespace ventor::report {
class DataSetProvider;
}

namespace ventor::designer {

// Opens the template file in the designer as a modal window over parent and returns when it is
// closed; true when the template was saved. data: the datasets the author designs against
// (the test tables), may be null.
bool OpenDesigner(QWidget* parent, const std::string& templatePath, report::DataSetProvider* data);

}  // namespace ventor::designer
