// What the fuzz targets share: a check that stops the run with a message, and a presenter
// that swallows message boxes. Files a target writes go to a test::TempDir (temp_dir.h).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "resources/presenter.h"

namespace ventor::fuzz {

// A broken invariant is a finding like a crash: libFuzzer keeps the input that caused it.
#define FUZZ_CHECK(cond)                                                           \
  do {                                                                             \
    if (!(cond)) {                                                                 \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                \
    }                                                                              \
  } while (0)

class QuietMessages : public resources::MessagePresenter {
 public:
  QuietMessages() { resources::SetMessagePresenter(this); }
  ~QuietMessages() override { resources::SetMessagePresenter(nullptr); }
  int ShowBox(const std::string&, const std::string&, unsigned) override { return resources::IDOK; }
};

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace ventor::fuzz
