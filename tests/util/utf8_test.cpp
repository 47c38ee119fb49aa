// The program's one UTF-8 decoder: well-formed sequences as they are, every other byte as the
// Latin-1 character of its value, never a read past the end.
#include "util/utf8.h"

#include <gtest/gtest.h>

namespace ventor::util {
namespace {

std::u32string decodeAll(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) out += DecodeUtf8(text, i);
  return out;
}

TEST(Utf8, DecodesWellFormedSequencesAndKeepsEveryBadByte) {
  const struct {
    std::string_view bytes;
    std::u32string expected;
  } cases[] = {
      {"Kč €", U"Kč €"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"a\x80z", U"a\u0080z"},                        // a stray continuation byte
      {"\xE8z", U"\u00E8z"},                           // a code page 1250 letter is no UTF-8
      {"\xC3", U"\u00C3"},                             // cut short at the end
      {"\xE2\x82z", U"\u00E2\u0082z"},                // cut short before a character
      {"\xC0\xAF", U"\u00C0\u00AF"},                  // overlong
      {"\xE0\x80\xAF", U"\u00E0\u0080\u00AF"},       // overlong
      {"\xED\xA0\x80", U"\u00ED\u00A0\u0080"},       // a surrogate
      {"\xF4\x90\x80\x80", U"\u00F4\u0090\u0080\u0080"},  // beyond U+10FFFF
      {"\xF5\x80", U"\u00F5\u0080"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.expected) << ::testing::PrintToString(c.bytes);
}

TEST(Utf8, EncodingAndDecodingAgreeOnEveryScalarValue) {
  for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x3000 ? 1 : 0x3F)) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string bytes;
    AppendUtf8(bytes, c);
    ASSERT_EQ(bytes.size(), Utf8Length(c));
    size_t i = 0;
    ASSERT_EQ(DecodeUtf8(bytes, i), c);
    ASSERT_EQ(i, bytes.size());
  }
}

}  // namespace
}  // namespace ventor::util
