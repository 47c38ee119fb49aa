#include "package/data_area.h"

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
  std::string rest(line);
  if (marker.found) rest.erase(marker.begin, marker.end - marker.begin);
  const size_t p = rest.find('<'), q = rest.find('>');
  if (p == std::string::npos || q == std::string::npos || q < p) return {};
  return rest.substr(p + 1, q - p - 1);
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
