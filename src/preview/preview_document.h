// The report a preview shows, and the fill that prepares it while the preview is open.
//
// The fill runs on a thread of the document's own; its pages appear in the prepared report
// (readable from any thread) and in the page index as they come. The window learns of them
// from pagesAdded, which the document sends from the window's thread at most every few
// milliseconds, and of the end from fillEnded. Closing the window cancels the fill: it stops
// after the page it lays out, and the document's destructor waits for that.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "preview/page_index.h"
#include "report/fill/fill.h"
#include "report/pages/prepared.h"

namespace ventor::preview {

class PreviewDocument : public QObject {
  Q_OBJECT

 public:
  // Fills the report with the given progress (false stops it) and second sink.
  using Fill = std::function<report::FillResult(const std::function<bool(int)>& progress, report::PageSink* observer)>;

  enum class State { Filling, Finished, Cancelled, Failed };

  // A report prepared before: every page is there.
  explicit PreviewDocument(const report::PreparedReport& report, QObject* parent = nullptr);
  // A report that `fill` prepares into `report`, started at once on the document's thread.
  PreviewDocument(const report::PreparedReport& report, Fill fill, QObject* parent = nullptr);
  ~PreviewDocument() override;

  const report::PreparedReport& report() const { return report_; }
  const PageIndex& index() const { return index_; }
  // The pages the window has been told of (pagesAdded); the index may already know more.
  int pageCount() const { return announced_; }
  State state() const { return state_; }
  bool filling() const { return state_ == State::Filling; }
  // Every page is there and will not change (the fill ended without fault or stop).
  bool complete() const { return state_ == State::Finished; }
  // Why the fill failed (Czech), for State::Failed.
  const QString& error() const { return error_; }
  // What the fill said the user should know (Czech), once it has ended.
  const std::vector<std::string>& warnings() const { return warnings_; }

  // Asks the fill to stop after its page; fillEnded follows.
  void cancel();
  // Waits for the fill's thread to end (the window's thread is blocked meanwhile).
  void wait();

 signals:
  void pagesAdded(int count);
  void fillEnded();

 private:
  void poll();
  void ended();

  const report::PreparedReport& report_;
  PageIndex index_;
  State state_ = State::Finished;
  int announced_ = 0;
  QString error_;
  std::vector<std::string> warnings_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  // Written by the fill's thread before done_ is set.
  report::FillResult result_;
  std::string failure_;
  std::thread thread_;
  QTimer poll_;
};

}  // namespace ventor::preview
