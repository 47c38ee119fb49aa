// How keyed messages and progress reach the user: a window, a terminal, or a test.
//
// The logic of the message catalogue and of the progress operations lives in E_Message and
// U_Mess; presenters only show what those decide. The program installs one presenter of
// each kind at start-up (the GUI's windows, or the console for ventorctl); tests install
// scripted ones.
#pragma once

#include <cstdint>
#include <string>

namespace ventor::resources {

// Message-box flags and results, with the values of the platform the packages come from.
inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_OKCANCEL = 0x01;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // Shows a modal box (texts in UTF-8) and returns the button pressed (IDOK, IDCANCEL).
  virtual int ShowBox(const std::string& caption, const std::string& text, unsigned flags) = 0;
};

class ProgressPresenter {
 public:
  virtual ~ProgressPresenter() = default;
  // Opens the progress display with a first bar of range 0..max and, when max2 is not -1,
  // a second bar of range 0..max2. Caption in UTF-8.
  virtual void Open(const std::string& caption, int max, int max2) = 0;
  virtual void SetPosition(int bar, int position) = 0;  // bar 1 or 2
  virtual void SetBarColor(int bar, uint32_t rgb) = 0;
  virtual void Close() = 0;
  // Offers the user a way to stop the work while the display is open; without it nothing can
  // be cancelled.
  virtual void OfferCancel() {}
  // Whether the user asked to stop the work since the display opened.
  virtual bool CancelRequested() { return false; }
};

// Shows no progress: work whose progress is shown elsewhere, or nowhere (tools, benchmarks).
class NoProgress : public ProgressPresenter {
 public:
  void Open(const std::string&, int, int) override {}
  void SetPosition(int, int) override {}
  void SetBarColor(int, uint32_t) override {}
  void Close() override {}
};

// The console's transient line on standard error, where progress is drawn in place. It is
// drawn only when standard error is a terminal, and cleared before a message is written, so
// that messages stand on lines of their own.
bool StderrIsTerminal();
void DrawConsoleLine(const std::string& text);
void ClearConsoleLine();

// The installed presenters; before anything is installed, messages go to the console.
MessagePresenter& CurrentMessagePresenter();
ProgressPresenter& CurrentProgressPresenter();
// Installs presenters (not owned; nullptr restores the default) and returns the previous ones.
MessagePresenter* SetMessagePresenter(MessagePresenter* presenter);
ProgressPresenter* SetProgressPresenter(ProgressPresenter* presenter);

}  // namespace ventor::resources
