// UTF-8 encoding of code points.
#pragma once

#include <string>
#include <string_view>

namespace ventor::util {

// Appends the UTF-8 form of a code point (U+0000 to U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);
std::string Utf8Of(std::u32string_view text);

}  // namespace ventor::util
