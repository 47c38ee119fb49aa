#include "util/cp1250.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace ventor::util {

namespace {

// One converter per direction and thread: iconv descriptors keep state and are not shared.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv: no conversion from ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts in, putting `replacement` for every input byte that cannot be converted.
  std::string Run(std::string_view in, std::string_view replacement, size_t skipOnError) {
    std::string out;
    out.resize(in.size() * 3 + 8);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    while (srcLeft > 0) {
      char* dst = out.data() + used;
      size_t dstLeft = out.size() - used;
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      used = out.size() - dstLeft;
      if (r != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ or EINVAL: replace the offending byte(s) and go on.
      size_t skip = skipOnError == 0 ? SequenceLength(src, srcLeft) : std::min(srcLeft, skipOnError);
      src += skip;
      srcLeft -= skip;
      if (out.size() - used < replacement.size()) out.resize(out.size() * 2 + replacement.size());
      out.replace(used, replacement.size(), replacement);
      used += replacement.size();
    }
    out.resize(used);
    return out;
  }

 private:
  // The length of the UTF-8 sequence at s: a whole well-formed sequence (a character that the
  // target lacks) is skipped at once, a broken one byte by byte.
  static size_t SequenceLength(const char* s, size_t left) {
    auto c = static_cast<unsigned char>(s[0]);
    size_t n = 1;
    if (c >= 0xF0 && c <= 0xF4) n = 4;
    else if (c >= 0xE0 && c <= 0xEF) n = 3;
    else if (c >= 0xC2 && c <= 0xDF) n = 2;
    if (n > left) return 1;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return 1;
    return n;
  }
  iconv_t cd_;
};

}  // namespace

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

namespace {

// The UTF-8 form of every byte, taken once from iconv's table of the code page: the data
// area of a large package converts hundreds of thousands of values.
struct Cp1250Table {
  struct Entry {
    char bytes[4];
    uint8_t length;
  };
  std::array<Entry, 256> entries{};
  Cp1250Table() {
    Converter conv("UTF-8", "CP1250");
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      const std::string u = conv.Run(std::string_view(&c, 1), "\xEF\xBF\xBD", 1);
      Entry& e = entries[static_cast<size_t>(b)];
      e.length = static_cast<uint8_t>(std::min<size_t>(u.size(), sizeof e.bytes));
      std::copy_n(u.data(), e.length, e.bytes);
    }
  }
};

}  // namespace

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
    else return false;
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += len;
  }
  return true;
}

std::optional<std::string> CodePageToUtf8(std::string_view text, const std::string& codePage) {
  try {
    Converter conv("UTF-8", codePage.c_str());
    return conv.Run(text, "\xEF\xBF\xBD", 1);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

std::string Cp1250ToUtf8(std::string_view cp1250) {
  size_t ascii = 0;
  while (ascii < cp1250.size() && static_cast<unsigned char>(cp1250[ascii]) < 0x80) ++ascii;
  if (ascii == cp1250.size()) return std::string(cp1250);
  static const Cp1250Table table;
  std::string out;
  out.reserve(cp1250.size() * 2);
  out.append(cp1250.substr(0, ascii));
  for (char c : cp1250.substr(ascii)) {
    const auto& e = table.entries[static_cast<unsigned char>(c)];
    out.append(e.bytes, e.length);
  }
  return out;
}

std::string Utf8ToCp1250(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  thread_local Converter conv("CP1250", "UTF-8");
  return conv.Run(utf8, "?", 0);
}

}  // namespace ventor::util
