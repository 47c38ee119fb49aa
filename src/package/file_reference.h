// The files that "{Column}path" lines of a data area name: source programs put their logos
// and pictures into packages this way. A package comes from outside, so such a file is read
// only when it is a regular file under an allowed folder:
//
//   - the program folder and the folder of the package;
//   - the folders of the setting FileFolders (by default the user's home folder);
//   - the drives of the Wine prefix (setting WinePrefix), for Windows paths such as
//     "C:\Program\logo.bmp", which are mapped as Wine maps them: the drive through
//     <prefix>/dosdevices/c:, each part of the path found without regard to letter case.
//     A drive that stands for the whole file system (Wine's Z:) opens nothing by itself.
//
// Never anything under /proc, /sys or /dev. The decision is taken on the file as opened (its
// real path, all links followed), so a link cannot lead out of the allowed folders.
#pragma once

#include <string>
#include <vector>

#include "package/load_settings.h"

namespace ventor::package {

struct ReferencedFile {
  enum class Result { Read, NotFound, Outside, NotRegular, Unreadable };
  Result result = Result::NotFound;
  std::string bytes;   // for Read
  std::string reason;  // for Unreadable: the system's reason, Czech
};

// Where the references of one package are looked for and may lead.
struct FileReferenceRoots {
  std::string packageDir;            // relative paths are looked for here first
  std::vector<std::string> allowed;  // real paths of the allowed folders, with a trailing '/'
  std::string winePrefix;            // with a trailing '/', or empty
};
FileReferenceRoots MakeFileReferenceRoots(const std::string& programDir, const std::string& packageDir,
                                          const LoadSettings& settings);

// Reads the file a reference names: path in UTF-8, with '\' or '/' as separators, parentheses
// and quotes already removed. A relative path is looked for in the package folder first and
// then from the current folder, as the source programs' print manager looks for it.
ReferencedFile ReadReferencedFile(const std::string& path, const FileReferenceRoots& roots);

}  // namespace ventor::package
