#include "package/load_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>

#include "package/globals.h"
#include "platform/locale.h"
#include "util/U_Registry.h"
#include "util/cp1250.h"
#include "util/formats.h"
#include "util/text_file.h"

namespace ventor::package {

namespace {

constexpr uint8_t kRead = 0;
const std::string kSection = "Program";

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The setting's text (UTF-8), or the environment's when that is set.
std::string Value(const char* setting, const char* variable) {
  const std::string env = Env(variable);
  if (!env.empty()) return env;
  return util::Cp1250ToUtf8(util::SettingSectionString(kSection, setting, "", kRead));
}

std::string UserHome() {
  std::string home = Env("HOME");
  if (home.empty() || home[0] != '/') {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
  return home.empty() || home[0] != '/' ? std::string() : util::IncludeTrailingSlash(home);
}

// Absolute folders of a list separated by ";"; relative entries say nothing and are left out.
std::vector<std::string> Folders(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(start, end - start);
    if (!item.empty() && item[0] == '/') out.push_back(util::IncludeTrailingSlash(item));
    start = end + 1;
  }
  return out;
}

// A limit of the settings (or the environment): a positive number; any other value keeps
// the default and is reported.
void PositiveLimit(const char* setting, const char* variable, int& limit, std::vector<std::string>& problems) {
  const std::string text = Value(setting, variable);
  if (text.empty()) return;
  int v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec == std::errc() && r.ptr == text.data() + text.size() && v > 0) {
    limit = v;
    return;
  }
  problems.push_back("Nastavení " + std::string(setting) + " „" + text + "“ není kladné číslo; platí " +
                     std::to_string(limit) + ".");
}

}  // namespace

LoadSettings ReadLoadSettings(std::vector<std::string>& problems) {
  LoadSettings s;
  if (std::string locale = Value("PackageLocale", "VENTOR_PACKAGE_LOCALE"); !locale.empty()) s.packageLocale = locale;

  const std::string folders = Value("FileFolders", "VENTOR_FILE_FOLDERS");
  if (!folders.empty()) {
    s.fileFolders = Folders(folders);
  } else if (const std::string home = UserHome(); !home.empty()) {
    s.fileFolders = {home};
  }

  std::string prefix = util::Cp1250ToUtf8(util::SettingSectionString(kSection, "WinePrefix", "", kRead));
  if (prefix.empty()) prefix = Env("WINEPREFIX");
  if (prefix.empty() && !UserHome().empty() && util::DirectoryExists(UserHome() + ".wine/dosdevices"))
    prefix = UserHome() + ".wine";
  if (!prefix.empty() && prefix[0] == '/') s.winePrefix = util::IncludeTrailingSlash(prefix);

  PositiveLimit("MaxTables", "VENTOR_MAX_TABLES", s.maxTables, problems);
  PositiveLimit("MaxPages", "VENTOR_MAX_PAGES", s.maxPages, problems);
  PositiveLimit("MaxOutputMB", "VENTOR_MAX_OUTPUT_MB", s.maxOutputMB, problems);
  return s;
}

bool ApplyLoadSettings(const LoadSettings& settings, std::string& error) {
  const std::optional<util::FormatSettings> formats = platform::PackageFormatsFor(settings.packageLocale);
  if (!formats) {
    error = "Formáty národního prostředí „" + settings.packageLocale + "“ pro čtení dat balíčků nejsou známy.";
    return false;
  }
  util::PackageFormats() = *formats;
  Globals().loadSettings = settings;
  return true;
}

}  // namespace ventor::package
