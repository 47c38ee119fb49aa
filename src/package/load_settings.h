// What a package load reads besides the package: settings of the section "Program", each of
// which a variable of the environment overrides for one run.
//
//   PackageLocale  the locale whose formats the source programs write the numbers, dates and
//                  times of the data area in: cs_CZ unless a source writes others
//                  ($VENTOR_PACKAGE_LOCALE). The display of reports keeps the user's locale.
//   FileFolders    the folders, separated by ";", from which "{Column}path" lines of the data
//                  area may load files, besides the program folder and the package's folder;
//                  by default the user's home folder ($VENTOR_FILE_FOLDERS)
//   WinePrefix     the Wine prefix whose drives Windows paths such as "C:\Program\logo.bmp"
//                  name; by default $WINEPREFIX, else ~/.wine when it exists
//   MaxTables      the most tables one package may define, 256 by default
//                  ($VENTOR_MAX_TABLES). Each table is a file and an open database (some
//                  120 KB of memory and a file descriptor) while the data area is stored;
//                  the report sees ten of them.
//   MaxPages       the most pages one report may have, 250,000 by default
//                  ($VENTOR_MAX_PAGES); a report that would have more is not written.
//   MaxOutputMB    the most megabytes one output may take (a PDF, a text, CSV or HTML file,
//                  the images of a report together), 4096 by default ($VENTOR_MAX_OUTPUT_MB).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/pages/output_limits.h"

namespace ventor::package {

inline constexpr int kDefaultMaxTables = 256;

struct LoadSettings {
  std::string packageLocale = "cs_CZ";
  std::vector<std::string> fileFolders;  // absolute, with a trailing '/'
  std::string winePrefix;                // absolute with a trailing '/', or empty
  int maxTables = kDefaultMaxTables;
  int maxPages = report::kDefaultMaxPages;
  int maxOutputMB = static_cast<int>(report::kDefaultMaxOutputBytes >> 20);
  uint64_t maxOutputBytes() const { return uint64_t(maxOutputMB) << 20; }
};

// The settings as the settings store and the environment give them. A value that cannot be
// used (a limit that is no positive number) keeps the default and adds a Czech text to
// problems.
LoadSettings ReadLoadSettings(std::vector<std::string>& problems);
// Makes them the settings of this process's loads: Globals().loadSettings and
// util::PackageFormats(). False, with a Czech text in error, for a package locale whose
// formats are unknown; nothing changes then.
bool ApplyLoadSettings(const LoadSettings& settings, std::string& error);

}  // namespace ventor::package
