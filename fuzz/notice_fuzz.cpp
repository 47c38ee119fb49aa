// Job notices on any bytes: the first four are the command code, the rest the record as it
// comes over the socket. A record is taken or refused, never read beyond its 292 bytes, and a
// taken one encodes back to a record that parses to the same notice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/job_notice.h"

using namespace ventor::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t command = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
  const std::string record(reinterpret_cast<const char*>(data) + 4, size - 4);
  const std::optional<JobNotice> n = ParseNoticeRecord(command, record);
  if (!n) return 0;
  const std::optional<std::string> again = EncodeNoticeRecord(*n);
  if (!again) std::abort();
  const std::optional<JobNotice> back = ParseNoticeRecord(command, *again);
  if (!back || back->fileName != n->fileName || back->folder != n->folder || back->note != n->note ||
      back->outputSubfolder != n->outputSubfolder || back->flagA != n->flagA || back->flagB != n->flagB ||
      back->minimise != n->minimise)
    std::abort();
  return 0;
}
