// Code page 1250 at the borders: files hold its bytes, the user interface and the report
// engine hold UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace ventor::util {

// Every byte has a meaning in code page 1250 but five; those become U+FFFD.
std::string Cp1250ToUtf8(std::string_view cp1250);
// Characters that code page 1250 lacks become '?'; invalid UTF-8 sequences too.
std::string Utf8ToCp1250(std::string_view utf8);
// True when every byte is below 0x80, so the text is the same in both encodings.
bool IsAscii(std::string_view text);

}  // namespace ventor::util
