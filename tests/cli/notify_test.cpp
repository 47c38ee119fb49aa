// ventorctl notify against a real print manager (the ventor program on the offscreen
// platform, its preview the headless one), as a script or a source program on Linux uses it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "cli_support.h"
#include "platform/single_instance.h"

namespace {

class Notify : public CliTest {
 protected:
  Notify() {
    ::chmod(runtime_.path().c_str(), 0700);
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, std::string>>{
             {"XDG_RUNTIME_DIR", runtime_.path()},
             {"VENTOR_PROGRAM", VENTOR_BINARY},
             {"QT_QPA_PLATFORM", "offscreen"},
             {"VENTOR_MESSAGES", "console"},
             {"VENTOR_REGISTRY_DIR", user_ / "registry"},
             {"HOME", user_.path()}}) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      ::setenv(name, value.c_str(), 1);
    }
    home_.Write("brex/faktura.brex", ventor::test::TempDir::Read(std::string(VENTOR_SOURCE_DIR) +
                                                                  "/tests/fixtures/packages/worked_example.brex"));
    home_.Write("empty.txt", "");
  }
  ~Notify() override {
    // The print manager ends with command 3 (an empty list converts nothing).
    if (ventor::util::FileExists(Socket()))
      Run({"notify", "--command", "3", "--folder", home_.path(), "--file", "empty.txt", "--out-subfolder", "pdf",
           "--wait"});
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name, value->c_str(), 1);
      else ::unsetenv(name);
    }
  }
  std::string Socket() const { return ventor::platform::InstanceSocketPath(runtime_.path(), home_.path()); }
  RunResult Notice(const std::vector<std::string>& more) {
    std::vector<std::string> args = {"notify", "--command", "1", "--folder", home_ / "brex/"};
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  }

  ventor::test::TempDir runtime_, user_;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(Notify, StartsThePrintManagerOpensAndEndsIt) {
  const RunResult none = Notice({"--file", "faktura.brex"});
  EXPECT_EQ(none.status, 3);
  EXPECT_NE(none.err.find("neběží"), std::string::npos) << none.err;
  const RunResult started = Notice({"--file", "faktura.brex", "--start", "--wait", "--note", "č. 7"});
  EXPECT_EQ(started.status, 0) << started.err;
  EXPECT_TRUE(ventor::util::FileExists(Socket()));
  // Once it runs, notices go without --start.
  EXPECT_EQ(Notice({"--file", "faktura.brex", "--wait"}).status, 0);
  EXPECT_EQ(Notice({"--file", "faktura.brex"}).status, 0);
  const RunResult missing = Notice({"--file", "chybí.brex", "--wait"});
  EXPECT_EQ(missing.status, 4);
  EXPECT_NE(missing.err.find("neexistuje"), std::string::npos) << missing.err;
  // Command 3 converts the list (empty) and ends the print manager.
  const RunResult end = Run({"notify", "--command", "3", "--folder", home_.path(), "--file", "empty.txt",
                             "--out-subfolder", "pdf", "--wait"});
  EXPECT_EQ(end.status, 0) << end.err;
  for (int i = 0; i < 500 && ventor::util::FileExists(Socket()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(ventor::util::FileExists(Socket())) << "the print manager did not end";
}

TEST_F(Notify, TextsThatDoNotFitOrAreNotInCodePage1250AreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--file", "faktura.brex", "--note", std::string(21, 'n')}, "delší než 20"},
      {{"--file", std::string(101, 'f')}, "delší než 100"},
      {{"--file", "faktura.brex", "--out-subfolder", std::string(28, 'o')}, "delší než 27"},
      {{"--file", "faktura.brex", "--note", "日本"}, "kódová stránka 1250"},
      {{"--file", "faktura.brex", "--flag-a", "256"}, "--flag-a"},
      {{"--folder"}, "potřebuje hodnotu"},
  };
  for (const Case& c : cases) {
    const RunResult r = Notice(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // A folder of 129 characters.
  const RunResult folder = Run({"notify", "--command", "1", "--folder", "/" + std::string(128, 'd'), "--file", "a"});
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.err.find("delší než 128"), std::string::npos) << folder.err;
  const RunResult command = Run({"notify", "--command", "x", "--folder", "/", "--file", "a"});
  EXPECT_EQ(command.status, 2);
}

TEST_F(Notify, RawFramesAndTheSocketsPath) {
  const RunResult socket = Run({"notify", "--socket"});
  EXPECT_EQ(socket.status, 0);
  EXPECT_EQ(socket.out, Socket() + "\n");
  const RunResult shortHex = Run({"notify", "--frame-hex", "0100"});
  EXPECT_EQ(shortHex.status, 2);
  EXPECT_NE(shortHex.err.find("592"), std::string::npos);
  // A whole frame as hexadecimal digits: command 1, FileName "faktura.brex", Folder the
  // package folder.
  std::string record(292, '\0');
  const std::string folder = home_ / "brex/";
  record[8] = 12;
  record.replace(9, 12, "faktura.brex");
  record[137] = static_cast<char>(folder.size());
  record.replace(138, folder.size(), folder);
  std::string hex = "01000000";
  for (unsigned char c : record) {
    static const char digits[] = "0123456789abcdef";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  const RunResult sent = Run({"notify", "--frame-hex", hex, "--start", "--wait"});
  EXPECT_EQ(sent.status, 0) << sent.err;
  // The same from standard input.
  home_.Write("frame.bin", std::string("\x01\0\0\0", 4) + record);
  const int rc = std::system(("env -u VENTOR_HOME " + ShellQuote(VENTORCTL) + " --home " + ShellQuote(home_.path()) +
                              " notify --frame-stdin --wait <" + ShellQuote(home_ / "frame.bin"))
                                 .c_str());
  EXPECT_EQ(WEXITSTATUS(rc), 0);
  const int shortRc = std::system(("env -u VENTOR_HOME " + ShellQuote(VENTORCTL) + " --home " +
                                   ShellQuote(home_.path()) + " notify --frame-stdin </dev/null 2>/dev/null")
                                      .c_str());
  EXPECT_EQ(WEXITSTATUS(shortRc), 2);
}

}  // namespace
