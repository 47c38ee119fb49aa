#include "package/data_area.h"

#include <algorithm>

namespace ventor::package {

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool ContainsNoCase(std::string_view text, std::string_view word) {
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < word.size() && UpperAscii(text[i + k]) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

}  // namespace

DataAreaMarker MarkerOf(std::string_view line) {
  DataAreaMarker m;
  const size_t p = line.find('[');
  if (p == std::string_view::npos) return m;
  const size_t q = line.find(']');
  if (q == std::string_view::npos || q < p) return m;
  m.found = true;
  m.begin = p;
  m.end = q + 1;
  const std::string_view marker = line.substr(p, q + 1 - p);
  m.dataArea = ContainsNoCase(marker, "[DATAAREA]");
  m.table = ContainsNoCase(marker, "[TABLE]");
  return m;
}

std::string TableNameOf(std::string_view line, const DataAreaMarker& marker) {
  // The line without its marker, as two pieces, so that the usual "[TABLE]<name>" is not copied.
  const std::string_view before = marker.found ? line.substr(0, marker.begin) : line;
  const std::string_view after = marker.found ? line.substr(marker.end) : std::string_view();
  auto find = [&](char c) {
    const size_t p = before.find(c);
    if (p != std::string_view::npos) return p;
    const size_t q = after.find(c);
    return q == std::string_view::npos ? q : before.size() + q;
  };
  const size_t p = find('<'), q = find('>');
  if (p == std::string_view::npos || q == std::string_view::npos || q < p) return {};
  // The name between them, which may span the removed marker.
  std::string name;
  if (p + 1 < before.size()) name.append(before.substr(p + 1, std::min(q, before.size()) - p - 1));
  if (q > before.size()) {
    const size_t from = std::max(p + 1, before.size()) - before.size();
    name.append(after.substr(from, q - before.size() - from));
  }
  return name;
}

bool ColumnLine::cut(char open, char close) {
  const size_t p = rest_.find(open), q = rest_.find(close);
  if (p == std::string_view::npos || q == std::string_view::npos || q < p) return false;
  if (p == 0) {  // the usual "<name>value": no copy
    name_ = rest_.substr(1, q - 1);
    rest_.remove_prefix(q + 1);
    return true;
  }
  nameBuf_.assign(rest_.substr(p + 1, q - p - 1));
  name_ = nameBuf_;
  std::string joined;
  joined.reserve(rest_.size() - (q + 1 - p));
  joined.append(rest_.substr(0, p)).append(rest_.substr(q + 1));
  restBuf_.swap(joined);
  rest_ = restBuf_;
  return true;
}

ColumnLine::Kind ColumnLine::parse(std::string_view line) {
  name_ = {};
  rest_ = line;
  if (cut('<', '>') && !name_.empty()) return Value;
  // An empty "<>" is gone from the line before the braces are looked for.
  if (cut('{', '}') && !name_.empty()) return File;
  return None;
}

}  // namespace ventor::package
