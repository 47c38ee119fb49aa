#include "util/temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>

namespace ventor::util {

namespace {

constexpr std::string_view kPrefix = ".~vt", kSuffix = ".tmp";

uint32_t HostTag() {
  static const uint32_t tag = [] {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    uint32_t h = 2166136261u;  // FNV-1a
    for (const char* p = name; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
    return h;
  }();
  return tag;
}

bool ParseHex(std::string_view text, uint32_t& value) {
  value = 0;
  for (char c : text) {
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else return false;
    value = value << 4 | d;
  }
  return true;
}

// The registered temporaries. The lock is never given back once RemoveLiveTemporaries has
// taken it: the process is about to end.
struct Live {
  std::mutex lock;
  std::set<std::string> paths;
};

Live& LiveTemporaries() {
  static Live* live = new Live;  // never destroyed: a signal may end the process at any time
  return *live;
}

void RemovePath(const std::string& path) {
  std::error_code ec;
  // A folder whose content is still being written can need a second pass.
  for (int attempt = 0; attempt < 3 && std::filesystem::remove_all(path, ec) == static_cast<std::uintmax_t>(-1);
       ++attempt) {
  }
}

// A killed process stays a zombie until its parent (or init) takes note: it has ended too.
bool ProcessRuns(pid_t pid) {
  if (::kill(pid, 0) != 0) return errno != ESRCH;
  char path[32], stat[512] = {};
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  const ssize_t n = ::read(fd, stat, sizeof stat - 1);
  ::close(fd);
  // "pid (name) state ...": the name may hold anything, the state follows its last ')'.
  const char* close = n > 0 ? std::strrchr(stat, ')') : nullptr;
  return !(close && close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X'));
}

}  // namespace

std::string TemporaryNameIn(const std::string& dir) {
  static thread_local std::mt19937 rng{std::random_device{}()};
  char name[kTemporaryNameLength + 1];
  std::snprintf(name, sizeof name, ".~vt%08x%08x%08x.tmp", HostTag(), static_cast<unsigned>(::getpid()),
                static_cast<unsigned>(rng()));
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string TemporaryNameBeside(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return TemporaryNameIn(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
}

bool IsTemporaryName(std::string_view name) {
  uint32_t v;
  return name.size() == kTemporaryNameLength && name.starts_with(kPrefix) && name.ends_with(kSuffix) &&
         ParseHex(name.substr(kPrefix.size(), 24), v);
}

bool IsStaleTemporaryName(std::string_view name) {
  uint32_t host, pid;
  if (!IsTemporaryName(name) || !ParseHex(name.substr(4, 8), host) || !ParseHex(name.substr(12, 8), pid)) return false;
  if (host != HostTag() || pid == static_cast<uint32_t>(::getpid()) || pid == 0 || pid > INT32_MAX) return false;
  return !ProcessRuns(static_cast<pid_t>(pid));
}

int RemoveStaleTemporaries(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(d))
    if (IsStaleTemporaryName(e->d_name)) stale.emplace_back(e->d_name);
  ::closedir(d);
  for (const std::string& name : stale) RemovePath(dir.back() == '/' ? dir + name : dir + "/" + name);
  return static_cast<int>(stale.size());
}

int CreateTemporaryFile(const std::string& path) {
  Live& live = LiveTemporaries();
  std::lock_guard<std::mutex> guard(live.lock);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) live.paths.insert(path);
  return fd;
}

int CreateTemporaryFolder(const std::string& path) {
  Live& live = LiveTemporaries();
  std::lock_guard<std::mutex> guard(live.lock);
  if (::mkdir(path.c_str(), 0700) != 0) return -1;
  live.paths.insert(path);
  return 0;
}

bool CommitTemporary(const std::string& path, const std::string& target) {
  Live& live = LiveTemporaries();
  std::lock_guard<std::mutex> guard(live.lock);
  if (::rename(path.c_str(), target.c_str()) != 0) return false;
  live.paths.erase(path);
  return true;
}

void RemoveTemporary(const std::string& path) {
  Live& live = LiveTemporaries();
  std::lock_guard<std::mutex> guard(live.lock);
  RemovePath(path);
  live.paths.erase(path);
}

void RemoveLiveTemporaries() {
  Live& live = LiveTemporaries();
  live.lock.lock();  // kept: see Live
  for (const std::string& path : live.paths) RemovePath(path);
  live.paths.clear();
}

}  // namespace ventor::util
