// Facts about the computer and its operating system, for the computer window and start-up.
//
// Linux has no version record of the system, no registered owner, no drive letters and no
// token groups; the facts here are their Linux counterparts: the distribution's name and
// version (/etc/os-release), the kernel, the processor, memory (/proc/meminfo), the
// administrator's rights (root, or membership of a group that may use sudo) and the space on
// the disk of a folder. Texts are UTF-8, as the system gives them. Qt-free; the screen's
// resolution is a fact of the window system (platform/screen.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ventor::util {

// The name of the running system: PRETTY_NAME of /etc/os-release (else NAME and VERSION),
// "?" when the file names none.
std::string GetWindowsName();
// The same out of the text of an os-release file (KEY=value lines, values possibly quoted).
std::string SystemNameFromOsRelease(std::string_view text);

// The kernel: name, release and machine ("Linux 6.1.0-18-amd64 (x86_64)"); "?" when unknown.
std::string GetKernelText();
// The processor's model name and the number of processors online ("... × 4"); "?" when
// /proc/cpuinfo names none.
std::string GetProcessorText();
std::string ProcessorModelFromCpuInfo(std::string_view text);

// The memory record: physical memory and the swap space in bytes, and the load in percent
// (the part of physical memory not available to new programs).
struct MemoryStatus {
  uint32_t memoryLoad = 0;
  uint64_t totalPhys = 0, availPhys = 0;
  uint64_t totalPageFile = 0, availPageFile = 0;
};
// Fills the record from /proc/meminfo; a record the system does not give keeps what the
// caller put in it, and the result is false.
bool GetMemoryStatus(MemoryStatus& status);
// The same out of the text of a meminfo file ("MemTotal:  16318412 kB" lines).
bool MemoryStatusFromMemInfo(std::string_view text, MemoryStatus& status);
// The memory load in percent, 0 when unknown.
uint32_t GetMemoryLoad();
// Free physical memory in bytes (MemAvailable); nothing when unknown.
std::optional<uint64_t> FreePhysicalMemory();

// True for root, and for a member of a group that administers the computer through sudo
// ("sudo", "wheel", "admin").
bool IsAdministrator();
bool IsAdministratorGroup(std::string_view groupName);

// The size and the free space (for this user) of the file system holding the folder, in
// bytes; nothing when it cannot be asked.
struct DiskSpace {
  uint64_t size = 0, free = 0;
};
std::optional<DiskSpace> GetDiskSpace(const std::string& folder);
// The file system holding the folder: what it is mounted from ("/dev/sda1",
// "server:/export") and where; both empty when /proc/self/mountinfo does not say.
struct MountInfo {
  std::string source, mountPoint;
};
MountInfo MountOf(const std::string& folder);
// The same out of the text of a mountinfo file, for an absolute folder.
MountInfo MountFromMountInfo(std::string_view text, const std::string& folder);

// The Czech description of a screen resolution: 96 "normální velikost (96 dpi)", 120
// "125% normální velikosti (120 dpi)", others "vlastní velikost (D dpi)".
std::string GetFontSizeText(int dpi);

}  // namespace ventor::util
