#include "app/job_notices.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <algorithm>
#include <exception>

#include "app/jobs.h"
#include "package/globals.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/text_file.h"

namespace ventor::app {

namespace {

using platform::NoticeResult;

// The PDF values of a conversion (the file name and the passwords of a protected list) are
// kept no longer than the conversion needs them.
void ForgetPdfValues() {
  package::ExportTarget& t = package::Globals().pdfTarget;
  t.fileName.clear();
  t.ownerPassword.clear();
  t.userPassword.clear();
}

NoticeResult ConversionResult(const package::ConversionResult& r) {
  return r.allConverted() ? NoticeResult::Converted : NoticeResult::Failed;
}

}  // namespace

JobNotices::JobNotices(NoticeWindow& window, package::PreviewPresenter* preview)
    : window_(window), watched_(*this, preview) {}

bool JobNotices::WMCopyData(uint32_t command, std::string_view record, Reply reply) {
  const std::optional<platform::JobNotice> notice = platform::ParseNoticeRecord(command, record);
  if (!notice) return false;
  // Nothing converts now: the values of the last conversion go.
  if (!running_) ForgetPdfValues();
  try {
    Handle(*notice, reply);
  } catch (const std::exception&) {
    // A notice that fails ends quietly; the entries already made stay.
  }
  if (reply) reply(NoticeResult::Dropped);  // not taken on by any step
  return true;
}

void JobNotices::Handle(const platform::JobNotice& n, Reply& reply) {
  window_.MinimiseApplication(n.minimise != 0);
  if (n.fileName.empty() || n.folder.empty()) return;
  const std::string folder = util::Cp1250ToUtf8(n.folder);
  const std::string fileName = util::Cp1250ToUtf8(n.fileName);
  const std::string path = util::Cp1250ToUtf8((n.folder + n.fileName).substr(0, kNoticePathLimit));
  if (!util::FileExists(path) && !util::DirectoryExists(path)) return;

  Job job{Work::Open, folder, fileName, util::Cp1250ToUtf8(n.outputSubfolder), {}};
  switch (n.command) {
    case platform::kCommandConvertList: job.work = Work::ConvertList; break;
    case platform::kCommandConvertListAndEnd: job.work = Work::ConvertListAndEnd; break;
    case platform::kCommandConvertListProtected: job.work = Work::ConvertListProtected; break;
    case platform::kCommandConvertOneAndOpen: job.work = Work::ConvertOneAndOpen; break;
    default: break;
  }
  if (job.work != Work::Open) {
    job.reply = std::move(reply);
    reply = {};
    Enqueue(std::move(job));
    return;
  }

  // The same job announced again (names compared upper-cased in code page 1250) is listed once.
  JobState& jobs = Jobs();
  const std::string upperName = util::UpperCaseCp1250(n.fileName), upperFolder = util::UpperCaseCp1250(n.folder);
  const bool listed = std::any_of(jobs.ExternalFiles.begin(), jobs.ExternalFiles.end(), [&](const TExternalFile& e) {
    return util::UpperCaseCp1250(util::Utf8ToCp1250(e.FileName)) == upperName &&
           util::UpperCaseCp1250(util::Utf8ToCp1250(e.Folder)) == upperFolder;
  });
  if (!listed) {
    jobs.LastAnnounced = fileName;
    jobs.ExternalFiles.push_back(TExternalFile{fileName, folder, util::Cp1250ToUtf8(n.note), {0, n.flagA, n.flagB, 1}});
  }
  if (jobs.DesignerOpen) {
    const std::string sound = package::Globals().resourceDir + kWaitSound;
    if (util::FileExists(sound)) window_.PlaySoundAsync(sound);
    if (reply) reply(NoticeResult::Listed);
    reply = {};
    return;
  }
  window_.EnableCurrentJobs();
  window_.ShowUserPage();
  job.reply = std::move(reply);
  reply = {};
  Enqueue(std::move(job));
}

void JobNotices::Enqueue(Job job) {
  queue_.push_back(std::move(job));
  UpdateJobPending();
  window_.PostOpening();
}

void JobNotices::bExOpenFileKeyUp() {
  // One load at a time: the end of the running one, or the closing of the preview, asks again.
  if (running_ || previewsOpen_ > 0 || queue_.empty()) return;
  Job job = std::move(queue_.front());
  queue_.pop_front();
  running_ = true;
  openingRuns_ = job.work == Work::Open;
  if (!openingRuns_) ForgetPdfValues();
  runningReply_ = std::move(job.reply);
  try {
    Run(job);
  } catch (const std::exception&) {
    Answer(NoticeResult::Failed);
  }
  Answer(NoticeResult::Failed);  // a job that ended without an answer of its own
  running_ = false;
  openingRuns_ = false;
  UpdateJobPending();
  if (!queue_.empty()) window_.PostOpening();
}

void JobNotices::Run(Job& job) {
  package::LoaderContext* ctx = window_.Loader();
  if (!ctx) return;
  package::ConversionView& panel = window_.ConversionPanel();
  switch (job.work) {
    case Work::Open: {
      window_.ShowCurrentJobs();
      const package::LoadOutcome out = package::LoadPackageOutcome(*ctx, job.folder, job.fileName, package::kLoadPreview);
      // A preview that was shown has answered already.
      Answer(out.result == package::LoadOutcome::Result::Ok ? NoticeResult::Opened : NoticeResult::Failed);
      return;
    }
    case Work::ConvertList:
    case Work::ConvertListAndEnd: {
      const package::ConversionResult r =
          package::ConvertListToPdf(*ctx, panel, job.folder, job.fileName, job.outputSubfolder);
      ForgetPdfValues();
      Answer(ConversionResult(r));
      if (job.work == Work::ConvertListAndEnd) window_.HaltProgram();
      return;
    }
    case Work::ConvertListProtected: {
      const package::ConversionResult r =
          package::ConvertListToPdfProtected(*ctx, panel, job.folder, job.fileName, job.outputSubfolder);
      ForgetPdfValues();
      Answer(ConversionResult(r));
      return;
    }
    case Work::ConvertOneAndOpen: {
      const package::ConversionResult r = package::ConvertPackageToPdf(*ctx, panel, job.fileName, job.outputSubfolder);
      // The PDF is opened also when the conversion failed (the viewer then says the file is
      // missing), but never a file of an earlier conversion: when the output folder or the
      // package's name was refused, no PDF of this job has a name to open.
      const package::ExportTarget& t = package::Globals().pdfTarget;
      if (r.started && !t.fileName.empty()) window_.OpenDocument(t.outputDir + t.fileName);
      ForgetPdfValues();
      Answer(ConversionResult(r));
      window_.HaltProgram();
      return;
    }
  }
}

void JobNotices::Answer(NoticeResult result) {
  if (!runningReply_) return;
  Reply reply = std::move(runningReply_);
  runningReply_ = {};
  reply(result);
}

void JobNotices::UpdateJobPending() {
  Jobs().JobPending = openingRuns_ ||
               std::any_of(queue_.begin(), queue_.end(), [](const Job& j) { return j.work == Work::Open; });
}

void JobNotices::WatchedPreview::ShowModal(package::TdmFR& fr) {
  // The job whose preview this is has been opened: its sender need not wait for the user.
  if (notices_.running_) notices_.Answer(NoticeResult::Opened);
  ++notices_.previewsOpen_;
  struct Closed {
    JobNotices& n;
    ~Closed() {
      --n.previewsOpen_;
      if (!n.queue_.empty()) n.window_.PostOpening();
    }
  } closed{notices_};
  if (inner_) inner_->ShowModal(fr);
}

void WindowConversionView::ShowInfo(const std::string& utf8Text) {
  label_->setText(QString::fromStdString(utf8Text));
  panel_->show();
  panel_->repaint();
}

void WindowConversionView::HideInfo() { panel_->hide(); }

void WindowConversionView::ShowProgress(int max) {
  bar_->setRange(0, max);
  bar_->setValue(0);
  bar_->show();
}

void WindowConversionView::StepProgress() {
  bar_->setValue(bar_->value() + 1);
  bar_->repaint();
}

void WindowConversionView::HideProgress() { bar_->hide(); }

}  // namespace ventor::app
