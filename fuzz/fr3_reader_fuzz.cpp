// Templates come from report packages: any bytes must read, or fail with TemplateError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "report/fr3.h"
#include "report/template_bands.h"
#include "report/template_expr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ventor::report;
  try {
    const Template t = ReadTemplate(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const ReportPage& p : t.pages) DeriveBandStructure(p);
    CompileTemplate(t);
    // What was read is written and read again.
    ReadTemplate(WriteTemplate(t));
  } catch (const TemplateError&) {
  }
  return 0;
}
