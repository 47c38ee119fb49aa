// ventorctl convert: one package through the load's export type codes, or a list of packages
// as the PDF conversion commands of the job notices do, serially or by worker processes.
//
// A parallel list conversion starts N workers (this program with --worker), each with a
// temporary package folder and a database of its own, as every process has. The parent hands
// out the list's line numbers one at a time over a worker's standard input and reads back
// "number 1" (converted) or "number 0" on its standard output; each worker converts its lines exactly as the serial
// loop does, so the PDFs are the same.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>

#include "cli/commands.h"
#include "cli/console.h"
#include "package/convert.h"
#include "package/folders.h"
#include "package/globals.h"
#include "platform/locale.h"
#include "platform/termination.h"
#include "resources/presenter.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/temporaries.h"
#include "util/text_file.h"

extern char** environ;

namespace ventor::cli {

namespace {

// The conversion panel of a worker: the parent shows the progress.
class NoView : public package::ConversionView {
 public:
  void ShowInfo(const std::string&) override {}
  void HideInfo() override {}
  void ShowProgress(int) override {}
  void StepProgress() override {}
  void HideProgress() override {}
};

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

bool FormatOf(const std::string& name, package::ExportFormat& format, std::string& extension) {
  static const struct {
    const char* name;
    package::ExportFormat format;
    const char* extension;
  } kFormats[] = {{"pdf", package::ExportFormat::Pdf, ".pdf"},   {"txt", package::ExportFormat::Text, ".txt"},
                  {"csv", package::ExportFormat::Csv, ".csv"},   {"html", package::ExportFormat::Html, ".html"},
                  {"jpeg", package::ExportFormat::Jpeg, ".jpg"}, {"png", package::ExportFormat::Png, ".png"}};
  for (const auto& f : kFormats)
    if (name == f.name) {
      format = f.format;
      extension = f.extension;
      return true;
    }
  return false;
}

// The package's file name without its ".brex" (any letter case) and with the extension.
std::string OutputName(const std::string& packageName, const std::string& extension) {
  std::string base = packageName;
  if (base.size() > 5 && util::SameTextAscii(base.substr(base.size() - 5), ".brex")) base.resize(base.size() - 5);
  return base + extension;
}

int ConvertOne(Program& program, Options o) {
  if (o.positional.size() != 1) {
    std::fprintf(stderr, "ventorctl: convert potřebuje právě jeden balíček, nebo --list.\n\n%s", UsageText());
    return kExitUsage;
  }
  package::ExportTarget target;
  std::string extension;
  if (!FormatOf(o.format, target.format, extension)) {
    std::fprintf(stderr, "ventorctl: neznámý formát %s (pdf, txt, csv, html, jpeg, png).\n", o.format.c_str());
    return kExitUsage;
  }
  const bool image = target.format == package::ExportFormat::Jpeg || target.format == package::ExportFormat::Png;
  if (o.dpi && !image) {
    std::fprintf(stderr, "ventorctl: --dpi platí jen pro obrázky (jpeg, png).\n");
    return kExitUsage;
  }
  if ((o.ownerPassword || o.userPassword || !o.passwordFile.empty()) && target.format != package::ExportFormat::Pdf) {
    std::fprintf(stderr, "ventorctl: hesla lze použít jen pro PDF.\n");
    return kExitUsage;
  }
  // Passwords given in the environment protect PDFs only.
  if (std::string error; target.format == package::ExportFormat::Pdf && !ResolvePasswords(o, error)) {
    std::fprintf(stderr, "ventorctl: %s\n", error.c_str());
    return kExitUsage;
  }
  const bool protect = o.ownerPassword || o.userPassword;
  const std::string package = ResolvePackagePath(o.positional[0]);
  const std::string dir = util::ExtractFilePath(package), name = util::ExtractFileName(package);
  const std::string out = o.output.empty() ? dir + OutputName(name, extension) : Absolute(o.output);
  std::error_code ec;
  if (std::filesystem::equivalent(package, out, ec)) {
    std::fprintf(stderr, "ventorctl: výstup %s by přepsal balíček.\n", out.c_str());
    return kExitUsage;
  }
  target.outputDir = util::ExtractFilePath(out);
  util::RemoveStaleTemporaries(target.outputDir);
  target.fileName = util::ExtractFileName(out);
  target.refuseDataErrors = o.strict;
  if (o.dpi) target.imageResolution = o.dpi;
  target.ownerPassword = o.ownerPassword.value_or("");
  target.userPassword = o.userPassword.value_or("");
  package::Globals().pdfTarget = target;
  const bool done = package::LoadPackage(program.ctx, dir, name, protect ? package::kLoadPdfProtected : package::kLoadPdf);
  // What the engine could not do as the template asks (a script not run, an unknown object)
  // is no failure, but the package's author should learn of it.
  for (const std::string& warning : program.fr.FillWarnings()) std::fprintf(stderr, "%s: %s\n", name.c_str(), warning.c_str());
  return done ? kExitOk : kExitFailed;
}

// The pids of the workers that run, for StopWorkers on the signal thread.
std::mutex gWorkersLock;
std::vector<pid_t> gWorkers;

void Ended(pid_t pid) {
  std::lock_guard<std::mutex> guard(gWorkersLock);
  std::erase(gWorkers, pid);
}

// One worker process and the line it is converting.
struct Worker {
  pid_t pid = -1;
  int in = -1, out = -1;  // its standard input (we write), its standard output (we read)
  std::string buffer;
  int line = -1;          // the list line in hand, -1 when idle
};

bool StartWorker(Worker& w, const std::vector<std::string>& args) {
  int toChild[2], fromChild[2];
  if (::pipe2(toChild, O_CLOEXEC) != 0) return false;
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  // The worker takes the stop signals itself (they are blocked in this process).
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::unique_lock<std::mutex> guard(gWorkersLock);  // a stop signal finds it running or not started
  const int rc = ::posix_spawn(&w.pid, "/proc/self/exe", &actions, &attr, argv.data(), environ);
  if (rc == 0) gWorkers.push_back(w.pid);
  guard.unlock();
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  if (rc != 0) {
    ::close(toChild[1]);
    ::close(fromChild[0]);
    return false;
  }
  w.in = toChild[1];
  w.out = fromChild[0];
  return true;
}

bool Send(Worker& w, int line) {
  const std::string text = std::to_string(line) + "\n";
  if (::write(w.in, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return false;
  w.line = line;
  return true;
}

void Retire(Worker& w) {
  if (w.in >= 0) ::close(w.in);
  if (w.out >= 0) ::close(w.out);
  w.in = w.out = -1;
}

// A worker ended while it converted a list line: which package was lost and how, and away
// with what it left in the temporary package folder and the output folder.
void LostWorker(const std::string& line, bool protectedList, int status) {
  if (platform::StopRequested()) return;  // stopped by us: the end of the whole run says so
  const std::vector<package::ListEntry> entry = package::ListEntries({line}, protectedList);
  const std::string name =
      entry.empty() ? std::string() : util::Cp1250ToUtf8(util::Excerpt(entry[0].baseName)) + ".brex";
  std::string how = "skončil bez odpovědi";
  if (status >= 0 && WIFSIGNALED(status)) how = "skončil signálem " + platform::SignalName(WTERMSIG(status));
  else if (status >= 0 && WIFEXITED(status)) how = "skončil s kódem " + std::to_string(WEXITSTATUS(status));
  resources::ClearConsoleLine();
  std::fprintf(stderr, "ventorctl: pomocný proces převádějící balíček %s %s; balíček nebyl převeden.\n", name.c_str(),
               how.c_str());
  util::RemoveStaleTemporaries(package::SharedTempPackageDir());
  util::RemoveStaleTemporaries(package::Globals().pdfTarget.outputDir);
}

int ConvertListParallel(const Options& o, const std::vector<std::string>& lines, package::ConversionView& view) {
  std::deque<int> pending;
  int converted = 0, packages = 0;
  view.ShowProgress(static_cast<int>(lines.size()));
  int done = 0;
  auto finished = [&](bool ok) {
    ++done;
    if (ok) ++converted;
    view.StepProgress();
    view.ShowInfo(std::string(package::kConvertingText) + " (" + std::to_string(done) + ")");
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) {
      ++done;
      view.StepProgress();
    } else {
      pending.push_back(static_cast<int>(i));
      ++packages;
    }
  }

  std::vector<std::string> args = {"ventorctl", "convert", "--worker", "--list", Absolute(o.list),
                                   "--out-subfolder", *o.outSubfolder, "--home", package::Globals().programDir,
                                   "--locale", platform::ResolveLocale(o.locale).name().toStdString(),
                                   "--package-locale", package::Globals().loadSettings.packageLocale};
  if (o.protectedList) args.push_back("--protected");
  if (o.strict) args.push_back("--strict");
  std::vector<Worker> workers(static_cast<size_t>(std::min<int>(o.jobs, static_cast<int>(pending.size()))));
  for (Worker& w : workers) {
    if (!StartWorker(w, args)) {
      std::fprintf(stderr, "ventorctl: nelze spustit pomocný proces.\n");
      continue;
    }
    if (!pending.empty() && Send(w, pending.front())) pending.pop_front();
    if (pending.empty()) {
      ::close(w.in);
      w.in = -1;
    }
  }

  for (;;) {
    std::vector<pollfd> fds;
    std::vector<Worker*> owners;
    for (Worker& w : workers)
      if (w.out >= 0) {
        fds.push_back({w.out, POLLIN, 0});
        owners.push_back(&w);
      }
    if (fds.empty()) break;
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].revents == 0) continue;
      Worker& w = *owners[k];
      char buf[256];
      const ssize_t n = ::read(w.out, buf, sizeof buf);
      if (n <= 0) {
        // The worker ended: a line it held counts as not converted, and the user learns which.
        Retire(w);
        int status = 0;
        const bool reaped = w.pid > 0 && ::waitpid(w.pid, &status, 0) == w.pid;
        if (w.pid > 0) Ended(w.pid);
        w.pid = -1;
        if (w.line >= 0) {
          LostWorker(lines[static_cast<size_t>(w.line)], o.protectedList, reaped ? status : -1);
          finished(false);
        }
        w.line = -1;
        continue;
      }
      w.buffer.append(buf, static_cast<size_t>(n));
      for (size_t nl; (nl = w.buffer.find('\n')) != std::string::npos;) {
        const std::string reply = w.buffer.substr(0, nl);
        w.buffer.erase(0, nl + 1);
        finished(reply.size() >= 2 && reply.back() == '1');
        w.line = -1;
        if (!pending.empty() && w.in >= 0 && Send(w, pending.front())) {
          pending.pop_front();
        } else if (w.in >= 0) {
          ::close(w.in);
          w.in = -1;
        }
      }
    }
  }
  for (Worker& w : workers)
    if (w.pid > 0) {
      ::waitpid(w.pid, nullptr, 0);
      Ended(w.pid);
    }
  // Lines no worker could take (every worker gone) are not converted.
  for (size_t i = 0; i < pending.size(); ++i) finished(false);
  return converted == packages ? kExitOk : kExitFailed;
}

int ConvertList(Program& program, const Options& o) {
  if (!o.positional.empty() || !o.outSubfolder || !o.output.empty() || o.ownerPassword || o.userPassword ||
      !o.passwordFile.empty() ||
      o.format != "pdf") {
    std::fprintf(stderr,
                 "ventorctl: convert --list potřebuje --out-subfolder a žádný balíček, -o, --format ani hesla.\n\n%s",
                 UsageText());
    return kExitUsage;
  }
  ConsoleConversionView view;
  package::Globals().pdfTarget.refuseDataErrors = o.strict;
  resources::NoProgress quiet;
  resources::ProgressPresenter* previous = resources::SetProgressPresenter(&quiet);
  const std::string list = Absolute(o.list);
  const std::string dir = util::ExtractFilePath(list), file = util::ExtractFileName(list);
  int status;
  if (o.jobs <= 1) {
    const package::ConversionResult r =
        o.protectedList ? package::ConvertListToPdfProtected(program.ctx, view, dir, file, *o.outSubfolder)
                        : package::ConvertListToPdf(program.ctx, view, dir, file, *o.outSubfolder);
    status = r.allConverted() ? kExitOk : kExitFailed;
  } else if (!package::StartConversion(view, *o.outSubfolder)) {
    status = kExitFailed;
  } else {
    try {
      status = ConvertListParallel(o, package::ReadListFile(list), view);
    } catch (const util::FileError& e) {
      resources::CurrentMessagePresenter().ShowBox("Ventor", e.what(), resources::MB_ICONERROR | resources::MB_OK);
      status = kExitFailed;
    }
    package::EndConversion(view);
  }
  resources::SetProgressPresenter(previous);
  return status;
}

}  // namespace

void StopWorkers(int signal) {
  std::vector<pid_t> running;
  {
    std::lock_guard<std::mutex> guard(gWorkersLock);
    running = gWorkers;
  }
  for (pid_t pid : running) ::kill(pid, signal == SIGINT ? SIGINT : SIGTERM);
  // A few seconds for them to remove their temporaries.
  for (int round = 0; round < 250 && !running.empty(); ++round) {
    std::erase_if(running, [](pid_t pid) {
      const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
      return r == pid || (r < 0 && errno == ECHILD);
    });
    if (!running.empty()) ::usleep(20000);
  }
}

std::string ResolvePackagePath(const std::string& given) {
  if (given.find('/') == std::string::npos && !util::FileExists(given)) {
    const std::string inPackageFolder = package::Globals().packageDir + given;
    if (util::FileExists(inPackageFolder)) return inPackageFolder;
  }
  return Absolute(given);
}

int RunConvert(Program& program, const Options& options) {
  return options.list.empty() ? ConvertOne(program, options) : ConvertList(program, options);
}

int RunConvertWorker(Program& program, const Options& o) {
  NoView view;
  resources::NoProgress quiet;
  resources::SetProgressPresenter(&quiet);
  if (o.list.empty() || !o.outSubfolder || !package::StartConversion(view, *o.outSubfolder)) return kExitUsage;
  package::Globals().pdfTarget.refuseDataErrors = o.strict;

  int status = kExitOk;
  try {
    const std::vector<std::string> lines = package::ReadListFile(o.list);
    char buf[64];
    while (std::fgets(buf, sizeof buf, stdin)) {
      const long line = std::strtol(buf, nullptr, 10);
      bool ok = false;
      if (line >= 0 && static_cast<size_t>(line) < lines.size()) {
        const std::vector<package::ListEntry> entry =
            package::ListEntries({lines[static_cast<size_t>(line)]}, o.protectedList);
        if (!entry.empty()) {
          const std::string base = util::Cp1250ToUtf8(entry[0].baseName);
          ok = package::ConvertPackage(program.ctx, base + ".brex", base + ".pdf", entry[0].ownerPassword,
                                       entry[0].userPassword,
                                       o.protectedList ? package::kLoadPdfProtected : package::kLoadPdf);
        }
      }
      std::printf("%ld %d\n", line, ok ? 1 : 0);
      std::fflush(stdout);
    }
  } catch (const util::FileError& e) {
    resources::CurrentMessagePresenter().ShowBox("Ventor", e.what(), resources::MB_ICONERROR | resources::MB_OK);
    status = kExitFailed;
  }
  program.database.CloseDatabase(package::Globals().currentAlias);
  return status;
}

}  // namespace ventor::cli
