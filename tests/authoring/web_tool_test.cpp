// The web tool's request byte for byte, and RunWebTool's road on a desk that is scripted.
#include <gtest/gtest.h>

#include <cstddef>
#include <deque>

#include "authoring/U_Web.h"
#include "package/home_fixture.h"
#include "web_values.h"

using namespace ventor;
using authoring::ToolProgram;
using authoring::WebToolOutcome;
using authoring::WebToolRecord;

namespace {

uint32_t LittleEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

// A short string at an offset: its length byte and text.
std::string ShortString(const std::string& bytes, size_t at) {
  return bytes.substr(at + 1, static_cast<uint8_t>(bytes[at]));
}

TEST(WebToolRecord, EveryFieldStandsAtItsOffset) {
  struct Field {
    const char* name;
    size_t offset, size, expectedOffset, expectedSize;
  };
  const Field fields[] = {
      {"receiverWindow", offsetof(WebToolRecord, receiverWindow), sizeof WebToolRecord::receiverWindow, 0, 4},
      {"senderWindow", offsetof(WebToolRecord, senderWindow), sizeof WebToolRecord::senderWindow, 4, 4},
      {"left", offsetof(WebToolRecord, left), sizeof WebToolRecord::left, 8, 4},
      {"top", offsetof(WebToolRecord, top), sizeof WebToolRecord::top, 12, 4},
      {"command", offsetof(WebToolRecord, command), sizeof WebToolRecord::command, 16, 1},
      {"commandAgain", offsetof(WebToolRecord, commandAgain), sizeof WebToolRecord::commandAgain, 17, 1},
      {"host", offsetof(WebToolRecord, host), sizeof WebToolRecord::host, 18, 31},
      {"product", offsetof(WebToolRecord, product), sizeof WebToolRecord::product, 49, 31},
      {"version", offsetof(WebToolRecord, version), sizeof WebToolRecord::version, 80, 21},
      {"programKey", offsetof(WebToolRecord, programKey), sizeof WebToolRecord::programKey, 101, 21},
      {"downloadFolder", offsetof(WebToolRecord, downloadFolder), sizeof WebToolRecord::downloadFolder, 122, 81},
      {"reserved", offsetof(WebToolRecord, reserved), sizeof WebToolRecord::reserved, 203, 4},
      {"unused", offsetof(WebToolRecord, unused), sizeof WebToolRecord::unused, 207, 447},
  };
  size_t end = 0;
  for (const Field& f : fields) {
    EXPECT_EQ(f.offset, f.expectedOffset) << f.name;
    EXPECT_EQ(f.size, f.expectedSize) << f.name;
    EXPECT_EQ(f.offset, end) << f.name << " follows the field before it";
    end = f.offset + f.size;
  }
  EXPECT_EQ(end, 654u);
  EXPECT_EQ(sizeof(WebToolRecord), 654u);
}

TEST(WebToolRecord, ValuesAreWrittenAtTheirOffsets) {
  authoring::WebToolValues v;
  v.left = -1250;  // a window on a screen left of the first one
  v.top = 160;
  v.command = 0;
  v.host = "www.duno.cz";
  v.product = "Ventor";
  v.version = "1.4.2.117";
  v.programKey = "\\Ventor";
  v.downloadFolder = "/home/eva/Účetnictví/stahovani";
  v.reserved = 0;
  v.senderWindow = 0x04A0001Cu;
  const std::string bytes = authoring::RecordBytes(authoring::MakeWebToolRecord(v, 0x00120ABCu));
  ASSERT_EQ(bytes.size(), 654u);
  EXPECT_EQ(LittleEndian(bytes, 0), 0x00120ABCu);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xBC\x0A\x12\x00", 4)) << "little endian";
  EXPECT_EQ(LittleEndian(bytes, 4), 0x04A0001Cu);
  EXPECT_EQ(static_cast<int32_t>(LittleEndian(bytes, 8)), -1250);
  EXPECT_EQ(LittleEndian(bytes, 12), 160u);
  EXPECT_EQ(bytes[16], 0);
  EXPECT_EQ(bytes[17], 0);
  EXPECT_EQ(ShortString(bytes, 18), "www.duno.cz");
  EXPECT_EQ(ShortString(bytes, 49), "Ventor");
  EXPECT_EQ(ShortString(bytes, 80), "1.4.2.117");
  EXPECT_EQ(ShortString(bytes, 101), "\\Ventor");
  EXPECT_EQ(ShortString(bytes, 122),
            "/home/eva/\xDA\xE8"
            "etnictv\xED/stahovani")
      << "code page 1250";
  EXPECT_EQ(LittleEndian(bytes, 203), 0u);
  EXPECT_EQ(bytes.substr(207), std::string(447, '\0'));
  // Bytes of a field beyond its text are zeros.
  EXPECT_EQ(bytes.substr(18 + 1 + 11, 31 - 1 - 11), std::string(19, '\0'));
}

TEST(WebToolRecord, TextsAreCutToTheirCapacity) {
  authoring::WebToolValues v;
  v.command = 0;
  v.host = std::string(40, 'h');
  v.product = std::string(31, 'p');
  v.version = std::string(21, 'v');
  v.programKey = "\\" + std::string(25, 'k');
  v.downloadFolder = "/" + std::string(99, 'd');
  const std::string bytes = authoring::RecordBytes(authoring::MakeWebToolRecord(v, 0));
  const std::pair<size_t, size_t> fields[] = {{18, 30}, {49, 30}, {80, 20}, {101, 20}, {122, 80}};
  for (const auto& [offset, capacity] : fields) {
    EXPECT_EQ(static_cast<uint8_t>(bytes[offset]), capacity) << offset;
    EXPECT_EQ(ShortString(bytes, offset).size(), capacity) << offset;
  }
  EXPECT_EQ(ShortString(bytes, 101), "\\" + std::string(19, 'k'));
  EXPECT_EQ(bytes[203], 0) << "the download folder does not run into the integer after it";
}

// A window whose existence answers from a script: each look takes the next answer, the last
// one stays.
class ScriptedWindow : public authoring::WebToolWindow {
 public:
  bool Exists() override {
    ++looks;
    const bool there = answers.empty() ? false : answers.front();
    if (answers.size() > 1) answers.pop_front();
    return there;
  }
  void BringToFront() override { ++fronts; }
  bool Send(const WebToolRecord& record) override {
    sent.push_back(authoring::RecordBytes(record));
    return true;
  }
  std::deque<bool> answers;
  int looks = 0, fronts = 0;
  std::vector<std::string> sent;
};

class ScriptedDesk : public authoring::WebToolDesk {
 public:
  ToolProgram FindProgram(const std::string& installPath) override {
    programAskedFor = installPath;
    return program;
  }
  authoring::WebToolWindow& Window(const ToolProgram& p) override {
    return p.kind == ToolProgram::Kind::Windows ? wine : local;
  }
  std::string ToolPath(const ToolProgram& p, const std::string& path) override {
    return p.kind == ToolProgram::Kind::Windows ? "Z:" + path : path;
  }
  bool Start(const ToolProgram& p) override {
    started.push_back(p.path);
    return startWorks;
  }
  bool Running() override { return running; }
  void Wait(int ms) override { waits.push_back(ms); }

  ToolProgram program{ToolProgram::Kind::Linux, "/opt/vIru/vIru", {}};
  ScriptedWindow local, wine;
  bool startWorks = true, running = false;
  std::string programAskedFor;
  std::vector<std::string> started;
  std::vector<int> waits;
};

class RunWebToolTest : public HomeTest {
 protected:
  RunWebToolTest() : values_(test::SampleWebToolValues(home_ / "stahovani")) {
    util::RegKeyWriteString(util::HKEY_CURRENT_USER, "Software\\DUNO\\vIru", "InstallPath", "/opt/vIru");
  }

  // The boxes shown, as caption | text.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& b : messages_.boxes) {
      EXPECT_EQ(b.flags, resources::MB_ICONWARNING) << b.caption;
      out.push_back(b.caption + " | " + b.text);
    }
    return out;
  }

  const std::string missing_ = std::string(authoring::kWebToolMissingCaption) + " | " + authoring::kWebToolMissingText;
  const std::string busy_ = std::string(authoring::kWebToolBusyCaption) + " | " + authoring::kWebToolBusyText;
  authoring::WebToolValues values_;
  ScriptedDesk desk_;
};

TEST_F(RunWebToolTest, TheBoxesHaveTheirTexts) {
  EXPECT_EQ(missing_,
            "Spojení s internetem? | Program \"vIru\" nelze spustit.\r\n\r\nProgram pro komunikaci s vIru "
            "pravděpodobně není nainstalovaný.\r\nProveďte opětovnou instalaci programu vIru.");
  EXPECT_EQ(busy_,
            "Program pro komunikaci s webem nelze použít | Program pro komunikaci s internetem (vIru) využívá "
            "program \r\na proto v této chvíli tento program nemůže komunikovat s internetem.");
  EXPECT_EQ(authoring::NoFolderText("/home/eva/stahovani"),
            "Cesta pro uložení dat: \"/home/eva/stahovani\" nelze vytvořit.");
}

TEST_F(RunWebToolTest, AStartedToolGetsTheRequestOnceItsWindowAppears) {
  desk_.local.answers = {false, false, true};  // the busy check, the second look, after the wait
  EXPECT_EQ(authoring::RunWebTool(values_, desk_), WebToolOutcome::Delivered);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(desk_.programAskedFor, "/opt/vIru");
  EXPECT_EQ(desk_.started, std::vector<std::string>{"/opt/vIru/vIru"});
  EXPECT_EQ(desk_.waits, std::vector<int>{500});
  EXPECT_TRUE(util::DirectoryExists(home_ / "stahovani")) << "the download folder is made";
  ASSERT_EQ(desk_.local.sent.size(), 1u);
  const std::string& r = desk_.local.sent[0];
  EXPECT_EQ(LittleEndian(r, 0), 0u) << "a Linux tool's window has no handle here";
  EXPECT_EQ(LittleEndian(r, 4), 4242u);
  EXPECT_EQ(LittleEndian(r, 8), 30u);
  EXPECT_EQ(LittleEndian(r, 12), 60u);
  EXPECT_EQ(ShortString(r, 18), "www.duno.cz");
  EXPECT_EQ(ShortString(r, 122), home_ / "stahovani");
  EXPECT_EQ(desk_.local.fronts, 0);
}

TEST_F(RunWebToolTest, AWindowThatAppearedMeanwhileComesToTheFront) {
  desk_.local.answers = {false, true};
  EXPECT_EQ(authoring::RunWebTool(values_, desk_), WebToolOutcome::Delivered);
  EXPECT_TRUE(desk_.started.empty());
  EXPECT_TRUE(desk_.waits.empty());
  EXPECT_EQ(desk_.local.fronts, 1);
  EXPECT_EQ(desk_.local.sent.size(), 1u);
}

TEST_F(RunWebToolTest, ABusyToolIsLeftAlone) {
  desk_.local.answers = {true};
  EXPECT_EQ(authoring::RunWebTool(values_, desk_), WebToolOutcome::Busy);
  EXPECT_EQ(Boxes(), std::vector<std::string>{busy_});
  EXPECT_TRUE(desk_.programAskedFor.empty()) << "asked before the install folder";
  EXPECT_TRUE(desk_.local.sent.empty());

  // A Windows tool is busy when the bridge finds its window in Wine.
  ScriptedDesk wineDesk;
  wineDesk.program = {ToolProgram::Kind::Windows, "/opt/vIru/vIru.exe", {}};
  wineDesk.wine.answers = {true};
  messages_.boxes.clear();
  EXPECT_EQ(authoring::RunWebTool(values_, wineDesk), WebToolOutcome::Busy);
  EXPECT_EQ(Boxes(), std::vector<std::string>{busy_});
  EXPECT_TRUE(wineDesk.started.empty());
}

TEST_F(RunWebToolTest, AToolNotInstalledIsNamed) {
  desk_.program = {};
  EXPECT_EQ(authoring::RunWebTool(values_, desk_), WebToolOutcome::NotInstalled);
  EXPECT_EQ(Boxes(), std::vector<std::string>{missing_});
  EXPECT_FALSE(util::DirectoryExists(home_ / "stahovani"));

  // No install folder in either root.
  util::RegKeyWriteString(util::HKEY_CURRENT_USER, "Software\\DUNO\\vIru", "InstallPath", "");
  messages_.boxes.clear();
  EXPECT_EQ(authoring::RunWebTool(values_, desk_), WebToolOutcome::NotInstalled);
  EXPECT_EQ(desk_.programAskedFor, "");
}

TEST_F(RunWebToolTest, ADownloadFolderThatCannotBeMadeStopsEverything) {
  home_.Write("soubor", "a file where a folder should be");
  values_.downloadFolder = home_ / "soubor/stahovani";
  EXPECT_EQ(authoring::RunWebTool(values_, desk_), WebToolOutcome::NoFolder);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Nelze založit adresář | Cesta pro uložení dat: \"" +
                                              (home_ / "soubor/stahovani") + "\" nelze vytvořit."});
  EXPECT_TRUE(desk_.started.empty());
}

TEST_F(RunWebToolTest, AToolThatEndsWithoutAWindowIsReportedOnce) {
  desk_.running = false;
  EXPECT_EQ(authoring::RunWebTool(values_, desk_), WebToolOutcome::NoWindow);
  EXPECT_EQ(desk_.waits, std::vector<int>{500});
  EXPECT_EQ(Boxes(), std::vector<std::string>{missing_});
  EXPECT_TRUE(desk_.local.sent.empty()) << "the request goes to no window";

  // A start that fails is told at once; the look after the wait then adds no second box.
  ScriptedDesk failing;
  failing.startWorks = false;
  messages_.boxes.clear();
  EXPECT_EQ(authoring::RunWebTool(values_, failing), WebToolOutcome::NoWindow);
  EXPECT_EQ(failing.waits, std::vector<int>{500});
  EXPECT_EQ(Boxes(), std::vector<std::string>{missing_});

  // ...and a window that appears all the same gets the request.
  ScriptedDesk appearing;
  appearing.startWorks = false;
  appearing.local.answers = {false, false, true};
  messages_.boxes.clear();
  EXPECT_EQ(authoring::RunWebTool(values_, appearing), WebToolOutcome::Delivered);
  EXPECT_EQ(Boxes(), std::vector<std::string>{missing_});
}

TEST_F(RunWebToolTest, AToolStillStartingIsGivenTime) {
  desk_.running = true;
  desk_.local.answers = {false, false, false, false, false, true};
  EXPECT_EQ(authoring::RunWebTool(values_, desk_), WebToolOutcome::Delivered);
  EXPECT_EQ(desk_.waits, (std::vector<int>{500, 250, 250, 250}));
  EXPECT_TRUE(Boxes().empty());

  // Not for ever.
  ScriptedDesk hanging;
  hanging.running = true;
  messages_.boxes.clear();
  EXPECT_EQ(authoring::RunWebTool(values_, hanging), WebToolOutcome::NoWindow);
  int waited = 0;
  for (int ms : hanging.waits) waited += ms;
  EXPECT_EQ(waited, authoring::kWebToolStartLimitMs);
  EXPECT_EQ(Boxes(), std::vector<std::string>{missing_});
}

TEST_F(RunWebToolTest, AWindowsToolGetsItsFolderAsAWindowsPath) {
  desk_.program = {ToolProgram::Kind::Windows, "/opt/vIru/vIru.exe", {}};
  desk_.wine.answers = {false, false, true};
  EXPECT_EQ(authoring::RunWebTool(values_, desk_), WebToolOutcome::Delivered);
  EXPECT_EQ(desk_.local.looks, 1) << "only the busy check asks our tools' socket";
  ASSERT_EQ(desk_.wine.sent.size(), 1u);
  EXPECT_EQ(ShortString(desk_.wine.sent[0], 122), "Z:" + (home_ / "stahovani"));
}

}  // namespace
