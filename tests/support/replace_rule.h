// The replacement rule of ReplaceAll step by step, searching the whole text again after
// every replacement: slow, but plainly the rule. The one-pass implementation is checked
// against it by the unit tests and the text fuzz target.
#pragma once

#include <string>

#include "util/U_String.h"

namespace ventor::test {

inline std::string ReplaceByRule(std::string text, const std::string& from, const std::string& to,
                                 bool ignoreAsciiCase) {
  using util::UpperCaseAscii;
  if (from == to || from.empty()) return text;
  auto find = [&] {
    const size_t p = (ignoreAsciiCase ? UpperCaseAscii(text) : text).find(ignoreAsciiCase ? UpperCaseAscii(from) : from);
    return p == std::string::npos ? size_t{0} : p + 1;  // 1-based, 0 when absent
  };
  size_t limit = 0;
  for (;;) {
    const size_t f = find();
    // An occurrence that begins inside or before the text inserted last time ends the loop.
    if (limit > 0 && f < limit) return text;
    limit = f + to.size();
    if (f > 0) {
      if (from.size() == 1 && to.size() == 1 && !ignoreAsciiCase) {
        for (char& c : text)
          if (c == from[0]) c = to[0];
      } else {
        text.replace(f - 1, from.size(), to);
      }
    }
    if (find() == 0) return text;
  }
}

}  // namespace ventor::test
