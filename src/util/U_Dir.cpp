#include "util/U_Dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "util/text_file.h"

namespace ventor::util {

struct FindData {
  std::vector<TSearchRec> entries;  // the matching entries, without handles
  size_t next = 0;
};

namespace {

thread_local int gLastError = 0;

int Fail(int code) {
  gLastError = code;
  return code;
}

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool Glob(std::string_view mask, std::string_view name) {
  size_t m = 0, n = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (m < mask.size() && (mask[m] == '?' || FoldAscii(mask[m]) == FoldAscii(name[n]))) {
      ++m;
      ++n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// Masks as the users' file dialogs read them: "name.*" also finds "name", and a mask ending
// in a dot finds names without an extension.
bool MatchMask(std::string_view mask, std::string_view name) {
  if (Glob(mask, name)) return true;
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*")
    return name.find('.') == std::string_view::npos && Glob(mask.substr(0, mask.size() - 2), name);
  if (mask.size() >= 2 && mask.back() == '.' && name != "." && name != "..")
    return name.find('.') == std::string_view::npos && Glob(mask.substr(0, mask.size() - 1), name);
  return false;
}

// Read-only is a property of the file, as its owner, group and others may write it, and not
// of the user's powers: a file without write permission for its user is read-only also to
// the administrator.
bool UserMayWrite(const struct stat& st) {
  if (st.st_uid == ::geteuid()) return (st.st_mode & S_IWUSR) != 0;
  bool inGroup = st.st_gid == ::getegid();
  if (!inGroup) {
    gid_t groups[256];
    const int n = ::getgroups(256, groups);
    for (int k = 0; k < n && !inGroup; ++k) inGroup = groups[k] == st.st_gid;
  }
  return (st.st_mode & (inGroup ? S_IWGRP : S_IWOTH)) != 0;
}

int Attributes(const char* name, const struct stat& st) {
  int attr = 0;
  const std::string_view n(name);
  if (S_ISDIR(st.st_mode)) {
    attr |= faDirectory;
  } else {
    if (S_ISREG(st.st_mode)) attr |= faArchive;
    if (!UserMayWrite(st)) attr |= faReadOnly;
  }
  if (n.size() > 1 && n[0] == '.' && n != "..") attr |= faHidden;
  return attr;
}

void Take(TSearchRec& rec, const TSearchRec& entry) {
  rec.Name = entry.Name;
  rec.Attr = entry.Attr;
  rec.Size = entry.Size;
}

}  // namespace

int FindFirst(const std::string& pattern, int attr, TSearchRec& rec) {
  rec = TSearchRec{};
  const std::string folder = ExtractFilePath(pattern);
  const std::string mask = ExtractFileName(pattern);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return Fail(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
  const int exclude = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
  auto data = std::make_shared<FindData>();
  const int fd = ::dirfd(dir);
  while (const dirent* e = ::readdir(dir)) {
    if (!MatchMask(mask, e->d_name)) continue;
    struct stat st {};
    if (::fstatat(fd, e->d_name, &st, 0) != 0 && ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    TSearchRec entry;
    entry.Name = e->d_name;
    entry.Attr = Attributes(e->d_name, st);
    entry.Size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
    if ((entry.Attr & exclude) == 0) data->entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  if (data->entries.empty()) return Fail(ERROR_FILE_NOT_FOUND);
  std::sort(data->entries.begin(), data->entries.end(), [](const TSearchRec& a, const TSearchRec& b) {
    return std::lexicographical_compare(a.Name.begin(), a.Name.end(), b.Name.begin(), b.Name.end(),
                                        [](char x, char y) { return FoldAscii(x) < FoldAscii(y); });
  });
  Take(rec, data->entries[0]);
  data->next = 1;
  rec.FindHandle = std::move(data);
  return Fail(0);
}

int FindNext(TSearchRec& rec) {
  FindData* data = rec.FindHandle.get();
  if (!data) return Fail(ERROR_INVALID_HANDLE);
  if (data->next >= data->entries.size()) return Fail(ERROR_NO_MORE_FILES);
  Take(rec, data->entries[data->next++]);
  return Fail(0);
}

void FindClose(TSearchRec& rec) { rec.FindHandle.reset(); }

int GetLastError() { return gLastError; }

int FileGetAttr(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return Attributes(ExtractFileName(path).c_str(), st);
}

bool IsSubDirectory(const TSearchRec& rec) {
  return (rec.Attr == faDirectory || rec.Attr == (faDirectory | faArchive)) && rec.Name != "." && rec.Name != "..";
}

int FindSubDirectory(const std::string& pattern, int attr, TSearchRec& rec) {
  FindFirst(pattern, attr, rec);
  if (IsSubDirectory(rec)) return GetLastError();
  for (;;) {
    if (FindNext(rec) != 0) return GetLastError();
    if (IsSubDirectory(rec)) return 0;
  }
}

int CountFiles(const std::string& folder, const std::string& ext) {
  if (!DirectoryExists(folder)) return -1;
  const std::string pattern = IncludeTrailingSlash(folder) + "*." + ext;
  TSearchRec probe;
  const int probed = FindSubDirectory(pattern, faDirectory, probe);
  FindClose(probe);
  if (probed == ERROR_INVALID_HANDLE) return -1;
  TSearchRec rec;
  int count = 0;
  if (FindFirst(pattern, faAnyFile, rec) == 0) {
    count = 1;
    while (FindNext(rec) == 0) ++count;
  }
  FindClose(rec);
  return count;
}

}  // namespace ventor::util
