// .fr3 templates of any bytes: the reader gives a template or a TemplateError; a template
// that reads has its band structure derived and its expressions compiled, and what the
// writer makes of it is read again without error and writes the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "report/expr/template_expressions.h"
#include "report/fr3/fr3.h"
#include "report/model/template_bands.h"

using namespace ventor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<report::Diagnostic> diagnostics;
  report::Template tmpl;
  try {
    tmpl = report::readTemplate(fuzz::AsText(data, size), &diagnostics);
  } catch (const report::TemplateError& e) {
    FUZZ_CHECK(e.what()[0] != '\0');
    return 0;
  }
  for (const report::ReportPage& page : tmpl.pages) (void)report::deriveBandStructure(page);
  (void)report::compileTemplate(tmpl);
  const std::string written = report::writeTemplate(tmpl);
  report::Template again;
  try {
    again = report::readTemplate(written);
  } catch (const report::TemplateError& e) {
    std::fprintf(stderr, "the written template does not read: %s\n", e.what());
    std::abort();
  }
  FUZZ_CHECK(report::writeTemplate(again) == written);
  return 0;
}
