#include "resources/presenter.h"

#include <unistd.h>

#include <cstdio>

namespace ventor::resources {

namespace {

bool gConsoleLineShown = false;

// Messages to standard error; a question is answered Cancel, since nobody waits at a console.
class ConsoleMessagePresenter : public MessagePresenter {
 public:
  int ShowBox(const std::string& caption, const std::string& text, unsigned flags) override {
    ClearConsoleLine();
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    std::fflush(stderr);
    return (flags & 0x0F) == MB_OKCANCEL ? IDCANCEL : IDOK;
  }
};

// A progress line on standard error, redrawn in place, only when it is a terminal.
class ConsoleProgressPresenter : public ProgressPresenter {
 public:
  void Open(const std::string& caption, int max, int) override {
    active_ = StderrIsTerminal();
    caption_ = caption;
    max_ = max;
    lastPercent_ = -1;
  }
  void SetPosition(int bar, int position) override {
    if (!active_ || bar != 1) return;
    int percent = max_ > 0 ? static_cast<int>(100LL * position / max_) : 100;
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    char buf[8];
    std::snprintf(buf, sizeof buf, " %3d %%", percent);
    DrawConsoleLine(caption_ + buf);
  }
  void SetBarColor(int, uint32_t) override {}
  void Close() override {
    if (active_) ClearConsoleLine();
    active_ = false;
  }

 private:
  bool active_ = false;
  std::string caption_;
  int max_ = 0;
  int lastPercent_ = -1;
};

ConsoleMessagePresenter gConsoleMessages;
ConsoleProgressPresenter gConsoleProgress;
MessagePresenter* gMessages = nullptr;
ProgressPresenter* gProgress = nullptr;

}  // namespace

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void DrawConsoleLine(const std::string& text) {
  if (!StderrIsTerminal()) return;
  std::fprintf(stderr, "\r\033[K%s", text.c_str());
  std::fflush(stderr);
  gConsoleLineShown = true;
}

void ClearConsoleLine() {
  if (!gConsoleLineShown) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  gConsoleLineShown = false;
}

MessagePresenter& CurrentMessagePresenter() { return gMessages ? *gMessages : gConsoleMessages; }
ProgressPresenter& CurrentProgressPresenter() { return gProgress ? *gProgress : gConsoleProgress; }

MessagePresenter* SetMessagePresenter(MessagePresenter* presenter) {
  MessagePresenter* old = gMessages;
  gMessages = presenter;
  return old;
}

ProgressPresenter* SetProgressPresenter(ProgressPresenter* presenter) {
  ProgressPresenter* old = gProgress;
  gProgress = presenter;
  return old;
}

}  // namespace ventor::resources
