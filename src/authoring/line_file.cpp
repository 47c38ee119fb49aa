#include "authoring/line_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>

#include "util/cp1250.h"
#include "util/text_file.h"

namespace ventor::authoring {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Closes a descriptor on every path.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The path a write goes to: the target of a symbolic link, else the path itself.
std::string WriteTarget(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr)
    throw util::FileError("Nelze zapsat soubor " + path + ": odkaz nevede na existující soubor");
  return resolved;
}

// Throws when another program holds a lock on the file (a record lock or a whole-file lock).
void CheckNotLocked(const std::string& path) {
  Descriptor d{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (d.fd < 0) return;  // unreadable files are refused when they are read
  struct flock probe{};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  bool locked = ::fcntl(d.fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  if (!locked && ::flock(d.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) locked = true;
  if (locked) throw util::FileError("Soubor " + path + " je uzamčen jiným programem; nic nebylo zapsáno.");
}

}  // namespace

LineFile LineFile::Parse(std::string_view bytes) {
  LineFile f;
  if (bytes.substr(0, kBom.size()) == kBom) {
    f.bom = true;
    bytes.remove_prefix(kBom.size());
  }
  std::map<std::string, size_t> ends;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t stop = bytes.find_first_of("\r\n", start);
    if (stop == std::string_view::npos) {
      f.lines.push_back({std::string(bytes.substr(start)), std::string()});
      break;
    }
    const size_t endLength = bytes[stop] == '\r' && stop + 1 < bytes.size() && bytes[stop + 1] == '\n' ? 2 : 1;
    Line line{std::string(bytes.substr(start, stop - start)), std::string(bytes.substr(stop, endLength))};
    ++ends[line.end];
    f.lines.push_back(std::move(line));
    start = stop + endLength;
  }
  size_t most = 0;
  for (const auto& [end, count] : ends)
    if (count > most || (count == most && end == "\r\n")) {
      most = count;
      f.newLineEnd_ = end;
    }
  return f;
}

LineFile LineFile::Read(const std::string& path) { return Parse(util::ReadFileBytes(path)); }

std::string LineFile::Bytes() const {
  size_t total = bom ? kBom.size() : 0;
  for (const Line& l : lines) total += l.text.size() + l.end.size();
  std::string out;
  out.reserve(total);
  if (bom) out += kBom;
  for (const Line& l : lines) {
    out += l.text;
    out += l.end;
  }
  return out;
}

void LineFile::Append(std::string text) { Insert(lines.size(), std::move(text)); }

void LineFile::Insert(size_t index, std::string text) {
  if (index >= lines.size()) {
    index = lines.size();
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = newLineEnd_;
  }
  // After a line that ends in a lone CR, an empty line ending in LF would read back as that
  // line's CR LF: the empty line ends in CR LF instead, so that both stay lines of their own.
  std::string end = newLineEnd_;
  if (text.empty() && index > 0 && lines[index - 1].end == "\r" && end.starts_with('\n')) end = "\r\n";
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), Line{std::move(text), std::move(end)});
}

std::string LineFile::Encode(const std::string& cp1250) const { return bom ? util::Cp1250ToUtf8(cp1250) : cp1250; }

std::string LineFile::Decode(const std::string& text) const { return bom ? util::Utf8ToCp1250(text) : text; }

std::vector<std::string> LineFile::Texts() const {
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (const Line& l : lines) texts.push_back(Decode(l.text));
  return texts;
}

FileStamp StampOf(const std::string& path) {
  FileStamp s;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
  s.mode = st.st_mode & 07777;
  return s;
}

void RewriteFile(const std::string& path, std::string_view bytes, const FileStamp* expected) {
  const std::string target = WriteTarget(path);
  const FileStamp now = StampOf(target);
  if (expected && !(now == *expected))
    throw util::FileError(now.exists ? "Soubor " + path + " se mezitím změnil jiným programem; nic nebylo zapsáno."
                                     : "Soubor " + path + " mezitím zmizel; nic nebylo zapsáno.");
  if (now.exists) {
    // The rename would replace a file the user has made read-only, also for the superuser.
    if ((now.mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
      throw util::FileError("Soubor " + path + " je jen pro čtení; nic nebylo zapsáno.");
    CheckNotLocked(target);
  }
  util::AtomicFile file(target);
  file.write(bytes);
  if (now.exists && ::chmod(file.tempPath().c_str(), now.mode) != 0)
    throw util::FileError("Nelze zapsat soubor " + path + ": " + util::SystemErrorText(errno));
  file.commit();
}

}  // namespace ventor::authoring
