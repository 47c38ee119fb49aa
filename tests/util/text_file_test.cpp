#include "util/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "temp_dir.h"
#include "util/U_Date.h"
#include "util/XFiles.h"

using namespace ventor::util;
using ventor::test::TempDir;

namespace {

TEST(ReadFileBytes, RefusesWhatIsNoRegularFile) {
  // A package, list or settings file that is a pipe would wait for a writer for ever, and a
  // device such as /dev/zero would give bytes until memory runs out.
  TempDir dir;
  const std::string pipe = dir / "job.brex", device = dir / "zero.brex";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", device);
  for (const std::string& path : {pipe, device}) {
    EXPECT_THROW(ReadFileBytes(path), FileError) << path;
    EXPECT_THROW(ReadLinesIfExists(path), FileError) << path;
  }
  EXPECT_THROW(ReadFileBytes(dir.path()), FileError);
  EXPECT_EQ(GetFileSizeBytes(pipe), 0);
  EXPECT_FALSE(FileDateText(pipe).empty());
  const std::string plain = dir.Write("a.txt", "a\r\nb");
  EXPECT_EQ(ReadLines(plain), (std::vector<std::string>{"a", "b"}));
}

TEST(TextLines, SplitsAsSplitLinesAndStaysValidWhenMoved) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\rc\r\n\r\nd", {"a", "b", "c", "", "d"}},
      {"\r\r\n\n", {"", "", ""}},
      {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
    // Short texts sit inside a string object; the lines must not point there.
    std::vector<TextLines> moved;
    moved.push_back(TextLines(c.text));
    moved.emplace_back(std::string(100, 'z'));
    EXPECT_EQ(std::vector<std::string>(moved[0].lines().begin(), moved[0].lines().end()), c.lines) << c.text;
  }
}

TEST(LineReader, ReadsInPiecesAsSplitLinesSplits) {
  // The reader fills a piece of 1 MiB at a time: line ends split between two pieces and
  // lines longer than a piece must come out as from the whole text.
  const size_t piece = size_t{1} << 20;
  const std::string a(piece - 1, 'a');
  const std::string texts[] = {
      "", "a", "a\r\nb\r\n", "a\nb\rc\r\n\r\nd", "\r\r\n\n", std::string("x\0y\n", 4),
      a + "\r\nb",                         // CR LF across the pieces
      a + "\rb\r",                         // a lone CR at the end of a piece, and of the file
      a + "\r",                             // the file ends with the CR
      std::string(3 * piece + 5, 'L') + "\nshort\r\n" + std::string(piece, 'M'),
  };
  TempDir dir;
  for (const std::string& text : texts) {
    const std::string path = dir.Write("lines.txt", text);
    LineReader reader(path);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
    EXPECT_EQ(lines, SplitLines(text)) << text.size();
    EXPECT_EQ(reader.done(), text.size());
    EXPECT_EQ(reader.total(), text.size());
    EXPECT_FALSE(reader.next(line));
  }
  EXPECT_THROW(LineReader(dir / "missing.brex"), FileError);
  EXPECT_THROW(LineReader(dir.path()), FileError);
}

TEST(AtomicFile, AFailedWriteLeavesTheTargetAndNoTemporary) {
  TempDir dir;
  const std::string target = dir.Write("out.pdf", "old");
  {
    AtomicFile file(target);
    file.write("new, but never committed");
    EXPECT_TRUE(FileExists(file.tempPath()));
  }
  EXPECT_EQ(TempDir::Read(target), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
  AtomicFile file(target);
  file.write("new");
  file.commit(false);
  EXPECT_EQ(TempDir::Read(target), "new");
}

}  // namespace
