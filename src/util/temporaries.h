// Temporary files and folders: short names beside their targets, removal when the process is
// stopped, and removal of what a killed process left behind.
//
// A temporary's name has a fixed length and shape, ".~vt" + 8 hexadecimal digits of the
// computer + 8 of the process id + 8 random + ".tmp" (32 bytes), so that it fits beside a
// target whose name is as long as the file system allows, two writers never share one, and
// the next start can tell whose it was: one of this computer whose process no longer runs is
// stale and may go. (On a shared folder the computer part keeps another computer's live
// temporaries safe.)
//
// Temporaries in use are registered while they exist, so that a process stopped by a signal
// can remove them (RemoveLiveTemporaries) before it ends. A file is created and registered,
// renamed or removed and unregistered, under one lock: once the removal has begun no new
// temporary appears and none is committed. Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace ventor::util {

inline constexpr size_t kTemporaryNameLength = 32;

// A fresh temporary name in the folder dir, and in the folder of path.
std::string TemporaryNameIn(const std::string& dir);
std::string TemporaryNameBeside(const std::string& path);
// True when name (without folder) has the shape of a temporary's name.
bool IsTemporaryName(std::string_view name);
// True when it is the name of a temporary of this computer whose process no longer runs.
bool IsStaleTemporaryName(std::string_view name);
// Removes the stale temporaries, files and folders with their content, directly in dir
// (nothing below it). Returns how many went; a folder that cannot be read gives 0.
int RemoveStaleTemporaries(const std::string& dir);

// Creates a registered temporary file (mode 0644, exclusive, close-on-exec) or folder (mode
// 0700) under the name; the file's descriptor, or -1 with errno set. A folder gives 0 on
// success.
int CreateTemporaryFile(const std::string& path);
int CreateTemporaryFolder(const std::string& path);
// Renames a registered temporary file over target and forgets it; false with errno set.
bool CommitTemporary(const std::string& path, const std::string& target);
// Removes a registered temporary (a folder with its content) and forgets it.
void RemoveTemporary(const std::string& path);
// Removes every registered temporary and keeps the lock: no temporary is created, committed
// or removed after it in this process. For the end of a process stopped by a signal.
void RemoveLiveTemporaries();

}  // namespace ventor::util
