// Rich text objects print as plain text in the object's own font.
#pragma once

#include <string>
#include <string_view>

namespace ventor::report::fill {

// The visible characters of an RTF stream, without its control words and destinations;
// paragraphs end in CR LF. At most about a megabyte of text is taken.
std::string rtfToText(std::string_view rtf);

}  // namespace ventor::report::fill
