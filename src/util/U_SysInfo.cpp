#include "util/U_SysInfo.h"

#include <grp.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <vector>

#include "util/text_file.h"

namespace ventor::util {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A file of the system as text; empty when it cannot be read. /proc files report size 0, so
// they are read without the regular-file checks of ReadFileBytes.
std::string ReadSystemFile(const char* path) {
  std::string text;
  if (FILE* f = std::fopen(path, "re")) {
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (1u << 22)) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

// os-release values may be quoted with ' or " and use \ escapes inside double quotes.
std::string Unquote(std::string_view v) {
  v = Trim(v);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    const char q = v.front();
    v = v.substr(1, v.size() - 2);
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
      if (q == '"' && v[i] == '\\' && i + 1 < v.size()) ++i;
      out += v[i];
    }
    return out;
  }
  return std::string(v);
}

std::optional<uint64_t> ParseUnsigned(std::string_view s) {
  s = Trim(s);
  uint64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr == s.data()) return std::nullopt;
  return v;
}

// Undoes the octal escapes (\040 for a blank) of /proc/self/mountinfo.
std::string UnescapeMountField(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      const std::string_view oct = s.substr(i + 1, 3);
      if (oct.find_first_not_of("01234567") == std::string_view::npos) {
        out += static_cast<char>((oct[0] - '0') * 64 + (oct[1] - '0') * 8 + (oct[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

bool UnderMountPoint(const std::string& folder, const std::string& mountPoint) {
  if (mountPoint == "/") return true;
  return folder.compare(0, mountPoint.size(), mountPoint) == 0 &&
         (folder.size() == mountPoint.size() || folder[mountPoint.size()] == '/');
}

}  // namespace

std::string SystemNameFromOsRelease(std::string_view text) {
  std::string pretty, name, version;
  for (std::string_view line : SplitLineViews(text)) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || line.empty() || line[0] == '#') continue;
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string value = Unquote(line.substr(eq + 1));
    if (key == "PRETTY_NAME") pretty = value;
    else if (key == "NAME") name = value;
    else if (key == "VERSION") version = value;
  }
  if (!pretty.empty()) return pretty;
  if (!name.empty()) return version.empty() ? name : name + " " + version;
  return "?";
}

std::string GetWindowsName() {
  std::string text = ReadSystemFile("/etc/os-release");
  if (text.empty()) text = ReadSystemFile("/usr/lib/os-release");
  return SystemNameFromOsRelease(text);
}

std::string GetKernelText() {
  struct utsname u {};
  if (::uname(&u) != 0) return "?";
  return std::string(u.sysname) + " " + u.release + " (" + u.machine + ")";
}

std::string ProcessorModelFromCpuInfo(std::string_view text) {
  for (std::string_view line : SplitLineViews(text)) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, colon));
    // x86 writes "model name"; ARM and others "Model" or "Processor" or "cpu model".
    if (key == "model name" || key == "Model" || key == "cpu model" || key == "Processor") {
      const std::string_view value = Trim(line.substr(colon + 1));
      if (!value.empty()) return std::string(value);
    }
  }
  return {};
}

std::string GetProcessorText() {
  std::string model = ProcessorModelFromCpuInfo(ReadSystemFile("/proc/cpuinfo"));
  if (model.empty()) return "?";
  const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  if (count > 1) model += " \u00D7 " + std::to_string(count);
  return model;
}

bool MemoryStatusFromMemInfo(std::string_view text, MemoryStatus& status) {
  std::optional<uint64_t> total, avail, swapTotal, swapFree;
  for (std::string_view line : SplitLineViews(text)) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, colon);
    std::string_view value = Trim(line.substr(colon + 1));
    if (value.size() > 3 && value.substr(value.size() - 3) == " kB") value.remove_suffix(3);
    const std::optional<uint64_t> kb = ParseUnsigned(value);
    if (!kb || *kb > UINT64_MAX / 1024) continue;
    const uint64_t bytes = *kb * 1024;
    if (key == "MemTotal") total = bytes;
    else if (key == "MemAvailable") avail = bytes;
    else if (key == "SwapTotal") swapTotal = bytes;
    else if (key == "SwapFree") swapFree = bytes;
  }
  if (!total || !avail || *total == 0) return false;
  status.totalPhys = *total;
  status.availPhys = *avail < *total ? *avail : *total;
  status.memoryLoad = static_cast<uint32_t>((status.totalPhys - status.availPhys) * 100 / status.totalPhys);
  status.totalPageFile = swapTotal.value_or(0);
  status.availPageFile = swapFree.value_or(0);
  return true;
}

bool GetMemoryStatus(MemoryStatus& status) { return MemoryStatusFromMemInfo(ReadSystemFile("/proc/meminfo"), status); }

uint32_t GetMemoryLoad() {
  MemoryStatus s;
  return GetMemoryStatus(s) ? s.memoryLoad : 0;
}

std::optional<uint64_t> FreePhysicalMemory() {
  MemoryStatus s;
  if (!GetMemoryStatus(s)) return std::nullopt;
  return s.availPhys;
}

bool IsAdministratorGroup(std::string_view groupName) {
  return groupName == "sudo" || groupName == "wheel" || groupName == "admin";
}

bool IsAdministrator() {
  if (::geteuid() == 0) return true;
  const int n = ::getgroups(0, nullptr);
  if (n <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(n));
  const int got = ::getgroups(n, groups.data());
  for (int i = 0; i < got; ++i) {
    std::vector<char> buf(4096);
    struct group g {};
    struct group* found = nullptr;
    if (::getgrgid_r(groups[static_cast<size_t>(i)], &g, buf.data(), buf.size(), &found) == 0 && found &&
        IsAdministratorGroup(found->gr_name))
      return true;
  }
  return false;
}

std::optional<DiskSpace> GetDiskSpace(const std::string& folder) {
  struct statvfs fs {};
  if (::statvfs(folder.c_str(), &fs) != 0) return std::nullopt;
  DiskSpace d;
  d.size = static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize;
  d.free = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
  return d;
}

MountInfo MountFromMountInfo(std::string_view text, const std::string& folder) {
  // Lines: id parent major:minor root mount-point options [optional...] - type source super-options
  MountInfo best;
  for (std::string_view line : SplitLineViews(text)) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (start < line.size()) {
      size_t end = line.find(' ', start);
      if (end == std::string_view::npos) end = line.size();
      if (end > start) fields.push_back(line.substr(start, end - start));
      start = end + 1;
    }
    size_t dash = 0;
    for (size_t i = 6; i < fields.size(); ++i)
      if (fields[i] == "-") {
        dash = i;
        break;
      }
    if (fields.size() < 5 || dash == 0 || dash + 2 >= fields.size()) continue;
    const std::string mountPoint = UnescapeMountField(fields[4]);
    if (!UnderMountPoint(folder, mountPoint)) continue;
    // The last mount wins over an earlier one on the same point; a longer point over a shorter.
    if (mountPoint.size() >= best.mountPoint.size()) best = {UnescapeMountField(fields[dash + 2]), mountPoint};
  }
  return best;
}

MountInfo MountOf(const std::string& folder) {
  return MountFromMountInfo(ReadSystemFile("/proc/self/mountinfo"), folder);
}

std::string GetFontSizeText(int dpi) {
  const std::string d = std::to_string(dpi);
  if (dpi == 96) return "normální velikost (" + d + " dpi)";
  if (dpi == 120) return "125% normální velikosti (" + d + " dpi)";
  return "vlastní velikost (" + d + " dpi)";
}

}  // namespace ventor::util
