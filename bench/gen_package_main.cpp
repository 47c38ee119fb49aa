// ventor-gen-package: writes a generated invoice package (see package_gen.h).
//
//   ventor-gen-package [--invoices N] [--items M] [--seed S] [--template FILE.fr3] OUT.brex
#include <cstdio>
#include <cstdlib>
#include <string>

#include "package_gen.h"
#include "util/text_file.h"

int main(int argc, char** argv) {
  ventor::bench::PackageSpec spec;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--invoices") spec.invoices = std::atoi(value().c_str());
    else if (a == "--items") spec.itemsPerInvoice = std::atoi(value().c_str());
    else if (a == "--seed") spec.seed = static_cast<uint32_t>(std::strtoul(value().c_str(), nullptr, 10));
    else if (a == "--template") spec.templateText = ventor::util::ReadFileBytes(value());
    else if (!a.empty() && a[0] != '-' && out.empty()) out = a;
    else {
      std::fprintf(stderr, "usage: %s [--invoices N] [--items M] [--seed S] [--template FILE.fr3] OUT.brex\n", argv[0]);
      return 2;
    }
  }
  if (out.empty() || spec.invoices < 0 || spec.itemsPerInvoice < 0) {
    std::fprintf(stderr, "usage: %s [--invoices N] [--items M] [--seed S] [--template FILE.fr3] OUT.brex\n", argv[0]);
    return 2;
  }
  try {
    ventor::util::WriteFileAtomic(out, ventor::bench::GeneratePackage(spec));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
