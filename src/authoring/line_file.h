// A text file held as its lines, each with its own line end, so that a rewrite changes only
// the lines the program means to change: every other byte goes back exactly as it was read.
//
// The author's files (the catalogue select.dta, the source programs' data files) are written
// by other programs too, with CR LF or bare LF line ends and in code page 1250. A rewrite keeps
// each line's end and the file's code page; lines the program adds take the line end most of
// the file's lines have (CR LF for a file without any) and are encoded as the file is: UTF-8
// when the file opens with a UTF-8 byte order mark, else code page 1250.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace ventor::authoring {

struct Line {
  std::string text;  // the bytes of the line, without its end
  std::string end;   // "\r\n", "\n", "\r", or "" for a last line without one
};

class LineFile {
 public:
  // The lines of the bytes; a UTF-8 byte order mark at the start is kept apart (bom).
  static LineFile Parse(std::string_view bytes);
  // The lines of the file; throws util::FileError when it cannot be read.
  static LineFile Read(const std::string& path);

  // The bytes of the file as they would be written.
  std::string Bytes() const;
  // The line end new lines take.
  const std::string& NewLineEnd() const { return newLineEnd_; }
  // Adds a line at the end (giving the last line an end first when it has none) or before
  // line `index`.
  void Append(std::string text);
  void Insert(size_t index, std::string text);
  // Our own text (code page 1250) in the file's encoding.
  std::string Encode(const std::string& cp1250) const;
  // A line's text in code page 1250, whatever the file's encoding.
  std::string Decode(const std::string& text) const;
  // The texts of every line, in code page 1250.
  std::vector<std::string> Texts() const;

  std::vector<Line> lines;
  bool bom = false;  // the file opens with a UTF-8 byte order mark: its texts are UTF-8

 private:
  std::string newLineEnd_ = "\r\n";
};

// What a file was when it was read: a rewrite checks that nothing else changed it since.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modifiedNs = 0;
  mode_t mode = 0644;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

// Writes bytes over path through a temporary file beside it, keeping the permission bits of
// the file that was there. When `expected` is given, the file must still be what it was when
// read (also: still missing); otherwise nothing is written and util::FileError tells why.
// A symbolic link is written through: its target gets the new content. Throws util::FileError.
void RewriteFile(const std::string& path, std::string_view bytes, const FileStamp* expected = nullptr);

}  // namespace ventor::authoring
