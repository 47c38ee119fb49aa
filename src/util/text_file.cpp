#include "util/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <new>

#include "util/temporaries.h"

namespace ventor::util {

namespace fs = std::filesystem;

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(fs::path(path), ec);
  return DirectoryExists(path);
}

bool OwnPrivateFolder(const std::string& path) {
  if (path.empty()) return false;
  ::mkdir(path.c_str(), 0700);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

bool IsWritableFolder(const std::string& path) {
  return DirectoryExists(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

std::string ReadFileBytes(const std::string& path) {
  // Without blocking: a pipe of that name must not wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw FileError("Nelze otevřít soubor " + path + ": " + SystemErrorText(errno));
  return ReadOpenFile(fd, path);
}

namespace {

// The size of the regular file open on fd; anything else closes fd and throws FileError: a
// pipe, device or folder could give bytes without end, or none ever.
uint64_t RegularFileSize(int fd, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError("Soubor " + path + " nelze číst: není to obyčejný soubor.");
  }
  return static_cast<uint64_t>(st.st_size);
}

}  // namespace

std::string ReadOpenFile(int fd, const std::string& path) {
  const uint64_t fileSize = RegularFileSize(fd, path);
  std::string data;
  char buf[1 << 16];
  try {
    data.reserve(static_cast<size_t>(fileSize));
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        int err = errno;
        ::close(fd);
        throw FileError("Nelze číst soubor " + path + ": " + SystemErrorText(err));
      }
      if (n == 0) break;
      data.append(buf, static_cast<size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    ::close(fd);
    throw FileError("Soubor " + path + " je příliš velký (" + std::to_string(fileSize >> 20) +
                    " MB): nevejde se do paměti.");
  } catch (const std::length_error&) {
    ::close(fd);
    throw FileError("Soubor " + path + " je příliš velký (" + std::to_string(fileSize >> 20) +
                    " MB): nevejde se do paměti.");
  }
  ::close(fd);
  return data;
}

namespace {

// Calls add(line) for every line of text, as SplitLines splits them.
template <class Add>
void ForEachLine(std::string_view text, Add&& add) {
  size_t start = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      add(text.substr(start, i - start));
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < n) add(text.substr(start));
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

std::vector<std::string_view> SplitLineViews(std::string_view text) {
  std::vector<std::string_view> lines;
  ForEachLine(text, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

std::vector<std::string_view> Views(const std::vector<std::string>& lines) {
  return {lines.begin(), lines.end()};
}

TextLines::TextLines(std::string bytes)
    : bytes_(std::make_unique<const std::string>(std::move(bytes))), lines_(SplitLineViews(*bytes_)) {}

TextLines TextLines::Read(const std::string& path) { return TextLines(ReadFileBytes(path)); }

bool ViewLineSource::next(std::string_view& line) {
  if (pos_ >= lines_.size()) return false;
  line = lines_[pos_++];
  return true;
}

namespace {
constexpr size_t kLinePiece = size_t{1} << 20;
}  // namespace

LineReader::LineReader(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) throw FileError("Nelze otevřít soubor " + path + ": " + SystemErrorText(errno));
  size_ = RegularFileSize(fd_, path);
  buf_.resize(kLinePiece);
}

LineReader::~LineReader() { ::close(fd_); }

bool LineReader::readMore() {
  if (eof_) return false;
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);  // a line longer than a piece
  for (;;) {
    const ssize_t n = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError("Nelze číst soubor " + path_ + ": " + SystemErrorText(errno));
    if (n == 0) {
      eof_ = true;
      return false;
    }
    end_ += static_cast<size_t>(n);
    return true;
  }
}

bool LineReader::next(std::string_view& line) {
  size_t i = pos_;
  for (;;) {
    while (i < end_ && buf_[i] != '\r' && buf_[i] != '\n') ++i;
    // A CR at the end of what is read may be the first half of CR LF.
    if (i < end_ && !(buf_[i] == '\r' && i + 1 == end_ && !eof_)) break;
    if (i == end_ && eof_) break;
    const size_t scanned = i - pos_;
    readMore();
    i = pos_ + scanned;
  }
  if (i == end_) {  // the last line, without a line end
    if (pos_ == end_) return false;
    line = std::string_view(buf_.data() + pos_, end_ - pos_);
    done_ += end_ - pos_;
    pos_ = end_;
    return true;
  }
  line = std::string_view(buf_.data() + pos_, i - pos_);
  const size_t next = i + (buf_[i] == '\r' && i + 1 < end_ && buf_[i + 1] == '\n' ? 2 : 1);
  done_ += next - pos_;
  pos_ = next;
  return true;
}

std::vector<std::string> ReadLinesIfExists(const std::string& path) {
  if (!FileExists(path)) return {};
  return SplitLines(ReadFileBytes(path));
}

std::vector<std::string> ReadLines(const std::string& path) { return SplitLines(ReadFileBytes(path)); }

std::string SystemErrorText(int err) {
  switch (err) {
    case ENOENT: return "soubor nebo složka neexistuje";
    case EACCES: return "chybí oprávnění";
    case EPERM: return "operace není dovolena";
    case ENOSPC: return "na disku není místo";
    case EDQUOT: return "vyčerpána kvóta disku";
    case EROFS: return "disk je jen pro čtení";
    case EISDIR: return "je to složka";
    case ENOTDIR: return "část cesty není složka";
    case ENAMETOOLONG: return "jméno nebo cesta je příliš dlouhá";
    case EMFILE: case ENFILE: return "příliš mnoho otevřených souborů";
    case EEXIST: return "soubor už existuje";
    case EIO: return "chyba čtení nebo zápisu na disku";
    case ELOOP: return "příliš mnoho symbolických odkazů";
    case EXDEV: return "přesun mezi dvěma disky";
    case EBUSY: case ETXTBSY: return "soubor se právě používá";
    case ENOMEM: return "nedostatek paměti";
    case EFBIG: return "soubor je příliš velký";
    case ESTALE: case ETIMEDOUT: case EHOSTDOWN: case EHOSTUNREACH: case ENETDOWN: case ENETUNREACH:
      return "síťová složka není dostupná";
    default: return "systémová chyba č. " + std::to_string(err);
  }
}

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)), tmp_(TemporaryNameBeside(path_)) {
  fd_ = CreateTemporaryFile(tmp_);
  if (fd_ < 0) throw FileError("Nelze zapsat soubor " + path_ + ": " + SystemErrorText(errno));
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) RemoveTemporary(tmp_);
}

void AtomicFile::fail(const char* what, int err) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  RemoveTemporary(tmp_);
  committed_ = true;  // nothing left to remove
  std::string message(what);
  message += path_;
  message += ": ";
  message += SystemErrorText(err);
  throw FileError(message);
}

void AtomicFile::write(std::string_view bytes) {
  if (fd_ < 0) throw FileError("Nelze zapsat soubor " + path_);
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t w = ::write(fd_, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      fail("Nelze zapsat soubor ", errno);
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  size_ += bytes.size();
}

void AtomicFile::commit(bool durable) {
  if (fd_ < 0) throw FileError("Nelze zapsat soubor " + path_);
  if (durable && ::fsync(fd_) != 0) fail("Nelze zapsat soubor ", errno);
  const int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0) fail("Nelze zapsat soubor ", errno);
  if (!CommitTemporary(tmp_, path_)) fail("Nelze přepsat soubor ", errno);
  committed_ = true;
}

void WriteFileAtomic(const std::string& path, std::string_view bytes, bool durable) {
  AtomicFile file(path);
  file.write(bytes);
  file.commit(durable);
}

void WriteLinesAtomic(const std::string& path, const std::vector<std::string>& lines) {
  std::string out;
  size_t total = 0;
  for (const auto& l : lines) total += l.size() + 2;
  out.reserve(total);
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  WriteFileAtomic(path, out);
}

std::string ExtractFilePath(const std::string& path) {
  size_t p = path.find_last_of('/');
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& path) {
  size_t p = path.find_last_of('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string IncludeTrailingSlash(const std::string& path) {
  if (path.empty() || path.back() == '/') return path;
  return path + '/';
}

}  // namespace ventor::util
