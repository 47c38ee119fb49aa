// The image export of prepared pages for the report module.
//
// Kept apart from dm_fr.cpp because the renderer's print options and the template's print
// options share one name in the engine, so the two headers cannot meet in one file.
#pragma once

#include <string>

#include "report/prepared.h"

namespace ventor::package {

// Every page as an image: the format from the extension (.png, .jpg); page n >= 2 goes to
// "<path without extension>.<n><extension>". Needs a QGuiApplication.
void ExportPageImages(const report::PreparedReport& report, const std::string& path);

}  // namespace ventor::package
