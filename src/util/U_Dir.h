// Folder listings in the shape the program's callers expect of them: FindFirst, FindNext and
// FindClose with a search record of name and attribute bits and Windows error codes, over the
// Linux file system.
//
// Attribute bits: directory 0x10; archive 0x20 for regular files; read-only 0x01 for a file
// whose permission bits deny the user writing; hidden 0x02 for a name that begins with '.'. Name patterns match
// without regard to the case of ASCII letters, so "*.brex" also finds X.BREX, as users of the
// source programs expect; '*' and '?' are the wildcards. A search lists its entries in name
// order (without regard to case), "." and ".." included.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ventor::util {

inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faVolumeID = 0x08;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;
inline constexpr int faAnyFile = 0x3F;

inline constexpr int ERROR_FILE_NOT_FOUND = 2;
inline constexpr int ERROR_PATH_NOT_FOUND = 3;
inline constexpr int ERROR_ACCESS_DENIED = 5;
inline constexpr int ERROR_INVALID_HANDLE = 6;
inline constexpr int ERROR_NO_MORE_FILES = 18;

struct FindData;

struct TSearchRec {
  std::string Name;
  int Attr = 0;
  int64_t Size = 0;
  std::shared_ptr<FindData> FindHandle;  // empty when no search is open
};

// Starts a search: the first entry of pattern (folder + name mask) whose hidden, system and
// directory bits all lie in attr. Returns 0, or the error code (2 nothing matches, 3 no such
// folder, 5 the folder cannot be read); on an error the record is emptied.
int FindFirst(const std::string& pattern, int attr, TSearchRec& rec);
// The next entry: 0, 18 when there is none, 6 when no search is open.
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);
// The attribute bits of one file or folder (a link is followed), as a search gives them; -1
// when there is none.
int FileGetAttr(const std::string& path);
// The error code of the last FindFirst or FindNext of this thread (0 after a success).
int GetLastError();

// The number of entries of folder matching *.ext (any attributes, folders included); -1 when
// the folder does not exist or nothing matches.
int CountFiles(const std::string& folder, const std::string& ext);
// True for a directory entry (attributes exactly 0x10 or 0x30) other than "." and "..".
bool IsSubDirectory(const TSearchRec& rec);
// Starts a search and steps to the first subdirectory: 0 when one is found, otherwise the last
// error code (6 when nothing matched the pattern at all). The caller closes the search.
int FindSubDirectory(const std::string& pattern, int attr, TSearchRec& rec);

}  // namespace ventor::util
