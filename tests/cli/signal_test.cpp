// Conversions stopped by a signal: what was half-written goes, the status says which signal,
// and a worker killed outright is named with its package.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "cli_support.h"

namespace {

// The worked example with `items` items: long enough to be stopped half-way.
std::string LongInvoice(int items) {
  std::string text =
      ventor::test::TempDir::Read(std::string(VENTOR_SOURCE_DIR) + "/tests/fixtures/packages/worked_example.brex");
  text.resize(text.find("[TABLE]<POLOZKY>"));
  for (int k = 0; k < items; ++k)
    text += "[TABLE]<POLOZKY>\r\n<IDH>1\r\n<Text>Polozka " + std::to_string(k) + "\r\n<Cena>" + std::to_string(k) +
            ",50\r\n";
  return text;
}

// The temporaries (files and folders named as ours) directly in a folder.
std::vector<std::string> Temporaries(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (ventor::util::IsTemporaryName(e.path().filename().string())) out.push_back(e.path().filename().string());
  return out;
}

// Waits (at most 30 s) until a temporary file appears in dir; its name, or "" when none came.
std::string AwaitTemporaryFile(const std::string& dir) {
  for (int i = 0; i < 30000; ++i) {
    for (const std::string& t : Temporaries(dir))
      if (std::filesystem::is_regular_file(dir + "/" + t)) return t;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return {};
}

}  // namespace

class SignalTest : public CliTest {
 protected:
  // Starts ventorctl with the arguments as Run does, without waiting; its standard error goes
  // to the file "stderr" of out_.
  pid_t Start(const std::vector<std::string>& args) {
    std::string cmd = "cd " + ShellQuote(home_.path()) +
                      " && exec env -u VENTOR_HOME -u VENTOR_LOCALE VENTOR_REGISTRY_DIR=" +
                      ShellQuote(out_ / "registry") + " " + ShellQuote(VENTORCTL) + " --home " +
                      ShellQuote(home_.path()) + " --locale cs_CZ";
    for (const std::string& a : args) cmd += " " + ShellQuote(a);
    cmd += " 2>" + ShellQuote(out_ / "stderr");
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(SignalTest, StopSignalsRemoveWhatIsHalfWrittenAndEndWithTheirStatus) {
  home_.Write("brex/dlouha.brex", LongInvoice(200000));
  ventor::util::ForceDirectories(home_ / "pdf");
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const pid_t pid = Start({"convert", "dlouha.brex", "-o", home_ / "pdf/dlouha.pdf"});
    ASSERT_NE(AwaitTemporaryFile(home_ / "pdf"), "") << "the conversion wrote no PDF";
    EXPECT_FALSE(Temporaries(home_ / "brex_tmp").empty()) << "the load works in a folder of its own";
    ::kill(pid, signal);
    EXPECT_EQ(Wait(pid), 128 + signal);
    const std::string name = signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
    EXPECT_EQ(ventor::test::TempDir::Read(out_ / "stderr"),
              "ventorctl: přerušeno signálem " + name + "; rozpracované soubory jsou smazány.\n");
    EXPECT_TRUE(std::filesystem::is_empty(home_ / "pdf")) << name;
    EXPECT_TRUE(std::filesystem::is_empty(home_ / "brex_tmp")) << name;
  }
}

TEST_F(SignalTest, AWorkerKilledOutrightIsNamedWithItsPackageAndLeavesNothing) {
  for (const char* name : {"a", "b", "c"}) home_.Write(std::string("brex/") + name + ".brex", LongInvoice(100000));
  const std::string list = WriteList("seznam.txt", {"a", "b", "c"});
  const pid_t parent = Start({"convert", "--list", list, "--out-subfolder", "pdf", "-j", "2"});
  ventor::util::ForceDirectories(home_ / "pdf");
  const std::string temporary = AwaitTemporaryFile(home_ / "pdf");
  ASSERT_NE(temporary, "");
  // Our temporaries carry the pid of the process that writes them.
  const pid_t worker = static_cast<pid_t>(std::stoul(temporary.substr(12, 8), nullptr, 16));
  ASSERT_NE(worker, parent);
  ::kill(worker, SIGKILL);
  EXPECT_EQ(Wait(parent), 1);
  const std::string err = ventor::test::TempDir::Read(out_ / "stderr");
  EXPECT_NE(err.find("skončil signálem SIGKILL; balíček nebyl převeden."), std::string::npos) << err;
  EXPECT_NE(err.find("ventorctl: pomocný proces převádějící balíček "), std::string::npos) << err;
  int converted = 0;
  for (const char* name : {"a", "b", "c"}) {
    const bool lost = err.find(std::string("balíček ") + name + ".brex skončil") != std::string::npos;
    EXPECT_NE(lost, ventor::util::FileExists(home_ / (std::string("pdf/") + name + ".pdf"))) << name << err;
    converted += lost ? 0 : 1;
  }
  EXPECT_EQ(converted, 2);
  EXPECT_TRUE(Temporaries(home_ / "pdf").empty());
  EXPECT_TRUE(std::filesystem::is_empty(home_ / "brex_tmp"));
}

TEST_F(SignalTest, StoppingAParallelConversionStopsItsWorkers) {
  for (const char* name : {"a", "b"}) home_.Write(std::string("brex/") + name + ".brex", LongInvoice(200000));
  const std::string list = WriteList("seznam.txt", {"a", "b"});
  const pid_t parent = Start({"convert", "--list", list, "--out-subfolder", "pdf", "-j", "2"});
  ventor::util::ForceDirectories(home_ / "pdf");
  ASSERT_NE(AwaitTemporaryFile(home_ / "pdf"), "");
  ::kill(parent, SIGTERM);
  EXPECT_EQ(Wait(parent), 128 + SIGTERM);
  // The workers are gone with their temporaries: nothing is left, and nothing appears later.
  EXPECT_TRUE(Temporaries(home_ / "pdf").empty());
  EXPECT_TRUE(std::filesystem::is_empty(home_ / "brex_tmp"));
  EXPECT_FALSE(ventor::util::FileExists(home_ / "pdf/a.pdf") && ventor::util::FileExists(home_ / "pdf/b.pdf"));
}
