#include "package/folders.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "package/globals.h"
#include "platform/volume.h"
#include "resources/E_Message.h"
#include "util/temporaries.h"
#include "util/text_file.h"

namespace ventor::package {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd)) return path;
  return util::IncludeTrailingSlash(cwd) + path;
}

}  // namespace

std::string ResolveProgramDir(const std::string& home) {
  std::string dir = home.empty() ? Env("VENTOR_HOME") : home;
  if (dir.empty()) {
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) dir = DefaultProgramDir(util::ExtractFilePath(std::string(exe, static_cast<size_t>(n))));
  }
  return util::IncludeTrailingSlash(Absolute(dir));
}

std::string DefaultProgramDir(const std::string& exeDir) {
  const std::string own = util::IncludeTrailingSlash(exeDir);
  if (util::DirectoryExists(own + "SOURCEVENTOR")) return own;
  // A program of the build tree works on the repository's shipped home.
  const std::string build = util::IncludeTrailingSlash(VENTOR_BUILD_DIR);
  if (own.compare(0, build.size(), build) == 0 && util::DirectoryExists(VENTOR_SOURCE_HOME "/SOURCEVENTOR"))
    return util::IncludeTrailingSlash(VENTOR_SOURCE_HOME);
  // Installed: the data folder of the prefix the program's folder belongs to (bin/ beside share/).
  std::error_code ec;
  const std::filesystem::path installed =
      std::filesystem::weakly_canonical(std::filesystem::path(own) / VENTOR_INSTALLED_HOME_FROM_BIN, ec);
  if (!ec && util::DirectoryExists(installed.string() + "/SOURCEVENTOR")) return util::IncludeTrailingSlash(installed.string());
  return own;
}

bool IsNetworkFolder(const std::string& dir) {
  struct statfs fs {};
  if (::statfs(dir.c_str(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42ul:  // CIFS
    case 0xFE534D42ul:  // SMB2
    case AFS_SUPER_MAGIC:
    case CODA_SUPER_MAGIC:
    case V9FS_MAGIC:
    case CEPH_SUPER_MAGIC:
    case 0x47504653ul:  // GPFS
    case 0x0BD00BD0ul:  // Lustre
      return true;
    default:
      return false;
  }
}

std::optional<std::string> LocalFallbackDir() {
  std::string cache = Env("XDG_CACHE_HOME");
  if (cache.empty() || cache[0] != '/') {
    const std::string home = Env("HOME");
    if (!home.empty() && home[0] == '/') cache = util::IncludeTrailingSlash(home) + ".cache";
  }
  if (!cache.empty() && (!util::DirectoryExists(cache) || !IsNetworkFolder(cache)))
    return util::IncludeTrailingSlash(cache) + "DUNO/";
  const std::string local = "/var/tmp/DUNO-" + std::to_string(::getuid());
  if (util::OwnPrivateFolder(local)) return local + "/";
  return std::nullopt;
}

std::string UserDataDir() {
  const std::string data = Env("XDG_DATA_HOME");
  if (!data.empty() && data[0] == '/') return util::IncludeTrailingSlash(data) + "ventor/";
  return util::IncludeTrailingSlash(Env("HOME")) + ".local/share/ventor/";
}

std::string UserConfigDir() {
  const std::string config = Env("XDG_CONFIG_HOME");
  if (!config.empty() && config[0] == '/') return util::IncludeTrailingSlash(config) + "ventor/";
  return util::IncludeTrailingSlash(Env("HOME")) + ".config/ventor/";
}

FolderLayout MakeFolderLayout(const std::string& programDir, bool onNetwork, const std::string& volumeId,
                              bool writable) {
  FolderLayout f;
  f.programDir = util::IncludeTrailingSlash(programDir);
  f.resourceDir = f.programDir + "SOURCEVENTOR/";
  f.dataDir = writable ? f.programDir : UserDataDir();
  f.packageDir = f.dataDir + "brex/";
  f.settingsDir = writable ? f.programDir + "reg/" : UserConfigDir() + "reg/";
  std::optional<std::string> local;
  if (onNetwork || !writable) local = LocalFallbackDir();
  const std::string work = local ? *local : f.dataDir;
  f.tempPackageDir = work + "brex_tmp/";
  f.engineDir = work + "tmp/ventor/" + volumeId + "/";
  return f;
}

FolderLayout FolderLayoutFor(const std::string& programDir) {
  return MakeFolderLayout(programDir, IsNetworkFolder(programDir), platform::GetVolumeId('C', false),
                          util::IsWritableFolder(programDir));
}

void LayOutFolders(const std::string& programDir) { LayOutFolders(FolderLayoutFor(programDir)); }

void LayOutFolders(const FolderLayout& f) {
  ProgramState& g = Globals();
  g.programDir = f.programDir;
  g.resourceDir = f.resourceDir;
  g.packageDir = f.packageDir;
  g.settingsDir = f.settingsDir;
  g.dataDir = f.dataDir;
  g.tempPackageDir = f.tempPackageDir;
  g.packageTempDir = f.tempPackageDir;
  g.engineDir = f.engineDir;
  resources::MessageFileName = f.resourceDir + "message.src";
}

std::string CreateWorkFolders() {
  const ProgramState& g = Globals();
  for (const std::string* dir : {&g.tempPackageDir, &g.engineDir})
    if (!util::DirectoryExists(*dir) && !util::ForceDirectories(*dir)) return *dir;
  return {};
}

TempPackageFolderClaim::TempPackageFolderClaim(bool shared) {
  ProgramState& g = Globals();
  const std::string base = g.packageTempDir;
  if (base.empty()) return;
  util::RemoveStaleTemporaries(base);
  if (shared) {
    lockFd_ = ::open((base + ".ventor.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
      folder_ = base;
      return;
    }
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
  }
  const std::string own = util::TemporaryNameIn(base);
  if (util::CreateTemporaryFolder(own) != 0) return;
  folder_ = own + "/";
  own_ = true;
  g.packageTempDir = g.tempPackageDir = folder_;
  g.ownPackageTempDir = true;
}

TempPackageFolderClaim::~TempPackageFolderClaim() {
  if (lockFd_ >= 0) ::close(lockFd_);
  if (!own_) return;
  ProgramState& g = Globals();
  const std::string base = SharedTempPackageDir();
  util::RemoveTemporary(folder_.substr(0, folder_.size() - 1));
  // Also what a process killed while this one ran left (it may still have been ending when
  // this one started).
  util::RemoveStaleTemporaries(base);
  if (g.packageTempDir == folder_) g.packageTempDir = base;
  if (g.tempPackageDir == folder_) g.tempPackageDir = base;
  g.ownPackageTempDir = false;
}

std::string SharedTempPackageDir() {
  const ProgramState& g = Globals();
  if (!g.ownPackageTempDir || g.packageTempDir.size() < 2) return g.packageTempDir;
  return util::ExtractFilePath(g.packageTempDir.substr(0, g.packageTempDir.size() - 1));
}

void EmptyOwnFolder(const std::string& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(entry.path(), ec);
}

bool StaysInside(const std::string& relativePath) {
  if (relativePath.empty()) return true;
  if (relativePath[0] == '/' || relativePath[0] == '\\') return false;
  if (relativePath.size() >= 2 && relativePath[1] == ':') return false;  // a drive, "C:..."
  size_t start = 0;
  while (start <= relativePath.size()) {
    size_t end = relativePath.find_first_of("/\\", start);
    if (end == std::string::npos) end = relativePath.size();
    if (relativePath.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

bool ResolvesInside(const std::string& path, const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path root = fs::canonical(folder, ec);
  if (ec) return false;
  // The deepest part of path that exists, with links followed; the rest as written.
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  fs::path existing = fs::path(p).lexically_normal(), rest;
  while (!existing.empty() && existing != existing.root_path() && !fs::exists(fs::symlink_status(existing, ec))) {
    rest = rest.empty() ? existing.filename() : existing.filename() / rest;
    existing = existing.parent_path();
  }
  fs::path real = fs::canonical(existing.empty() ? fs::path(".") : existing, ec);
  if (ec) return false;
  if (!rest.empty()) real = (real / rest).lexically_normal();
  const std::string r = real.string(), f = root.string();
  return r == f || (r.size() > f.size() && r.compare(0, f.size(), f) == 0 && (f.back() == '/' || r[f.size()] == '/'));
}

std::optional<std::string> OutputFolder(const std::string& programDir, const std::string& outSub) {
  if (!StaysInside(outSub)) return std::nullopt;
  std::string sub = outSub;
  for (char& c : sub)
    if (c == '\\') c = '/';
  std::string dir = util::IncludeTrailingSlash(programDir) + sub;
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace ventor::package
