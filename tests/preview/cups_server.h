// A private CUPS server with a cups-pdf queue for the print tests: its own configuration,
// spool and output folders under a temporary folder, and its own socket, which the process
// then prints to (CUPS_SERVER). cupsd runs its filters as the user lp, and cups-pdf reads its
// configuration from /etc/cups, so the server needs root; without root or without CUPS the
// tests that need it are skipped with the reason.
#pragma once

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace ventor::test {

class CupsServer {
 public:
  CupsServer() {
    if (::geteuid() != 0) {
      why_ = "the private CUPS server needs root";
      return;
    }
    if (!std::filesystem::exists("/usr/sbin/cupsd") || !std::filesystem::exists("/usr/lib/cups/backend/cups-pdf")) {
      why_ = "cups-daemon or printer-driver-cups-pdf is not installed (scripts/install-deps.sh)";
      return;
    }
    // Short: the socket's path must fit a socket address.
    std::string tmpl = "/tmp/vcups-XXXXXX";
    if (!::mkdtemp(tmpl.data())) return;
    dir_ = tmpl;
    ::chmod(dir_.c_str(), 0755);
    for (const char* sub : {"run", "log", "spool", "cache", "out"}) std::filesystem::create_directories(dir_ + "/" + sub);
    ::chmod((dir_ + "/spool").c_str(), 01777);
    ::chmod((dir_ + "/out").c_str(), 01777);
    queue_ = "ventor_test_" + std::to_string(::getpid());
    std::ofstream(dir_ + "/cupsd.conf") << "Listen " << dir_ << "/run/cups.sock\nLogLevel info\n"
                                        << "ErrorLog " << dir_ << "/log/error_log\nWebInterface No\n"
                                        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                        << "</Policy>\n";
    std::ofstream(dir_ + "/cups-files.conf")
        << "ServerRoot " << dir_ << "\nRequestRoot " << dir_ << "/spool\nCacheDir " << dir_ << "/cache\nStateDir "
        << dir_ << "/run\nTempDir " << dir_ << "/spool\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
        << "Printcap " << dir_ << "/printcap\nUser lp\nGroup lp\nSystemGroup root\nFileDevice Yes\n"
        << "Sandboxing Relaxed\nErrorLog " << dir_ << "/log/error_log\nAccessLog " << dir_
        << "/log/access_log\nPageLog " << dir_ << "/log/page_log\n";
    conf_ = "/etc/cups/cups-pdf-" + queue_ + ".conf";
    std::ofstream(conf_) << "Out " << dir_ << "/out\nAnonDirName " << dir_ << "/out\nLabel 0\nGrp root\n";
    pid_ = ::fork();
    if (pid_ == 0) {
      // The server ends with the test, however it ends, and keeps none of its output streams
      // open (a test runner waits for those to close).
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int null = ::open("/dev/null", O_RDWR);
      for (int fd : {0, 1, 2}) ::dup2(null, fd);
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (dir_ + "/cupsd.conf").c_str(), "-s",
              (dir_ + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The client tools read the variable; this process may have asked CUPS before, and the
    // library keeps the server it found then.
    ::setenv("CUPS_SERVER", (dir_ + "/run/cups.sock").c_str(), 1);
    cupsSetServer((dir_ + "/run/cups.sock").c_str());
    for (int i = 0; i < 100 && !std::filesystem::exists(dir_ + "/run/cups.sock"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The job reaches cups-pdf as PostScript; made by pdftocairo, its text survives Ghostscript
    // (Ghostscript's own conversion leaves glyphs without their letters).
    if (Shell("lpadmin -p " + queue_ + " -E -v cups-pdf:/" + queue_ +
              " -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd -o pdftops-renderer-default=pdftocairo") != 0) {
      why_ = "lpadmin could not add the cups-pdf queue";
      return;
    }
    Shell("lpadmin -d " + queue_);
    ready_ = true;
  }
  ~CupsServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (!conf_.empty()) std::filesystem::remove(conf_);
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  bool ready() const { return ready_; }
  const std::string& why() const { return why_; }
  const std::string& queue() const { return queue_; }

  // Runs a command of the CUPS client tools against this server; its exit status.
  static int Shell(const std::string& command) {
    const int rc = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  // The PDF files printed so far.
  std::vector<std::string> Printed() const {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir_ + "/out"))
      if (e.path().extension() == ".pdf") files.push_back(e.path().string());
    return files;
  }
  // Waits until the queue has no job left and `count` files have been printed; the files.
  std::vector<std::string> WaitPrinted(size_t count, int seconds = 60) const {
    for (int i = 0; i < seconds * 10; ++i) {
      std::vector<std::string> files = Printed();
      if (files.size() >= count && Shell("test -z \"$(lpstat -o " + queue_ + ")\"") == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // cups-pdf closes the file
        return Printed();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return Printed();
  }
  void Clear() const {
    for (const std::string& f : Printed()) std::filesystem::remove(f);
  }

 private:
  std::string dir_, conf_, queue_, why_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace ventor::test
