// Picture files that templates and data name (FileLink, a field holding a path).
#pragma once

#include <functional>
#include <string>

namespace ventor::report::fill {

// The bytes of the picture file a link names, looked up in the host's picture folder; empty
// (with a Czech warning) when the file is missing, unreadable or too large. A link never leads
// out of the folder: a Windows path names a file of the computer that wrote the package, so
// its file name is looked up in the folder, and a link that climbs out is not followed.
// Without a folder no file is read.
std::string readPictureFile(const std::string& folder, const std::string& link,
                            const std::function<void(const std::string&)>& warn);

}  // namespace ventor::report::fill
