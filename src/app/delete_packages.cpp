#include "app/delete_packages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "app/package_list.h"
#include "resources/menu_file.h"
#include "util/U_Dir.h"
#include "util/U_String.h"

namespace ventor::app {

namespace {

// The real path of a file or folder; empty when it cannot be resolved (a dangling link).
std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool PointsInside(const std::string& folder, const std::string& name) {
  const std::string real = RealPath(folder);
  const std::string target = RealPath(folder + name);
  return !real.empty() && !target.empty() && target.size() > real.size() + 1 &&
         target.compare(0, real.size() + 1, real + "/") == 0;
}

std::vector<std::string> Matching(const std::string& folder, const std::string& mask) {
  std::vector<std::string> names;
  util::TSearchRec rec;
  for (int found = util::FindFirst(folder + mask, util::faAnyFile, rec); found == 0; found = util::FindNext(rec))
    names.push_back(rec.Name);
  util::FindClose(rec);
  return names;
}

void Count(DeleteCount& count, DeleteResult r) {
  if (r == DeleteResult::Deleted)
    ++count.deleted;
  else if (r != DeleteResult::Missing)
    ++count.kept;
}

}  // namespace

DeleteResult DeleteInFolder(const std::string& folder, const std::string& name, bool force) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return DeleteResult::Refused;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return DeleteResult::Failed;
  struct stat st {};
  DeleteResult result = DeleteResult::Deleted;
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    result = errno == ENOENT ? DeleteResult::Missing : DeleteResult::Failed;
  else if (S_ISLNK(st.st_mode) ? !PointsInside(folder, name) : !S_ISREG(st.st_mode))
    result = DeleteResult::Refused;
  else if (!force && S_ISREG(st.st_mode) && (util::FileGetAttr(folder + name) & util::faReadOnly))
    result = DeleteResult::ReadOnly;
  // Removed through the folder opened above: the name cannot lead anywhere else meanwhile.
  if (result == DeleteResult::Deleted && ::unlinkat(dir, name.c_str(), 0) != 0)
    result = errno == ENOENT ? DeleteResult::Missing : DeleteResult::Failed;
  ::close(dir);
  return result;
}

std::optional<int> DeleteBound(int choice, int32_t today) {
  switch (choice) {
    case kDeleteUpToYesterday: return CompactDate(today - 1);
    case kDeleteUpTo2DaysAgo: return CompactDate(today - 2);
    case kDeleteUpTo6DaysAgo: return CompactDate(today - 6);
    case kDeleteAll: return 30000000;  // later than any date
    default: return std::nullopt;
  }
}

DeleteCount DeletePackagesUpTo(const std::string& packageDir, int bound) {
  DeleteCount count;
  for (const std::string& name : Matching(packageDir, std::string("*.") + kPackageExtension)) {
    const std::string path = packageDir + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) continue;  // gone meanwhile
    if (LocalCompactDate(st.st_mtime) <= bound) Count(count, DeleteInFolder(packageDir, name, false));
  }
  return count;
}

DeleteCount DeleteTemporaryFiles(const std::string& tempDir) {
  DeleteCount count;
  for (const char* mask : {"*.fr3", "*.FF2"})
    for (const std::string& name : Matching(tempDir, mask)) Count(count, DeleteInFolder(tempDir, name, true));
  return count;
}

std::string DeleteChoiceWords(const std::string& menuItems, int button, const std::string& returnText) {
  std::string words = returnText;
  words = util::CutToken(words, std::string(1, util::kFieldSep));
  if (!words.empty()) return words;
  int index = 0;
  for (const resources::MenuItem& item : resources::ParseMenuItems(menuItems))
    if (item.kind == resources::MenuItem::Kind::Button && index++ == button) return item.text;
  return {};
}

}  // namespace ventor::app
