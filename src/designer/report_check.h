// The report check: problems a template has before it is ever printed. Objects outside their
// band or the page, memos that overlap in a data band (their texts would print over each
// other), expressions that do not compile, datasets and fields the test data does not have,
// bands that nothing prints. Each problem names the band or object, so the designer can
// select it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "designer/data_catalog.h"
#include "designer/document.h"

namespace ventor::designer {

struct Problem {
  std::string message;  // Czech
  int page = -1;        // -1: the report as a whole
  int band = -1;
  std::optional<ObjectRef> object;
};

// Checks the template; datasets and fields are looked up in the catalog when it has data,
// else datasets in the template's own list.
std::vector<Problem> checkReport(const report::Template& t, const DataCatalog& data);

// The faults of one expression (or of a memo's text with expressions between the
// delimiters) as the engine compiles it, a delimiter left open, and the fields it names that
// the data lacks; empty when it is sound.
std::vector<std::string> checkExpression(const report::Template& t, const DataCatalog& data, std::string_view text,
                                         bool memoText, std::string_view open = "[", std::string_view close = "]");

}  // namespace ventor::designer
