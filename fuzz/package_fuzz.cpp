// Whole packages of any bytes through the loader, as a conversion runs them: scan, tables,
// links, data area, template, fill and PDF. A load ends with a result (a keyed message or a
// fault's text for what cannot be loaded), never with a crash or an exception.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "package_home.h"

using namespace ventor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* h = new fuzz::PackageHome;  // lives to the end: the tables must not close after the library
  h->home.Write("brex/f.brex", std::string(fuzz::AsText(data, size)));
  const package::LoadOutcome out =
      package::LoadPackageOutcome(h->ctx, package::Globals().packageDir, "f.brex", package::kLoadPdf);
  if (out.result == package::LoadOutcome::Result::Error) FUZZ_CHECK(!out.error.empty());
  const std::string pdf = h->home / "pdf/out.pdf";
  if (out.result == package::LoadOutcome::Result::Ok) FUZZ_CHECK(util::FileExists(pdf));
  std::remove(pdf.c_str());
  return 0;
}
