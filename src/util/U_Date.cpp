#include "util/U_Date.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "util/datetime.h"
#include "util/formats.h"
#include "util/text_file.h"

namespace ventor::util {

std::string SavedShortDateFormat;
char SavedDateSeparator = '\0';

namespace {

std::string DateDigits(int32_t days, const char* separator) {
  const CivilDate d = DecodeDate(days);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04d%s%02d%s%02d", d.year, separator, d.month, separator, d.day);
  return buf;
}

}  // namespace

void GuessDateFormat(const std::string& text) {
  FormatSettings& fs = Formats();
  SavedDateSeparator = fs.dateSeparator;
  SavedShortDateFormat = fs.shortDateFormat;
  fs.dateSeparator = '.';
  fs.shortDateFormat = "dd.mm.yyyy";
  const size_t dash = text.find('-');
  if (dash == std::string::npos) return;
  fs.dateSeparator = '-';
  if (dash == 4) fs.shortDateFormat = "yyyy-mm-dd";
  else if (dash == 2) fs.shortDateFormat = "dd-mm-yyyy";
}

void RestoreDateFormat() {
  if (SavedShortDateFormat.empty()) return;
  FormatSettings& fs = Formats();
  fs.dateSeparator = SavedDateSeparator;
  fs.shortDateFormat = SavedShortDateFormat;
}

std::string DateTextToCompact(const std::string& text) {
  if (text.empty()) return {};
  GuessDateFormat(text);
  const auto days = StrToDate(text, Formats());
  if (!days) {
    RestoreDateFormat();
    return {};
  }
  return DateDigits(*days, "");
}

std::string DateTextToDotted(const std::string& text) {
  if (text.empty()) return {};
  Formats().shortDateFormat = "dd.mm.yyyy";
  const auto days = StrToDate(text, Formats());
  return days ? DateDigits(*days, ".") : std::string();
}

std::string FileDateText(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a pipe must not block
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    throw FileError("Nelze zjistit datum souboru " + fileName + ": " + SystemErrorText(err));
  }
  ::close(fd);
  std::tm tm{};
  const time_t mtime = st.st_mtime;
  localtime_r(&mtime, &tm);
  return DateToStr(EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), Formats());
}

}  // namespace ventor::util
