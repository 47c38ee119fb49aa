// What a template can refer to: the datasets and fields of the author's test data, the
// report's variables, the system variables and the built-in functions. The data tree and the
// expression editor list them; the report check looks fields and datasets up in them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/data/dataset.h"
#include "report/model/template.h"

namespace ventor::designer {

struct FieldInfo {
  std::string name;
  report::FieldKind kind = report::FieldKind::String;
};

struct DataSetInfo {
  std::string name;  // as expressions write it
  bool available = false;  // found in the data (else only named by the template)
  std::vector<FieldInfo> fields;
};

struct DataCatalog {
  // The datasets the template names (its list, its bands and pages) and those the data holds
  // beside them (`more`), each looked up in the data; null data finds none.
  static DataCatalog build(const report::Template& t, report::DataSetProvider* data,
                           const std::vector<std::string>& more = {});

  std::vector<DataSetInfo> datasets;
  bool hasData = false;  // there was data to look the datasets up in

  // A dataset by name, ASCII case ignored; null when none.
  const DataSetInfo* find(std::string_view name) const;
};

// A name an expression can use, how it is used and what it gives (Czech).
struct Entry {
  std::string name;
  std::string usage;  // a call with its parameters named: "Copy(<text>, 1, 10)"
  std::string description;
};

const std::vector<Entry>& systemVariables();
// The built-in functions and the aggregates, each with its parameters.
const std::vector<Entry>& functions();

// The Czech name of a field kind ("text", "celé číslo" ...).
std::string fieldKindName(report::FieldKind kind);

}  // namespace ventor::designer
