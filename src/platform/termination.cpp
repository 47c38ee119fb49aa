#include "platform/termination.h"

#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "util/temporaries.h"

namespace ventor::platform {

namespace {

std::atomic<bool> gStopping{false};

}  // namespace

bool StopRequested() { return gStopping.load(); }

void AwaitStopInProgress() {
  if (!gStopping.load()) return;
  for (;;) ::pause();
}

std::string SignalName(int signal) {
  const char* abbrev = ::sigabbrev_np(signal);
  return abbrev ? std::string("SIG") + abbrev : "signál č. " + std::to_string(signal);
}

void EndCleanlyOnSignals(const std::string& programName, std::function<void(int)> beforeEnd) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set, programName, beforeEnd = std::move(beforeEnd)] {
    int signal = 0;
    while (::sigwait(&set, &signal) != 0) {
    }
    gStopping = true;
    if (beforeEnd) beforeEnd(signal);
    util::RemoveLiveTemporaries();
    // On a line of its own, also after a progress line drawn in place.
    const std::string text = (::isatty(STDERR_FILENO) ? "\r\033[K" : "") + programName + ": přerušeno signálem " +
                             SignalName(signal) + "; rozpracované soubory jsou smazány.\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    ::_exit(128 + signal);
  }).detach();
}

}  // namespace ventor::platform
