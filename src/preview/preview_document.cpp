#include "preview/preview_document.h"

#include <exception>
#include <new>

#include "package/loader.h"

namespace ventor::preview {

namespace {

// How often the window hears of new pages while the fill runs.
constexpr int kPollMs = 25;

}  // namespace

PreviewDocument::PreviewDocument(const report::PreparedReport& report, QObject* parent)
    : QObject(parent), report_(report) {
  index_.scan(report);
  announced_ = index_.count();
}

PreviewDocument::PreviewDocument(const report::PreparedReport& report, Fill fill, QObject* parent)
    : QObject(parent), report_(report), state_(State::Filling) {
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, &PreviewDocument::poll);
  poll_.start();
  thread_ = std::thread([this, fill = std::move(fill)] {
    try {
      result_ = fill([this](int) { return !stop_.load(std::memory_order_relaxed); }, &index_);
    } catch (const std::bad_alloc&) {
      failure_ = package::kNoMemoryText;
    } catch (const std::exception& e) {
      failure_ = e.what();
      if (failure_.empty()) failure_ = "neznámá chyba";
    }
    done_.store(true, std::memory_order_release);
  });
}

PreviewDocument::~PreviewDocument() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void PreviewDocument::cancel() { stop_ = true; }

void PreviewDocument::wait() {
  if (thread_.joinable()) thread_.join();
  if (state_ == State::Filling) poll();
}

void PreviewDocument::poll() {
  const bool done = done_.load(std::memory_order_acquire);
  const int n = index_.count();
  if (n != announced_) {
    announced_ = n;
    emit pagesAdded(n);
  }
  if (done) ended();
}

void PreviewDocument::ended() {
  if (state_ != State::Filling) return;
  poll_.stop();
  if (thread_.joinable()) thread_.join();
  warnings_ = result_.warnings;
  if (!failure_.empty()) {
    state_ = State::Failed;
    error_ = QString::fromStdString(failure_);
  } else if (result_.cancelled) {
    state_ = State::Cancelled;
  } else {
    state_ = State::Finished;
  }
  const int n = index_.count();
  if (n != announced_) {
    announced_ = n;
    emit pagesAdded(n);
  }
  emit fillEnded();
}

}  // namespace ventor::preview
