// UTF-8 encoding of code points.
#pragma once

#include <string>
#include <string_view>

namespace ventor::util {

// Appends the UTF-8 form of a code point (U+0000 to U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);
// The number of bytes of that form.
constexpr size_t Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }
std::string Utf8Of(std::u32string_view text);

}  // namespace ventor::util
