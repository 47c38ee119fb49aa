#include "db/casefold.h"

#include <array>
#include <cstdint>
#include <string>

#include "util/U_String.h"
#include "util/cp1250.h"

namespace ventor::db {

namespace {

// Every letter of code page 1250 lies below U+0180; above it nothing is folded.
constexpr char32_t kFoldLimit = 0x180;

// One code point from UTF-8 at s[i], advancing i. A byte that does not begin a valid
// sequence stands for itself, moved out of the way of real characters.
char32_t Decode(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = b0 >= 0xF0 && b0 < 0xF8 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
  if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
    ++i;
    return 0x110000 + b0;
  }
  char32_t cp = b0 & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0x110000 + b0;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += static_cast<size_t>(len);
  return cp;
}

struct FoldTable {
  std::array<char32_t, kFoldLimit> upper{};
  FoldTable() {
    for (char32_t c = 0; c < kFoldLimit; ++c) upper[c] = c;
    // The pairs come from code page 1250's own upper-casing, mapped to their code points.
    for (int b = 0x41; b < 0x100; ++b) {
      const char lower = static_cast<char>(b);
      const char up = util::UpperCp1250(lower);
      if (up == lower) continue;
      const std::string lo8 = util::Cp1250ToUtf8(std::string_view(&lower, 1));
      const std::string up8 = util::Cp1250ToUtf8(std::string_view(&up, 1));
      size_t i = 0, j = 0;
      const char32_t lc = Decode(lo8, i), uc = Decode(up8, j);
      if (lc < kFoldLimit) upper[lc] = uc;
    }
  }
};

const FoldTable& Table() {
  static const FoldTable t;
  return t;
}

inline char32_t Fold(char32_t c, const FoldTable& t) { return c < kFoldLimit ? t.upper[c] : c; }

}  // namespace

int CompareNoCase(std::string_view a, std::string_view b) {
  const FoldTable& t = Table();
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
    char32_t ca, cb;
    if ((x | y) < 0x80) {  // the common case: two ASCII bytes
      ca = t.upper[x];
      cb = t.upper[y];
      ++i;
      ++j;
    } else {
      ca = Fold(Decode(a, i), t);
      cb = Fold(Decode(b, j), t);
    }
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace ventor::db
