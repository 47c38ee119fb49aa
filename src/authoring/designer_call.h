// The template designer as the author's design command calls it: the template file opened in
// a modal window over the main window, returning when the window is closed.
//
// The designer is built in src/designer/; a program built without it links the read-only
// stand-in of designer_standin.cpp in its place.
#pragma once

#if __has_include("designer/designer.h")
#include "designer/designer.h"
#else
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
#endif
