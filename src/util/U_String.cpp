#include "util/U_String.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "util/cp1250.h"
#include "util/text_file.h"

namespace ventor::util {

namespace {

// Upper- and lower-case pairs of code page 1250 outside ASCII.
constexpr std::array<std::pair<uint8_t, uint8_t>, 10> kCp1250Pairs = {{
    {0x9A, 0x8A},  // š Š
    {0x9C, 0x8C},  // ś Ś
    {0x9D, 0x8D},  // ť Ť
    {0x9E, 0x8E},  // ž Ž
    {0x9F, 0x8F},  // ź Ź
    {0xB3, 0xA3},  // ł Ł
    {0xB9, 0xA5},  // ą Ą
    {0xBA, 0xAA},  // ş Ş
    {0xBE, 0xBC},  // ľ Ľ
    {0xBF, 0xAF},  // ż Ż
}};

struct CaseTables {
  std::array<uint8_t, 256> upper{};
  std::array<uint8_t, 256> lower{};
  CaseTables() {
    for (int i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<uint8_t>(i);
    for (int c = 'a'; c <= 'z'; ++c) {
      upper[c] = static_cast<uint8_t>(c - 32);
      lower[c - 32] = static_cast<uint8_t>(c);
    }
    for (auto [lo, up] : kCp1250Pairs) {
      upper[lo] = up;
      lower[up] = lo;
    }
    // 0xE0..0xFE are the lower-case forms of 0xC0..0xDE, except the division sign 0xF7
    // whose counterpart 0xD7 is the multiplication sign.
    for (int c = 0xE0; c <= 0xFE; ++c) {
      if (c == 0xF7) continue;
      upper[c] = static_cast<uint8_t>(c - 0x20);
      lower[c - 0x20] = static_cast<uint8_t>(c);
    }
  }
};

const CaseTables& Tables() {
  static const CaseTables t;
  return t;
}

bool IsEntry(const std::string& line, std::string* key) {
  if (line.empty() || line[0] == ';') return false;
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  if (key) *key = line.substr(0, eq);
  return true;
}

// One pass from left to right. After each replacement the next occurrence is the first one
// of the whole text so far; it begins before the end of the inserted text exactly when it
// overlaps the window around the replacement (an earlier one would have been found before),
// and the loop then stops. Otherwise it lies in the untouched rest, found by a forward search,
// so every byte is looked at a bounded number of times.
void ReplaceLoop(std::string& text, const std::string& oldText, const std::string& newText,
                 bool ignoreAsciiCase) {
  if (oldText == newText || oldText.empty()) return;
  if (oldText.size() == 1 && newText.size() == 1 && !ignoreAsciiCase) {
    std::replace(text.begin(), text.end(), oldText[0], newText[0]);
    return;
  }
  const std::string key = ignoreAsciiCase ? UpperCaseAscii(oldText) : oldText;
  const std::string keyedText = ignoreAsciiCase ? UpperCaseAscii(text) : std::string();
  const std::string_view source = text;
  const std::string_view keyed = ignoreAsciiCase ? std::string_view(keyedText) : source;
  size_t found = keyed.find(key);
  if (found == std::string_view::npos) return;

  std::string out;
  out.reserve(text.size());
  size_t done = 0;  // source[done..] is still to be copied
  std::string window;
  for (;;) {
    out.append(source.substr(done, found - done));
    const size_t insertedAt = out.size();
    out += newText;
    done = found + oldText.size();
    // Occurrences that begin before the end of the inserted text: they reach into it.
    const size_t from = insertedAt >= key.size() - 1 ? insertedAt - (key.size() - 1) : 0;
    window.assign(out, from);
    window.append(source.substr(done, key.size() - 1));
    if (ignoreAsciiCase) window = UpperCaseAscii(window);
    const size_t hit = window.find(key);
    if (hit != std::string::npos && from + hit < out.size()) break;
    found = keyed.find(key, done);
    if (found == std::string_view::npos) break;
  }
  out.append(source.substr(done));
  text = std::move(out);
}

}  // namespace

std::string ExtractBetween(std::string& text, char open, char close, uint8_t deleteMode,
                           uint8_t copyMode) {
  const size_t len = text.size();
  size_t p = text.find(open);
  p = (p == std::string::npos) ? 0 : p + 1;
  size_t q;
  if (open == close) {
    if (p == 0) return {};
    size_t n = text.find(close, p);  // p is 1-based, so this searches after position p
    q = (n == std::string::npos) ? len + 1 : n + 1;
  } else {
    size_t n = text.find(close);
    q = (n == std::string::npos) ? 0 : n + 1;
  }
  if (p == 0 || q == 0) return {};

  // Delete range [da, db], 1-based and inclusive.
  long da = static_cast<long>(p), db = static_cast<long>(q);
  switch (deleteMode) {
    case 1: da = static_cast<long>(p) + 1; break;
    case 10: db = static_cast<long>(q) - 1; break;
    case 11: da = static_cast<long>(p) + 1; db = static_cast<long>(q) - 1; break;
    default: break;
  }
  if (db < da) return {};

  std::string found;
  if (copyMode == 255) {
    found = text;
  } else {
    long ca = static_cast<long>(p), cb = static_cast<long>(q);
    if (copyMode == 0) {
      ca = static_cast<long>(p) + 1;
      cb = static_cast<long>(q) - 1;
    } else if (copyMode == 10) {
      ca = static_cast<long>(p) + 1;
    }
    cb = std::min<long>(cb, static_cast<long>(len));
    if (cb >= ca) found = text.substr(static_cast<size_t>(ca - 1), static_cast<size_t>(cb - ca + 1));
  }
  if (deleteMode == 0 && copyMode == 2) {
    if (!found.empty()) found.erase(0, 1);
    if (!found.empty()) found.pop_back();
  }
  if (deleteMode != 255) {
    long end = std::min<long>(db, static_cast<long>(len));
    if (end >= da) text.erase(static_cast<size_t>(da - 1), static_cast<size_t>(end - da + 1));
  }
  return found;
}

std::string CutToken(std::string& text, const std::string& separator) {
  size_t s = separator.empty() ? std::string::npos : text.find(separator);
  if (s == std::string::npos) {
    std::string token;
    token.swap(text);
    return token;
  }
  std::string token = text.substr(0, s);
  text.erase(0, s + separator.size());
  return token;
}

void ReplaceAll(std::string& text, const std::string& oldText, const std::string& newText) {
  ReplaceLoop(text, oldText, newText, false);
}

void ReplaceAllText(std::string& text, const std::string& oldText, const std::string& newText) {
  ReplaceLoop(text, oldText, newText, true);
}

std::string PadLeft(const std::string& text, uint8_t width, char c) {
  if (text.size() >= width) return text;
  return std::string(width - text.size(), c) + text;
}

int32_t TextToInt(const std::string& text) {
  const std::string t = RemoveSpaces(text);
  if (t.empty()) return 0;
  size_t i = 0;
  bool hex = false;
  bool negative = false;
  if (t[0] == '$' || t[0] == 'x' || t[0] == 'X') {
    hex = true;
    i = 1;
  } else if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    hex = true;
    i = 2;
  } else if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    i = 1;
  }
  if (i >= t.size()) return 0;
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return 0;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    if (v > 0xFFFFFFFFull) return 0;
  }
  if (hex) return static_cast<int32_t>(static_cast<uint32_t>(v));  // 32 hexadecimal bits, as written
  if (negative) {
    if (v > 2147483648ull) return 0;
    return static_cast<int32_t>(-static_cast<int64_t>(v));
  }
  if (v > 2147483647ull) return 0;
  return static_cast<int32_t>(v);
}

bool TextToBool(const std::string& text) {
  if (text.empty()) return false;
  char c = text[0];
  return c == '-' || c == '1' || c == 'T' || c == 't';
}

std::string RemoveSpaces(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\xA0') out += c;
  return out;
}

void TrimAtNull(std::string& text) {
  size_t p = text.find('\0');
  if (p != std::string::npos) text.resize(p);
}

std::string FileNameNoExt(const std::string& path) {
  size_t sep = path.find_last_of("\\/:");
  std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string DigitCode(int mult, const std::string& text) {
  const std::string t = text.empty() ? std::string("anonym") : text;
  // Only the first 20 digits of the code are ever used: the body stops once it reaches them.
  std::string body;
  for (size_t i = 0; i < t.size() && body.size() < 13; ++i) {
    int64_t n = static_cast<int64_t>(mult) * static_cast<uint8_t>(t[i]) * static_cast<int64_t>(i + 1);
    std::string s = std::to_string(n);
    body += std::to_string(s.size());
    body += s;
  }
  const std::string code = PadLeft(std::to_string(static_cast<int64_t>(mult) * 5), 5, '0') +
                           PadLeft(std::to_string(t.size()), 2, '0') + body;
  std::string r = code.substr(0, 20);
  for (size_t i = code.size(); i >= 1 && r.size() < 20; --i) {
    int64_t n = static_cast<int64_t>(mult) * static_cast<uint8_t>(code[i - 1]) * static_cast<int64_t>(i);
    r = (r + std::to_string(n)).substr(0, 20);
  }
  return r;
}

std::string ReadKeyValue(const std::string& key, const std::string& fileName) {
  if (key.empty()) return {};
  for (const auto& line : ReadLinesIfExists(fileName)) {
    std::string k;
    if (IsEntry(line, &k) && SameTextCp1250(k, key)) return line.substr(k.size() + 1);
  }
  return {};
}

bool WriteKeyValues(const std::vector<std::string>& keys, const std::vector<std::string>& values,
                    const std::string& fileName) {
  if (keys.empty()) return false;
  // A line break inside an entry would split it, and its second half could pass for an entry
  // of another key: such a pair cannot be stored, and nothing is written.
  for (size_t k = 0; k < keys.size(); ++k) {
    const std::string& value = k < values.size() ? values[k] : std::string();
    if (keys[k].find_first_of("\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
      throw FileError("Nastavení \"" + Cp1250ToUtf8(keys[k]) + "\" nelze uložit do souboru " + fileName +
                      ": obsahuje konec řádku.");
  }
  std::vector<std::string> lines = ReadLinesIfExists(fileName);
  for (size_t k = 0; k < keys.size(); ++k) {
    const std::string& value = k < values.size() ? values[k] : std::string();
    const std::string entry = keys[k] + "=" + value;
    bool matched = false;
    for (auto& line : lines) {
      std::string lk;
      if (IsEntry(line, &lk) && SameTextCp1250(lk, keys[k])) {
        line = entry;
        matched = true;
      }
    }
    if (!matched) lines.push_back(keys[k].empty() ? std::string() : entry);
  }
  WriteLinesAtomic(fileName, lines);
  return true;
}

char UpperCp1250(char c) { return static_cast<char>(Tables().upper[static_cast<uint8_t>(c)]); }

std::string UpperCaseCp1250(const std::string& text) {
  std::string out(text);
  const auto& up = Tables().upper;
  for (char& c : out) c = static_cast<char>(up[static_cast<uint8_t>(c)]);
  return out;
}

std::string LowerCaseCp1250(const std::string& text) {
  std::string out(text);
  const auto& lo = Tables().lower;
  for (char& c : out) c = static_cast<char>(lo[static_cast<uint8_t>(c)]);
  return out;
}

std::string UpperCaseAscii(const std::string& text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

bool SameTextCp1250(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  const auto& up = Tables().upper;
  for (size_t i = 0; i < a.size(); ++i)
    if (up[static_cast<uint8_t>(a[i])] != up[static_cast<uint8_t>(b[i])]) return false;
  return true;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string Excerpt(std::string_view text) {
  if (text.size() <= kExcerptLength) return std::string(text);
  return std::string(text.substr(0, kExcerptLength)) + '\x85';
}

}  // namespace ventor::util
