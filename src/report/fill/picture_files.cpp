#include "report/fill/picture_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "util/U_String.h"
#include "util/text_file.h"

namespace ventor::report::fill {

namespace {

constexpr size_t kMaxPictureFile = 64u << 20;

}  // namespace

std::string readPictureFile(const std::string& pictureFolder, const std::string& link,
                            const std::function<void(const std::string&)>& warn) {
  namespace fs = std::filesystem;
  std::string name = link;
  std::replace(name.begin(), name.end(), '\\', '/');
  const bool windowsAbsolute = name.size() > 2 && name[1] == ':' && name[2] == '/';
  if (windowsAbsolute || (name.size() > 1 && name[0] == '/' && name[1] == '/')) name = util::ExtractFileName(name);
  if (name.empty()) return {};
  // Each canonical form is checked on its own: a folder that cannot be resolved must not
  // turn into an empty path that every file lies in.
  std::error_code folderError, pathError;
  const fs::path folder = pictureFolder.empty() ? fs::path() : fs::weakly_canonical(fs::path(pictureFolder), folderError);
  const fs::path path = folder.empty() || folderError ? fs::path()
                                                      : fs::weakly_canonical(folder / fs::path(name).relative_path(), pathError);
  const bool resolved = !folderError && !pathError && folder.is_absolute() && path.is_absolute();
  if (!resolved || std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first != folder.end()) {
    warn("Obrázek " + link + " leží mimo složku sestavy a nenačítá se.");
    return {};
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    warn("Obrázek " + link + " nebyl nalezen.");
    return {};
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxPictureFile) {
    warn("Obrázek " + link + " je příliš velký.");
    return {};
  }
  try {
    return util::ReadFileBytes(path.string());
  } catch (const util::FileError&) {
    warn("Obrázek " + link + " nelze přečíst.");
    return {};
  }
}

}  // namespace ventor::report::fill
