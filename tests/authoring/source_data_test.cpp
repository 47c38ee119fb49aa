// Save to source data: the save defaults, the file lists, the block grammar, and the save of a
// template into a source program's data file, which changes nothing outside the block.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/line_file.h"
#include "authoring/source_data.h"
#include "temp_dir.h"
#include "util/cp1250.h"
#include "util/text_file.h"

namespace ventor::authoring {
namespace {

using Lines = std::vector<std::string>;
using test::TempDir;

std::string Cp(const char* utf8) { return util::Utf8ToCp1250(utf8); }
const std::string kMarker = "\x87\x87\x87";  // "‡‡‡"

TEST(SaveDefaults, TheLastOfEachSettingCounts) {
  const SaveDefaults d = ParseSaveDefaults({"[SavePath]/data/stara", "[savefile]tisky.dta,faktury.dta",
                                           "[SAVEPATH]/data/DAVoda", " [SavePath2] /druha ", "[SaveFile2]x.dta",
                                           "[Jiny]nic", "bez tokenu [SAVEFILE]y", "[SAVEFILE]"});
  EXPECT_EQ(d.saveFile, "");  // the last line names it with an empty value
  EXPECT_EQ(d.savePath, "/data/DAVoda");
  EXPECT_EQ(d.savePath2, "  /druha ");  // the token taken out, the rest not trimmed
  EXPECT_EQ(d.saveFile2, "x.dta");
}

TEST(SaveDefaults, FileLists) {
  const std::pair<std::string, Lines> cases[] = {
      {"a.dta", {"a.dta"}},
      {"a.dta,,b.dta", {"a.dta", "b.dta"}},
      {"a.dta,b.dta,", {"a.dta", "b.dta"}},
      {",,,a.dta", {"a.dta"}},
      {"", {}},
  };
  for (const auto& [list, names] : cases) EXPECT_EQ(SaveFileList(list), names) << list;
  EXPECT_EQ(QuestionFileList({"a.dta", "b.dta"}), "    a.dta\r\n    b.dta");
}

struct BlockCase {
  const char* name;
  Lines lines;
  std::string saveName;
  bool found;
  std::vector<size_t> blockLines;
};

TEST(SourceData, FindingTheBlockOfASaveName) {
  const BlockCase cases[] = {
      {"the block up to the next header", {"#A#", "x", "", "y", "#B#", "z"}, "A", true, {0, 1, 3}},
      {"another letter case, Czech letters too", {Cp("#faktura_č#volný text"), "x"}, Cp("FAKTURA_Č"), true, {0, 1}},
      {"a header without a second # names nothing", {"#A", "x", "#A#", "y"}, "A", true, {2, 3}},
      {"twice under one name: the first", {"#A#", "1", "#A#", "2"}, "A", true, {0, 1}},
      {"a header without a name ends the block", {"#A#", "1", "#", "2"}, "A", true, {0, 1}},
      {"not there", {"#A#", "x"}, "B", false, {}},
      {"lines before the first header", {"x", "#A#"}, "A", true, {1}},
  };
  for (const BlockCase& c : cases) {
    const BlockMatch m = FindBlock(c.lines, c.saveName);
    EXPECT_EQ(m.found, c.found) << c.name;
    EXPECT_EQ(m.lines, c.blockLines) << c.name;
  }
}

TEST(SourceData, SaveNamesThatWouldBreakTheBlocks) {
  EXPECT_TRUE(SaveNameProblem("FAKTURA").empty());
  EXPECT_TRUE(SaveNameProblem(Cp("Účet_1")).empty());
  for (const std::string bad : {"", "A#B", "#", "A\r\nB", "A\n"}) EXPECT_FALSE(SaveNameProblem(bad).empty()) << bad;
}

// A source data file, a template and a save of it.
class Save : public ::testing::Test {
 protected:
  Save() {
    templateFile_ = dir_.Write("sablona.fr3", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport>\r\n"
                                              "  <Memo Text=\"Číslo\"/>\r\n</TfrxReport>\r\n");
  }
  SaveRequest Request(const std::string& file = "tisky.dta", const std::string& saveName = "FAKTURA") const {
    return {dir_ / "zdroj", file, saveName, templateFile_, "HLAVICKA,POLOZKY", "HLAVICKA\x87POLOZKY\x87IDH\x87ID"};
  }
  std::string Target() const { return dir_ / "zdroj/tisky.dta"; }
  std::string Block(const std::string& header, const std::string& end = "\r\n") const {
    return header + end + "[TableName]HLAVICKA,POLOZKY" + end + "[Master]HLAVICKA\x87POLOZKY\x87IDH\x87ID" + end +
           "[FR3]" + end + "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + end + "<TfrxReport>" + end +
           "  <Memo Text=\"Číslo\"/>" + end + "</TfrxReport>" + end + "[end_fr3]" + end;
  }
  TempDir dir_;
  std::string templateFile_;
};

TEST_F(Save, ANewFileGetsAnEmptyLineAndTheBlock) {
  const SaveResult r = SaveToSourceFile(Request());
  EXPECT_EQ(r.kind, SaveResult::Kind::Appended) << r.error;
  EXPECT_EQ(TempDir::Read(Target()), "\r\n" + Block("#FAKTURA#"));
}

TEST_F(Save, SavingTwiceReplacesTheBlockInPlaceWithItsFreeText) {
  dir_.Write("zdroj/tisky.dta", "hlavička souboru\r\n#UPOMINKA#\r\nu\r\n#faktura# stará verze 1\r\nstary\r\n"
                                "radek\r\n\r\n#DOBROPIS#\r\nd\r\n");
  EXPECT_EQ(SaveToSourceFile(Request()).kind, SaveResult::Kind::Replaced);
  const std::string once = TempDir::Read(Target());
  EXPECT_EQ(once, "hlavička souboru\r\n#UPOMINKA#\r\nu\r\n" + Block("#FAKTURA# stará verze 1") +
                      "\r\n#DOBROPIS#\r\nd\r\n");
  EXPECT_EQ(SaveToSourceFile(Request()).kind, SaveResult::Kind::Replaced);
  EXPECT_EQ(TempDir::Read(Target()), once);
}

TEST_F(Save, EmptyLinesInsideTheOldBlockFollowTheNewOne) {
  dir_.Write("zdroj/tisky.dta", "#FAKTURA#\r\na\r\n\r\nb\r\n\r\n#B#\r\n");
  ASSERT_EQ(SaveToSourceFile(Request()).kind, SaveResult::Kind::Replaced);
  EXPECT_EQ(TempDir::Read(Target()), Block("#FAKTURA#") + "\r\n\r\n#B#\r\n");
}

// Lines that end in a lone CR: the empty line before a new block, and an empty line after a
// replaced one, must not join a CR to their LF (the line would be lost on reading).
TEST(SaveLineEnds, ALoneCarriageReturnKeepsTheNextEmptyLineALineOfItsOwn) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"new block after a CR line", "prvni\nposledni\r"},
      {"replaced block before an empty LF line", "a\r##[S]\r[TABLES]X\r[end_fr3]\r\nb\r\n\nc\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LineFile before = LineFile::Parse(c.bytes);
    const BlockWrite w = WriteBlock(c.bytes, "S", "T1", "T1", {"<x/>"});
    const LineFile after = LineFile::Parse(w.bytes);
    const BlockMatch block = FindBlock(after.Texts(), "S");
    ASSERT_TRUE(block.found);
    // Every line outside the block, empty ones included, is read back.
    std::vector<std::string> outside;
    for (size_t i = 0; i < after.lines.size(); ++i)
      if (std::find(block.lines.begin(), block.lines.end(), i) == block.lines.end()) outside.push_back(after.lines[i].text);
    std::vector<std::string> expected;
    const BlockMatch old = FindBlock(before.Texts(), "S");
    for (size_t i = 0; i < before.lines.size(); ++i)
      if (std::find(old.lines.begin(), old.lines.end(), i) == old.lines.end()) expected.push_back(before.lines[i].text);
    if (!old.found) expected.push_back("");
    EXPECT_EQ(outside, expected);
  }
}

TEST_F(Save, ALineOfThreeMarkerBytesStays) {
  // The block's lines are known by their places: a line that looks like a marker is the file's.
  const std::string before = kMarker + "\r\n#FAKTURA#\r\nstary\r\n#B#\r\n" + kMarker + "\r\n";
  dir_.Write("zdroj/tisky.dta", before);
  ASSERT_EQ(SaveToSourceFile(Request()).kind, SaveResult::Kind::Replaced);
  EXPECT_EQ(TempDir::Read(Target()), kMarker + "\r\n" + Block("#FAKTURA#") + "#B#\r\n" + kMarker + "\r\n");
  ASSERT_EQ(SaveToSourceFile(Request("tisky.dta", "NOVA")).kind, SaveResult::Kind::Appended);
  EXPECT_EQ(TempDir::Read(Target()).substr(0, 5), kMarker + "\r\n");
}

TEST_F(Save, TheFileKeepsItsLineEndsPermissionsAndLinks) {
  dir_.Write("zdroj/skutecny.dta", "#A#\na\n#FAKTURA#\nstary\n#B#\nb");  // LF, no end at the end
  ::chmod((dir_ / "zdroj/skutecny.dta").c_str(), 0640);
  std::filesystem::create_symlink("skutecny.dta", Target());
  ASSERT_EQ(SaveToSourceFile(Request()).kind, SaveResult::Kind::Replaced);
  EXPECT_EQ(TempDir::Read(dir_ / "zdroj/skutecny.dta"), "#A#\na\n" + Block("#FAKTURA#", "\n") + "#B#\nb");
  EXPECT_TRUE(std::filesystem::is_symlink(Target()));
  struct stat st{};
  ASSERT_EQ(::stat((dir_ / "zdroj/skutecny.dta").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Appended to a file whose last line has no end: that line gets one.
  ASSERT_EQ(SaveToSourceFile(Request("skutecny.dta", "C")).kind, SaveResult::Kind::Appended);
  EXPECT_NE(TempDir::Read(dir_ / "zdroj/skutecny.dta").find("#B#\nb\n\n#C#\n"), std::string::npos);
}

TEST_F(Save, AMissingTemplateGivesABlockWithoutLines) {
  SaveRequest r = Request();
  r.templateFile = dir_ / "chybi.fr3";
  ASSERT_EQ(SaveToSourceFile(r).kind, SaveResult::Kind::Appended);
  EXPECT_EQ(TempDir::Read(Target()),
            "\r\n#FAKTURA#\r\n[TableName]HLAVICKA,POLOZKY\r\n[Master]HLAVICKA\x87POLOZKY\x87IDH\x87ID\r\n[FR3]\r\n"
            "[end_fr3]\r\n");
}

TEST_F(Save, WhatIsRefusedLeavesTheFileAsItWas) {
  const std::string before = "#FAKTURA#\r\nstary\r\n";
  dir_.Write("zdroj/tisky.dta", before);
  SaveRequest hashTemplate = Request();
  hashTemplate.templateFile = dir_.Write("hash.fr3", "<a>\r\n#konec\r\n</a>\r\n");
  SaveRequest outside = Request("../venku.dta");
  const SaveRequest refused[] = {Request("tisky.dta", "FAK#TURA"), Request("tisky.dta", "A\r\nB"), hashTemplate,
                                 outside, Request("")};
  for (const SaveRequest& r : refused) {
    const SaveResult result = SaveToSourceFile(r);
    EXPECT_EQ(result.kind, SaveResult::Kind::Refused) << r.fileName << " " << r.saveName;
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(TempDir::Read(Target()), before);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "venku.dta"));
}

TEST_F(Save, AReadOnlyOrLockedFileIsNotWritten) {
  const std::string before = "#FAKTURA#\r\nstary\r\n";
  dir_.Write("zdroj/tisky.dta", before);
  ::chmod(Target().c_str(), 0444);
  SaveResult r = SaveToSourceFile(Request());
  EXPECT_EQ(r.kind, SaveResult::Kind::Refused);
  EXPECT_NE(r.error.find("jen pro čtení"), std::string::npos) << r.error;
  ::chmod(Target().c_str(), 0644);
  // A source program holds a lock on it (a child process, as another program would).
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(Target().c_str(), O_RDWR);
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ::fcntl(fd, F_SETLKW, &lock);
    (void)!::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  r = SaveToSourceFile(Request());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(r.kind, SaveResult::Kind::Refused);
  EXPECT_NE(r.error.find("uzamčen"), std::string::npos) << r.error;
  EXPECT_EQ(TempDir::Read(Target()), before);
  // Whole-file locks too.
  const int fd = ::open(Target().c_str(), O_RDONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  // flock locks belong to the open file: a second open of this process conflicts as another's would.
  EXPECT_EQ(SaveToSourceFile(Request()).kind, SaveResult::Kind::Refused);
  ::close(fd);
  EXPECT_EQ(SaveToSourceFile(Request()).kind, SaveResult::Kind::Replaced);
}

TEST_F(Save, AFileChangedOrRemovedSinceItWasReadIsNotWritten) {
  dir_.Write("zdroj/tisky.dta", "#A#\r\n");
  const FileStamp stamp = StampOf(Target());
  dir_.Write("zdroj/tisky.dta", "#A#\r\nzmena jineho programu\r\n");
  EXPECT_THROW(RewriteFile(Target(), "nove", &stamp), util::FileError);
  EXPECT_EQ(TempDir::Read(Target()), "#A#\r\nzmena jineho programu\r\n");
  const FileStamp current = StampOf(Target());
  std::filesystem::remove(Target());
  EXPECT_THROW(RewriteFile(Target(), "nove", &current), util::FileError);
  EXPECT_FALSE(std::filesystem::exists(Target()));
}

TEST_F(Save, AFolderThatCannotBeMadeIsToldApart) {
  dir_.Write("soubor", "x");
  SaveRequest r = Request();
  r.folder = dir_ / "soubor/podslozka";
  EXPECT_EQ(SaveToSourceFile(r).kind, SaveResult::Kind::NoFolder);
  r.folder.clear();
  EXPECT_EQ(SaveToSourceFile(r).kind, SaveResult::Kind::NoFolder);
}

// A source program's data file of a few thousand lines: blocks of templates with their free
// texts, empty lines between and inside blocks, lines before the first block, a marker-like
// line, code page 1250 text and a few bare LF line ends.
std::string RealisticSourceFile() {
  std::string s = Cp("Tiskové sestavy programu DAVoda, verze 2024\r\nNeměnit ručně!\r\n") + kMarker + "\r\n\r\n";
  const char* names[] = {"FAKTURA", "DOBROPIS", "UPOMINKA", "DODACI_LIST", "OBJEDNAVKA", "CENIK", "POKLADNA",
                         "VYUCTOVANI", "ODECET", "SMLOUVA", "PRIJEMKA", "VYDEJKA"};
  int n = 0;
  for (int round = 0; round < 4; ++round)
    for (const char* name : names) {
      ++n;
      s += "#" + std::string(name) + (round ? "_" + std::to_string(round) : "") + "#" +
           Cp(" upraveno 12.3.2024 účetní\r\n");
      s += "[TableName]HLAVICKA,POLOZKY\r\n[Master]HLAVICKA\x87POLOZKY\x87IDH\x87ID\r\n[FR3]\r\n";
      for (int line = 0; line < 55; ++line) {
        s += "  <TfrxMemoView Name=\"Memo" + std::to_string(line) + "\" Left=\"" + std::to_string(line * 3) +
             "\" Text=\"" + Cp("Řádek č. ") + std::to_string(n) + "\"/>";
        s += (line % 17 == 3) ? "\n" : "\r\n";
        if (line == 30) s += "\r\n";  // an empty line inside the block
      }
      s += "[end_fr3]\r\n\r\n";
    }
  return s;
}

TEST_F(Save, ARealisticFileChangesOnlyInsideTheReplacedBlock) {
  const std::string before = RealisticSourceFile();
  ASSERT_GT(std::count(before.begin(), before.end(), '\n'), 2500);
  dir_.Write("zdroj/tisky.dta", before);
  const std::string header = "#UPOMINKA_2#";
  const size_t start = before.find(header);
  const size_t end = before.find("\r\n#", start);  // the next block's header
  ASSERT_NE(end, std::string::npos);
  ASSERT_EQ(SaveToSourceFile(Request("tisky.dta", "upominka_2")).kind, SaveResult::Kind::Replaced);
  const std::string after = TempDir::Read(Target());
  // Everything before the block and after it is byte for byte as it was; the old block's empty
  // lines stay, after the new block.
  EXPECT_EQ(after.substr(0, start), before.substr(0, start));
  const std::string tail = before.substr(end + 2);
  EXPECT_EQ(after.substr(after.size() - tail.size()), tail);
  const std::string middle = after.substr(start, after.size() - tail.size() - start);
  // The header takes the save name as given, and keeps the old header's free text.
  EXPECT_EQ(middle, Block("#upominka_2#" + Cp(" upraveno 12.3.2024 účetní")) + "\r\n\r\n");
  EXPECT_EQ(FindBlock(LineFile::Parse(after).Texts(), "UPOMINKA_2").lines.size(), 9u);
}

}  // namespace
}  // namespace ventor::authoring
