// The message catalogue of any content: a section is found or not, and a message with its
// arguments is put together without fault.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "temp_dir.h"
#include "resources/E_Message.h"

using namespace ventor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const test::TempDir scratch;
  static fuzz::QuietMessages quiet;
  FuzzedDataProvider in(data, size);
  const std::string key = in.ConsumeRandomLengthString(24);
  std::vector<std::string> args(in.ConsumeIntegralInRange(0, 11));
  for (std::string& a : args) a = in.ConsumeRandomLengthString(32);
  const unsigned flags = in.ConsumeIntegral<uint8_t>();
  const std::string content = in.ConsumeRemainingBytesAsString();
  resources::MessageFileName = scratch.Write("message.src", content);

  const resources::MessageSection m = resources::ReadMessageSection(key, resources::MessageFileName, true);
  // Lines are joined with one LF each, so a section is never longer than the file.
  FUZZ_CHECK(m.text.size() + m.caption.size() <= content.size());
  (void)resources::ShowMessageKey(key, args, flags);
  return 0;
}
