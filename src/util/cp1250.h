// Code page 1250 at the borders: files hold its bytes, the user interface and the report
// engine hold UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ventor::util {

// Every byte has a meaning in code page 1250 but five; those become U+FFFD.
std::string Cp1250ToUtf8(std::string_view cp1250);
// Characters that code page 1250 lacks become '?'; invalid UTF-8 sequences too.
std::string Utf8ToCp1250(std::string_view utf8);
// True when every byte is below 0x80, so the text is the same in both encodings.
bool IsAscii(std::string_view text);
// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values beyond
// U+10FFFF).
bool IsValidUtf8(std::string_view text);
// Text in another code page (an iconv name such as "CP1251") as UTF-8; bytes that the code
// page does not map become U+FFFD. Nullopt when the code page is unknown.
std::optional<std::string> CodePageToUtf8(std::string_view text, const std::string& codePage);

}  // namespace ventor::util
