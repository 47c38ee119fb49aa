// What the fuzz targets share: a scratch folder for the files a target writes, a check that
// stops the run with a message, and a presenter that swallows message boxes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "resources/presenter.h"
#include "util/text_file.h"

namespace ventor::fuzz {

// A broken invariant is a finding like a crash: libFuzzer keeps the input that caused it.
#define FUZZ_CHECK(cond)                                                           \
  do {                                                                             \
    if (!(cond)) {                                                                 \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                \
    }                                                                              \
  } while (0)

// A private folder under $TMPDIR (or /tmp), removed when the process ends normally.
class ScratchDir {
 public:
  ScratchDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/ventor-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl + "/";
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // Ends with '/'.
  const std::string& path() const { return path_; }
  // Writes a file of the scratch folder directly (the bytes under test, not the program's writer).
  std::string put(const std::string& name, std::string_view bytes) const {
    const std::string file = path_ + name;
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    std::fclose(f);
    return file;
  }

 private:
  std::string path_;
};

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
