#include "report/dataset.h"

namespace ventor::report {

namespace {

bool SameAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

int DataSet::fieldIndex(std::string_view name) const {
  const auto& defs = fields();
  for (size_t i = 0; i < defs.size(); ++i)
    if (SameAsciiCase(defs[i].name, name)) return static_cast<int>(i);
  return -1;
}

}  // namespace ventor::report
