// The package scan, the link and table lists, and the lines of list files, over any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "package/convert.h"
#include "package/loader.h"
#include "util/U_String.h"
#include "util/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ventor;
  const std::vector<std::string> lines =
      util::SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
  const package::PackageScan scan = package::ScanPackage(util::Views(lines));
  package::ParseLinks(scan.linkList);
  std::vector<std::string> created;
  for (const package::StructureBlock& b : scan.blocks) created.push_back(util::UpperCaseCp1250(b.name));
  package::NoStructureText(package::UnnamedTables(scan.tableList, created));
  for (const std::string& line : lines) package::TemplateFileName(line);
  package::ListEntries(lines, true);
  return 0;
}
