// The binary page codec and the cache file that holds prepared pages beyond the memory budget.
//
// The codec is compact (varints, floats as they are) and decodes defensively: a damaged
// record gives an error, never a read out of bounds. Face and picture ids are those of the
// running process, so an encoded page is only for the process that encoded it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "report/pages/prepared.h"

namespace ventor::report {

class PageCodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void encodePage(const PreparedPage& page, std::string& out);
// Throws PageCodecError on a damaged record.
PreparedPage decodePage(std::string_view bytes);

// An unnamed temporary file, removed when closed (also after a crash).
class PageCacheFile {
 public:
  PageCacheFile();
  ~PageCacheFile();
  PageCacheFile(const PageCacheFile&) = delete;
  PageCacheFile& operator=(const PageCacheFile&) = delete;

  // Appends a record and returns its offset.
  uint64_t append(std::string_view bytes);
  std::string read(uint64_t offset, uint32_t length) const;

 private:
  int fd_ = -1;
  uint64_t end_ = 0;
};

}  // namespace ventor::report
