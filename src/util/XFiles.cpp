#include "util/XFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <utility>

#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/text_file.h"
#include "util/version_info.h"

namespace ventor::util {

namespace {

constexpr std::pair<const char*, const char*> kRecord[] = {
    {"FileVersion", version_info::kFileVersion},
    {"ProductVersion", version_info::kProductVersion},
    {"ProductName", version_info::kProductName},
    {"CompanyName", version_info::kCompanyName},
    {"FileDescription", version_info::kFileDescription},
    {"LegalCopyright", version_info::kLegalCopyright},
};

}  // namespace

std::string TXFileVersion::GetVersionString(const std::string& name) const {
  for (const auto& [key, value] : kRecord)
    if (SameTextCp1250(name, key)) return Utf8ToCp1250(value);
  return {};
}

std::string TXFileVersion::GetTranslation() const { return "040504E2"; }

int32_t GetFileSizeBytes(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a pipe must not block
  if (fd < 0) return 0;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!ok) return 0;
  return st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
}

void ForceDeleteFile(const std::string& fileName) {
  if (!FileExists(fileName)) return;
  struct stat st {};
  // A symbolic link goes alone; its target's permissions are not ours to change.
  if (::lstat(fileName.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
    ::chmod(fileName.c_str(), (st.st_mode & 07777) | S_IWUSR);
  ::unlink(fileName.c_str());
}

std::string GetComputerNameText() {
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return {};
  std::string name(buf);
  name = name.substr(0, name.find('.'));
  name = Utf8ToCp1250(name);
  if (name.size() > 15) name.resize(15);
  return name;
}

}  // namespace ventor::util
