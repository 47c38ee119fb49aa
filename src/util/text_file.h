// Whole-file reading and atomic rewriting, as every text format of the program needs them.
//
// The program's text files are read whole as lists of lines (CR LF, a bare LF or a bare CR
// ends a line) and written whole with CR LF line ends. A rewrite goes to a temporary file
// beside the target that is then renamed over it, so a crash never leaves half a file.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ventor::util {

// A file that exists but cannot be read, or cannot be written.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder and any missing parents; false when it cannot.
bool ForceDirectories(const std::string& path);
// A folder of this user alone, in a place other users may write to: created with mode 0700
// when missing, and accepted only when it is a real folder (no symbolic link) owned by the
// user that no one else may enter; a folder of ours with wider rights is narrowed to 0700.
bool OwnPrivateFolder(const std::string& path);
// True when the user may create files in the folder (it exists and is writable).
bool IsWritableFolder(const std::string& path);

// The file's bytes; throws FileError when it cannot be read (a missing file included), when
// it is no regular file (a pipe or a device could give bytes without end) and when it does not
// fit into memory.
std::string ReadFileBytes(const std::string& path);
// The same for a file open on fd (read from its start), which it closes.
std::string ReadOpenFile(int fd, const std::string& path);

// Splits text into lines at CR LF, LF or CR. A line end at the very end adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);
// The same lines as views into text.
std::vector<std::string_view> SplitLineViews(std::string_view text);
// Views of lines held elsewhere (they point into lines).
std::vector<std::string_view> Views(const std::vector<std::string>& lines);

// The lines of a file, split as SplitLines splits them, held as views into the file's bytes:
// two allocations however many lines, so that a package of millions of lines takes little
// more memory than its bytes. Moving keeps the views valid.
class TextLines {
 public:
  explicit TextLines(std::string bytes);
  // Throws FileError as ReadFileBytes does.
  static TextLines Read(const std::string& path);

  const std::vector<std::string_view>& lines() const { return lines_; }

 private:
  std::unique_ptr<const std::string> bytes_;
  std::vector<std::string_view> lines_;
};
// Lines handed out one at a time, for work that need not hold them all (a package's data area).
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line; false at the end. The view stays valid until the next call.
  virtual bool next(std::string_view& line) = 0;
  // How far the lines have come, out of total(), in a unit of the source's choosing.
  virtual uint64_t done() const = 0;
  virtual uint64_t total() const = 0;
};

// Lines held elsewhere, in order; counted in lines.
class ViewLineSource : public LineSource {
 public:
  explicit ViewLineSource(const std::vector<std::string_view>& lines) : lines_(lines) {}
  bool next(std::string_view& line) override;
  uint64_t done() const override { return pos_; }
  uint64_t total() const override { return lines_.size(); }

 private:
  const std::vector<std::string_view>& lines_;
  size_t pos_ = 0;
};

// The lines of a file read in pieces, split as SplitLines splits them: the memory it takes is
// one piece and the longest line, however large the file. Counted in bytes. Throws FileError
// as ReadFileBytes does.
class LineReader : public LineSource {
 public:
  explicit LineReader(const std::string& path);
  ~LineReader() override;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool next(std::string_view& line) override;
  uint64_t done() const override { return done_; }
  uint64_t total() const override { return size_; }

 private:
  // Keeps the unread bytes and reads more after them; false when the file has no more.
  bool readMore();

  std::string path_;
  int fd_ = -1;
  uint64_t size_ = 0, done_ = 0;
  std::string buf_;
  size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
};

// Reads a file as lines; a missing file gives no lines, an unreadable one throws FileError.
std::vector<std::string> ReadLinesIfExists(const std::string& path);
// Reads a file as lines; a missing or unreadable file throws FileError.
std::vector<std::string> ReadLines(const std::string& path);

// The text of a system error number for the user, in Czech ("na disku není místo").
std::string SystemErrorText(int err);

// A file written in pieces to a temporary file beside path (util/temporaries.h); commit()
// renames it over path. Destroyed without commit(), it removes the temporary file and leaves
// path untouched, so a failure half-way never leaves half a file under the final name.
// Throws FileError.
class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void write(std::string_view bytes);
  // Bytes written so far.
  uint64_t size() const { return size_; }
  const std::string& tempPath() const { return tmp_; }
  // Flushes (to disk when durable) and renames the file over the target.
  void commit(bool durable = true);

 private:
  [[noreturn]] void fail(const char* what, int err);
  std::string path_, tmp_;
  int fd_ = -1;
  uint64_t size_ = 0;
  bool committed_ = false;
};

// Writes bytes to a temporary file beside path, flushes it to disk when durable is set, and
// renames it over path. Throws FileError; the target is then untouched.
void WriteFileAtomic(const std::string& path, std::string_view bytes, bool durable = true);
// Every line followed by CR LF, written with WriteFileAtomic.
void WriteLinesAtomic(const std::string& path, const std::vector<std::string>& lines);

// The folder part of a path including its trailing separator ("" when there is none).
std::string ExtractFilePath(const std::string& path);
// The file-name part of a path.
std::string ExtractFileName(const std::string& path);
// Path with a trailing '/' (unless it is empty or already ends with one).
std::string IncludeTrailingSlash(const std::string& path);

}  // namespace ventor::util
