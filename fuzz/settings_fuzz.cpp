// Settings files of any content: reading a key, then rewriting entries, must keep every
// line that is not rewritten and give back what was written.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "temp_dir.h"
#include "util/U_String.h"
#include "util/text_file.h"

using namespace ventor;
using namespace ventor::util;

namespace {

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// A key that reads back as itself from the entry line it is written as.
bool Readable(const std::string& key) { return !key.empty() && key[0] != ';' && key.find('=') == std::string::npos; }

bool IsEntry(const std::string& line) { return !line.empty() && line[0] != ';' && line.find('=') != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const test::TempDir scratch;
  FuzzedDataProvider in(data, size);
  std::vector<std::string> keys, values;
  const int pairs = in.ConsumeIntegralInRange(0, 4);
  for (int k = 0; k < pairs; ++k) {
    keys.push_back(in.ConsumeRandomLengthString(24));
    values.push_back(in.ConsumeRandomLengthString(48));
  }
  const std::string lookup = in.ConsumeRandomLengthString(24);
  const std::string content = in.ConsumeRemainingBytesAsString();
  const std::string file = scratch.Write("settings.txt", content);

  const std::string found = ReadKeyValue(lookup, file);
  FUZZ_CHECK(found.size() <= content.size());

  const std::vector<std::string> before = SplitLines(content);
  bool breaks = false;
  for (int k = 0; k < pairs; ++k) breaks = breaks || HasLineBreak(keys[k]) || HasLineBreak(values[k]);
  try {
    FUZZ_CHECK(WriteKeyValues(keys, values, file) == !keys.empty());
    FUZZ_CHECK(!breaks);
  } catch (const FileError&) {
    // Refused as a whole: the file is as it was.
    FUZZ_CHECK(breaks && ReadFileBytes(file) == content);
    return 0;
  }
  const std::vector<std::string> after = ReadLines(file);
  if (keys.empty()) return 0;

  // Every line that is no entry of a written key stays, in its order.
  auto written = [&](const std::string& line) {
    if (!IsEntry(line)) return false;
    const std::string key = line.substr(0, line.find('='));
    for (const auto& k : keys)
      if (SameTextCp1250(k, key)) return true;
    return false;
  };
  size_t a = 0;
  for (const std::string& line : before) {
    if (written(line)) continue;
    while (a < after.size() && after[a] != line) ++a;
    FUZZ_CHECK(a < after.size());
    ++a;
  }
  // A written entry reads back as the last value given under that key.
  for (size_t k = 0; k < keys.size(); ++k) {
    bool last = true;
    for (size_t j = k + 1; j < keys.size(); ++j)
      if (SameTextCp1250(keys[j], keys[k])) last = false;
    if (last && Readable(keys[k])) FUZZ_CHECK(ReadKeyValue(keys[k], file) == values[k]);
  }
  return 0;
}
