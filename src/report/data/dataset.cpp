#include "report/data/dataset.h"

#include "util/U_String.h"

namespace ventor::report {

int DataSet::fieldIndex(std::string_view name) const {
  const auto& defs = fields();
  for (size_t i = 0; i < defs.size(); ++i)
    if (util::SameTextAscii(defs[i].name, name)) return static_cast<int>(i);
  return -1;
}

}  // namespace ventor::report
