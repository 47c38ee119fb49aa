// The bounds of one output, so that no template and no data can fill the disk or the memory:
// a report of more pages than maxPages (FillOptions), or an output of more bytes than
// maxBytes (the options of each output; the files of an image export count together), fails
// with OutputLimitError and leaves no file. The defaults hold every real report with room to
// spare; the program's settings MaxPages and MaxOutputMB raise them.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace ventor::report {

inline constexpr int kDefaultMaxPages = 250000;
inline constexpr uint64_t kDefaultMaxOutputBytes = uint64_t{4096} << 20;

class OutputLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws OutputLimitError (a Czech text) when a report would have more pages than maxPages.
void checkPageCount(int64_t pages, int maxPages);
// Throws OutputLimitError when an output has grown beyond maxBytes.
void checkOutputSize(uint64_t bytes, uint64_t maxBytes);

}  // namespace ventor::report
