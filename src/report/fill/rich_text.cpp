#include "report/fill/rich_text.h"

#include <cctype>
#include <vector>

#include "util/cp1250.h"
#include "util/utf8.h"

namespace ventor::report::fill {

std::string rtfToText(std::string_view rtf) {
  std::string out;
  std::vector<bool> skip{false};  // per group: inside a destination that is not text
  size_t i = 0;
  auto skipping = [&] { return skip.back(); };
  while (i < rtf.size() && out.size() < (1u << 20)) {
    const char c = rtf[i];
    if (c == '{') {
      if (skip.size() < 256) skip.push_back(skipping());
      ++i;
      if (i + 1 < rtf.size() && rtf[i] == '\\' && rtf[i + 1] == '*') skip.back() = true;
      continue;
    }
    if (c == '}') {
      if (skip.size() > 1) skip.pop_back();
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      if (!skipping()) out += c;
      ++i;
      continue;
    }
    ++i;
    if (i >= rtf.size()) break;
    const char n = rtf[i];
    if (n == '\\' || n == '{' || n == '}') {
      if (!skipping()) out += n;
      ++i;
      continue;
    }
    if (n == '\'') {  // \'hh: a character of the document's code page
      int v = 0;
      size_t k = i + 1;
      for (; k < rtf.size() && k < i + 3 && std::isxdigit(static_cast<unsigned char>(rtf[k])); ++k)
        v = v * 16 + (std::isdigit(static_cast<unsigned char>(rtf[k])) ? rtf[k] - '0' : (rtf[k] | 0x20) - 'a' + 10);
      i = k;
      if (!skipping()) out += util::Cp1250ToUtf8(std::string(1, static_cast<char>(v)));
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(n))) {
      ++i;
      continue;
    }
    size_t k = i;
    while (k < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[k]))) ++k;
    const std::string_view word = rtf.substr(i, k - i);
    bool negative = false;
    if (k < rtf.size() && rtf[k] == '-') {
      negative = true;
      ++k;
    }
    long param = 0;
    bool hasParam = false;
    while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k]))) {
      if (param < 1000000) param = param * 10 + (rtf[k] - '0');
      hasParam = true;
      ++k;
    }
    if (k < rtf.size() && rtf[k] == ' ') ++k;
    i = k;
    if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" || word == "pict" ||
        word == "header" || word == "footer") {
      skip.back() = true;
    } else if (skipping()) {
    } else if (word == "par" || word == "line") {
      out += "\r\n";
    } else if (word == "tab") {
      out += '\t';
    } else if (word == "u" && hasParam) {
      const long cp = negative ? 65536 - param : param;
      if (cp > 0 && cp < 0xD800) util::AppendUtf8(out, static_cast<char32_t>(cp));
      // The fallback character that follows \uN.
      if (i < rtf.size() && rtf[i] != '\\' && rtf[i] != '{' && rtf[i] != '}') ++i;
      else if (i + 1 < rtf.size() && rtf[i] == '\\' && rtf[i + 1] == '\'') i = std::min(rtf.size(), i + 4);
    }
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace ventor::report::fill
