// Test packages written as UTF-8 text with LF line ends, and the bytes a source program
// writes for them: CR LF, code page 1250, and the embedded template (an .fr3 file's lines)
// in UTF-8 between "[FR3]" and "[END_FR3]".
#pragma once

#include <string>

#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/text_file.h"

namespace ventor::test {

namespace detail {

template <class Convert>
std::string RecodePackage(const std::string& text, Convert convert, const char* lineEnd) {
  std::string out;
  bool inTemplate = false;
  for (const std::string& line : util::SplitLines(text)) {
    const std::string upper = util::UpperCaseAscii(line);
    if (upper == "[END_FR3]") inTemplate = false;
    out += (inTemplate ? line : convert(line)) + lineEnd;
    if (upper == "[FR3]") inTemplate = true;
  }
  return out;
}

}  // namespace detail

// The package's bytes for its UTF-8 text.
inline std::string PackageBytes(const std::string& utf8) {
  return detail::RecodePackage(utf8, [](const std::string& l) { return util::Utf8ToCp1250(l); }, "\r\n");
}

// The UTF-8 text with LF line ends of a package's bytes (the inverse of PackageBytes).
inline std::string PackageText(const std::string& bytes) {
  return detail::RecodePackage(bytes, [](const std::string& l) { return util::Cp1250ToUtf8(l); }, "\n");
}

}  // namespace ventor::test
