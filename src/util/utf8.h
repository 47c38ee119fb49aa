// UTF-8: encoding code points, and the one decoder of the program.
#pragma once

#include <string>
#include <string_view>

namespace ventor::util {

// Appends the UTF-8 form of a code point (U+0000 to U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);
// The number of bytes of that form.
constexpr size_t Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }
std::string Utf8Of(std::u32string_view text);

// The code point whose UTF-8 sequence begins at text[i] (i < text.size()); moves i past it.
// Only well-formed sequences are taken (no overlong forms, surrogates or code points beyond
// U+10FFFF). Any other byte stands for itself, as the Latin-1 character of its value, and
// moves i by that one byte: no input is lost, a damaged sequence never swallows the
// characters after it, and nothing is read past the end.
char32_t DecodeUtf8(std::string_view text, size_t& i);

}  // namespace ventor::util
