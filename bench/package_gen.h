// A generator of invoice packages for benchmarks: deterministic, Czech texts and formats.
//
// A package holds a header table HLAVICKA (one row per invoice) and its detail POLOZKY
// (items), linked on IDH = ID, with a template, structure blocks and a data area written as
// a Czech accounting program writes them: code page 1250, CR LF, "1500,00", "15.03.2024".
#pragma once

#include <cstdint>
#include <string>

namespace ventor::bench {

struct PackageSpec {
  int invoices = 5000;
  int itemsPerInvoice = 20;
  uint32_t seed = 1;
  // The template embedded between [FR3] and [END_FR3] (UTF-8 XML); empty: a minimal one.
  std::string templateText;
};

// The whole package, code page 1250 bytes with CR LF line ends.
std::string GeneratePackage(const PackageSpec& spec);

}  // namespace ventor::bench
