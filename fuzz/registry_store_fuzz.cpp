// The registry store file of any content: reading never fails, and a value written into it
// reads back exactly, while the values beside it stay as they were.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "temp_dir.h"
#include "util/U_String.h"
#include "util/registry_store.h"

using namespace ventor;
using namespace ventor::util;

namespace {

bool Same(const std::optional<RegValue>& a, const std::optional<RegValue>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  if (a->type != b->type) return false;
  return a->type == REG_DWORD ? a->dword == b->dword : a->data == b->data;
}

RegValue MakeValue(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return RegValue::Dword(in.ConsumeIntegral<uint32_t>());
    case 1: return RegValue::String(in.ConsumeRandomLengthString(64));
    case 2: return RegValue::String(in.ConsumeRandomLengthString(64), REG_EXPAND_SZ);
    default: {
      uint32_t type = in.ConsumeIntegral<uint32_t>();
      if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_DWORD) type = REG_BINARY;
      return RegValue{type, in.ConsumeRandomLengthString(64), 0};
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const test::TempDir scratch;
  FuzzedDataProvider in(data, size);
  const std::string key = in.ConsumeRandomLengthString(48);
  const std::string otherKey = in.ConsumeRandomLengthString(48);
  const std::string name = in.ConsumeRandomLengthString(24);
  const RegValue value = MakeValue(in);
  scratch.Write("HKEY_CURRENT_USER.reg", in.ConsumeRemainingBytesAsString());
  FileRegistryStore store = FileRegistryStore::InFolder(scratch.path());
  const RegistryRoot root = HKEY_CURRENT_USER;

  (void)store.KeyExists(root, key);
  (void)store.KeyExists(HKEY_LOCAL_MACHINE, key);
  // What the two keys hold before the write.
  struct Held {
    std::string key, name;
    std::optional<RegValue> value;
  };
  std::vector<Held> held;
  for (const std::string& k : {key, otherKey})
    for (const std::string& n : store.ValueNames(root, k)) held.push_back({k, n, store.ReadValue(root, k, n)});
  for (const Held& h : held) FUZZ_CHECK(h.value.has_value());

  if (!ValidKeyPath(key)) return 0;
  store.WriteValue(root, key, name, value);
  FUZZ_CHECK(store.KeyExists(root, key));
  FUZZ_CHECK(Same(store.ReadValue(root, key, name), value));
  for (const Held& h : held) {
    // The written value itself (the other key may name the same key in another spelling).
    if (SameTextCp1250(h.name, name) && (h.key == key || Same(store.ReadValue(root, h.key, name), value))) continue;
    FUZZ_CHECK(Same(store.ReadValue(root, h.key, h.name), h.value));
  }
  return 0;
}
