#include "report/pages/output_limits.h"

#include <string>

namespace ventor::report {

void checkPageCount(int64_t pages, int maxPages) {
  if (pages <= maxPages) return;
  throw OutputLimitError("Sestava by měla víc než " + std::to_string(maxPages) +
                         " stránek, víc jich jeden výstup mít nesmí (nastavení MaxPages); nic se neuložilo.");
}

void checkOutputSize(uint64_t bytes, uint64_t maxBytes) {
  if (bytes <= maxBytes) return;
  throw OutputLimitError("Výstup by byl větší než " + std::to_string(maxBytes >> 20) +
                         " MB, víc jeden výstup mít nesmí (nastavení MaxOutputMB); nic se neuložilo.");
}

}  // namespace ventor::report
