// The job notices of the source programs: WMCopyData takes a notice, bExOpenFileKeyUp opens
// the jobs it announced.
//
// A notice for the commands 2 to 5 asks for PDF files; any other command announces a print
// job, which is listed in ExternalFiles (jobs.h) and opened in the preview. The work a notice
// asks for never runs inside the notice's handler: it waits in one queue, in the order the
// notices came, and runs from the event loop (a queued call, so also inside a dialog's or a
// message box's loop) once nothing else loads: while a preview is open or another job of
// the queue runs, the queue waits, and it goes on when that has ended. So two jobs announced
// in quick succession open both, each once, in their order, and no load ever starts inside
// another one (they share the one database).
//
// The window's side of this is NoticeWindow; TFormVentor implements it, tests record it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "package/convert.h"
#include "package/dm_fr.h"
#include "package/loader.h"
#include "platform/job_notice.h"
#include "platform/single_instance.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace ventor::app {

// The file of the resource folder played when a job arrives while the designer is open.
inline constexpr const char* kWaitSound = "wait.wav";
// The longest path a notice's Folder + FileName is tested with (characters).
inline constexpr size_t kNoticePathLimit = 228;

class NoticeWindow {
 public:
  virtual ~NoticeWindow() = default;
  // Minimises the program, or restores it when minimised.
  virtual void MinimiseApplication(bool minimise) = 0;
  virtual void ShowUserPage() = 0;
  // Enables the button "Aktuálně".
  virtual void EnableCurrentJobs() = 0;
  // Shows the list of current jobs (mmAktualneClick).
  virtual void ShowCurrentJobs() = 0;
  // Asks for bExOpenFileKeyUp from the event loop.
  virtual void PostOpening() = 0;
  virtual void PlaySoundAsync(const std::string& file) = 0;
  // Opens a document in the user's program for it (a PDF in the PDF viewer).
  virtual void OpenDocument(const std::string& path) = 0;
  virtual void HaltProgram() = 0;
  // The modules loads run on; null when the run has none.
  virtual package::LoaderContext* Loader() = 0;
  // The information panel and the progress bar of conversions.
  virtual package::ConversionView& ConversionPanel() = 0;
};

class JobNotices {
 public:
  using Reply = platform::SingleInstance::NoticeReply;

  // preview: the preview that loads show (none: a run without a screen, nothing is shown);
  // the window's loads go through Preview() instead.
  JobNotices(NoticeWindow& window, package::PreviewPresenter* preview);

  // WMCopyData: takes one notice (its record, code page 1250 texts). False when the record is
  // malformed (shorter than 292 bytes, a length byte beyond its field): dropped unread. reply,
  // when given, learns what became of the job.
  bool WMCopyData(uint32_t command, std::string_view record, Reply reply = {});
  // bExOpenFileKeyUp: runs the next job of the queue unless a load is under way; runs again
  // by itself while jobs wait.
  void bExOpenFileKeyUp();

  // The window's preview: the installed one, watched so that the queue waits while it is open.
  package::PreviewPresenter& Preview() { return watched_; }
  bool PreviewOpen() const { return previewsOpen_ > 0; }
  size_t Waiting() const { return queue_.size(); }

 private:
  enum class Work { Open, ConvertList, ConvertListAndEnd, ConvertListProtected, ConvertOneAndOpen };
  struct Job {
    Work work = Work::Open;
    std::string folder, fileName, outputSubfolder;  // UTF-8, as the file system names them
    Reply reply;
  };
  class WatchedPreview : public package::PreviewPresenter {
   public:
    WatchedPreview(JobNotices& notices, package::PreviewPresenter* inner) : notices_(notices), inner_(inner) {}
    void ShowModal(package::TdmFR& fr) override;

   private:
    JobNotices& notices_;
    package::PreviewPresenter* inner_;
  };

  void Handle(const platform::JobNotice& notice, Reply& reply);
  void Enqueue(Job job);
  void Run(Job& job);
  void Answer(platform::NoticeResult result);
  void UpdateJobPending();

  NoticeWindow& window_;
  WatchedPreview watched_;
  std::deque<Job> queue_;
  bool running_ = false;
  bool openingRuns_ = false;
  int previewsOpen_ = 0;
  // The sender of the job that runs, until it has its answer.
  Reply runningReply_;
};

// The conversion panel on the main window: the information panel and the progress bar below
// the list, repainted at once, as the conversion runs on the window's thread.
class WindowConversionView : public package::ConversionView {
 public:
  WindowConversionView(QWidget* panel, QLabel* label, QProgressBar* bar) : panel_(panel), label_(label), bar_(bar) {}
  void ShowInfo(const std::string& utf8Text) override;
  void HideInfo() override;
  void ShowProgress(int max) override;
  void StepProgress() override;
  void HideProgress() override;

 private:
  QWidget* panel_;
  QLabel* label_;
  QProgressBar* bar_;
};

}  // namespace ventor::app
