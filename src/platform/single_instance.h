// One running print manager per user and program folder, and the channel other processes of
// the same user reach it through.
//
// The running instance holds a lock file and listens on a local socket beside it, both in a
// folder only its user may enter ($XDG_RUNTIME_DIR, else "ventor-<uid>" under the temporary
// folder, mode 0700), named after the program folder. A connection from another user is
// refused on its credentials (SO_PEERCRED) before anything is read. Every request begins with
// one byte of its kind:
//
//   'F'  come to the front: the instance shows its window and answers 'A'.
//   'J'  a job notice: the 4-byte command code (little endian) and the 292-byte record
//        follow (job_notice.h); the instance answers 'A' when its handler took the notice,
//        'R' when the record is malformed or nobody takes notices, and closes.
//   'W'  the same, but after 'A' the connection stays open until the job has been dealt with,
//        and one more byte tells how (NoticeResult).
//
// One request per connection. Bytes beyond a frame are never read (the socket buffers no
// more than one frame); a connection that has not sent its whole frame within the frame
// timeout is closed. Nothing here waits on a socket: the event loop stays free.
//
// A second start finds the lock held, asks 'F' and ends once the answer has come; an instance
// that holds the lock but does not answer within the time given counts as hung. A socket file
// whose lock nobody holds was left by an instance that was killed: the next start removes it
// and listens in its place.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/job_notice.h"

class QLocalServer;
class QLocalSocket;

namespace ventor::platform {

inline constexpr char kRequestFront = 'F';
inline constexpr char kRequestNotice = 'J';
inline constexpr char kRequestNoticeWait = 'W';
inline constexpr char kReplyAccepted = 'A';
inline constexpr char kReplyRefused = 'R';
// What became of a job whose sender waits ('W').
enum class NoticeResult : char {
  Opened = 'O',     // the package was loaded and its preview shown
  Converted = 'C',  // every PDF of the conversion was written
  Failed = 'E',     // the load or a conversion failed (the print manager showed why)
  Dropped = 'D',    // an empty name or folder, or no such file: nothing was done
  Listed = 'L',     // the designer is open: the job only stands in the list of current jobs
};
// How long a connection may take to send its request.
inline constexpr int kFrameTimeoutMs = 5000;
// How long a second start waits for the running instance's answer.
inline constexpr int kInstanceAnswerMs = 2000;

// The folder of the lock and socket files, with a trailing '/'; nothing when no private
// folder can be had.
std::optional<std::string> PrivateRuntimeDir();
// The socket's path for a program folder inside that folder; the lock file is this + ".lock".
std::string InstanceSocketPath(const std::string& runtimeDir, const std::string& programDir);

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Claim {
    First,              // this process is the running instance now
    OtherActivated,     // another instance runs and came to the front
    OtherNotAnswering,  // another instance holds the lock but did not answer in time
  };
  // Sends the result of a waited-for notice and closes its connection; a sender that has gone
  // meanwhile is no error. Empty for a sender that does not wait.
  using NoticeReply = std::function<void(NoticeResult)>;
  // Takes a notice; false when its record is malformed and the notice is dropped. Called
  // before the sender has its answer, so it must not wait for anything: the work a notice asks
  // for is done later, and reply (when given) is called once it is.
  using NoticeHandler = std::function<bool(uint32_t command, const QByteArray& record, NoticeReply reply)>;

  explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Takes the lock and listens, or asks the instance that holds it to come to the front,
  // waiting at most timeoutMs for its answer. A process that cannot have a lock file or a
  // socket (no private folder, a path too long) runs as the first: working alone beats not
  // working at all.
  Claim claim(int timeoutMs = kInstanceAnswerMs);
  bool listening() const;
  const QString& socketPath() const { return socketPath_; }

  // Who takes the job notices; without one a notice is answered 'R'.
  void setNoticeHandler(NoticeHandler handler) { noticeHandler_ = std::move(handler); }
  // How long a connection may take to send its whole request (tests shorten it).
  void setFrameTimeout(int ms) { frameTimeoutMs_ = ms; }

 signals:
  void activateRequested();

 private:
  void onNewConnection();
  void onReadyRead(QLocalSocket* socket);

  QString socketPath_;
  int lockFd_ = -1;
  QLocalServer* server_ = nullptr;
  NoticeHandler noticeHandler_;
  int frameTimeoutMs_ = kFrameTimeoutMs;
};

// Asks the instance listening on socketPath to come to the front; true when it answered 'A'
// within timeoutMs. Connection attempts are repeated while the instance may still be starting.
bool AskToComeToFront(const QString& socketPath, int timeoutMs);

}  // namespace ventor::platform
