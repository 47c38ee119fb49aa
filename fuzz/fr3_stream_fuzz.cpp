// The binary property streams of .fr3 files (PropData attributes) of any bytes, as bytes and
// as the hexadecimal text the attributes hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "report/fr3/property_stream.h"

using namespace ventor;
using namespace ventor::report::fr3;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::AsText(data, size);
  (void)parsePropertyStream(bytes);
  if (auto decoded = hexDecode(bytes)) {
    FUZZ_CHECK(decoded->size() * 2 == bytes.size());
    FUZZ_CHECK(hexDecode(hexEncode(*decoded)) == decoded);
    (void)parsePropertyStream(*decoded);
  }
  return 0;
}
