#include "package/file_reference.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "db/casefold.h"
#include "util/text_file.h"

namespace ventor::package {

namespace {

// The real path of an existing folder with a trailing '/'; empty when it does not exist.
std::string RealFolder(const std::string& dir) {
  char buf[PATH_MAX];
  if (!::realpath(dir.c_str(), buf)) return {};
  return util::IncludeTrailingSlash(buf);
}

bool Below(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

// The drive letter of a Windows path ("C:\..." or "c:/..."), or 0.
char DriveOf(const std::string& path) {
  if (path.size() < 3 || path[1] != ':' || (path[2] != '\\' && path[2] != '/')) return 0;
  const char c = path[0];
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c >= 'a' && c <= 'z' ? c : 0;
}

// The entry of dir that equals name without regard to letter case, as Wine finds it; name
// itself when it is there as written or nothing matches.
std::string FindNoCase(const std::string& dir, const std::string& name) {
  struct stat st {};
  if (::lstat((dir + name).c_str(), &st) == 0) return name;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return name;
  std::string found = name;
  while (const dirent* e = ::readdir(d)) {
    if (db::SameNoCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

// A Windows path on a drive of the Wine prefix: <prefix>/dosdevices/<drive>:/..., each part
// found without regard to case. Empty without a prefix.
std::string WinePath(const std::string& path, char drive, const std::string& winePrefix) {
  if (winePrefix.empty()) return {};
  std::string dir = winePrefix + "dosdevices/" + drive + ":/";
  size_t start = 3;
  while (start < path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (!part.empty()) dir += FindNoCase(dir, part) + (end < path.size() ? "/" : "");
    start = end + 1;
  }
  return dir;
}

}  // namespace

FileReferenceRoots MakeFileReferenceRoots(const std::string& programDir, const std::string& packageDir,
                                          const LoadSettings& settings) {
  FileReferenceRoots roots;
  roots.packageDir = packageDir;
  roots.winePrefix = settings.winePrefix;
  std::vector<std::string>& folders = roots.allowed;
  auto add = [&](const std::string& dir) {
    const std::string real = dir.empty() ? std::string() : RealFolder(dir);
    if (!real.empty()) folders.push_back(real);
  };
  add(programDir);
  add(packageDir);
  for (const std::string& dir : settings.fileFolders) add(dir);
  if (!settings.winePrefix.empty()) {
    for (char drive = 'a'; drive <= 'z'; ++drive) {
      const std::string real = RealFolder(settings.winePrefix + "dosdevices/" + drive + ":");
      if (!real.empty() && real != "/") folders.push_back(real);
    }
  }
  return roots;
}

ReferencedFile ReadReferencedFile(const std::string& path, const FileReferenceRoots& roots) {
  ReferencedFile file;
  std::vector<std::string> candidates;
  if (const char drive = DriveOf(path)) {
    candidates.push_back(WinePath(path, drive, roots.winePrefix));
  } else if (path.rfind("\\\\", 0) != 0) {  // a network path of Windows names nothing here
    std::string p = path;
    for (char& c : p)
      if (c == '\\') c = '/';
    if (!p.empty() && p[0] != '/') candidates.push_back(util::IncludeTrailingSlash(roots.packageDir) + p);
    candidates.push_back(p);
  }
  for (const std::string& candidate : candidates) {
    if (candidate.empty()) continue;
    // Without blocking: a pipe of that name must not wait for a writer.
    const int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) continue;
      file.result = ReferencedFile::Result::Unreadable;
      file.reason = util::SystemErrorText(errno);
      return file;
    }
    // The file as opened decides: its real path, whatever links led to it.
    char real[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(self.c_str(), real, sizeof real - 1);
    const std::string realPath = n > 0 ? std::string(real, static_cast<size_t>(n)) : std::string();
    bool allowed = false;
    for (const std::string& folder : roots.allowed) allowed = allowed || Below(realPath, folder);
    for (const char* never : {"/proc/", "/sys/", "/dev/"})
      if (realPath.rfind(never, 0) == 0) allowed = false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular || !allowed) {
      ::close(fd);
      file.result = regular ? ReferencedFile::Result::Outside : ReferencedFile::Result::NotRegular;
      return file;
    }
    try {
      file.bytes = util::ReadOpenFile(fd, candidate);
      file.result = ReferencedFile::Result::Read;
    } catch (const util::FileError& e) {
      file.result = ReferencedFile::Result::Unreadable;
      file.reason = e.what();
    }
    return file;
  }
  return file;
}

}  // namespace ventor::package
