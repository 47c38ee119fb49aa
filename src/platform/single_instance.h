// One running print manager per user and program folder, and the channel other processes of
// the same user reach it through.
//
// The running instance holds a lock file and listens on a local socket beside it, both in a
// folder only its user may enter ($XDG_RUNTIME_DIR, else "ventor-<uid>" under the temporary
// folder, mode 0700), named after the program folder. A connection from another user is
// refused on its credentials (SO_PEERCRED). Every request begins with one byte of its kind:
//
//   'F'  come to the front: the instance shows its window and answers 'A'.
//   'J'  a job notice: the 4-byte command code (little endian) and the 292-byte record
//        follow; the instance answers 'A' when a handler took it, 'R' when it has none.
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

class QLocalServer;
class QLocalSocket;

namespace ventor::platform {

inline constexpr char kRequestFront = 'F';
inline constexpr char kRequestNotice = 'J';
inline constexpr char kReplyAccepted = 'A';
inline constexpr char kReplyRefused = 'R';
inline constexpr int kNoticeRecordSize = 292;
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
  using NoticeHandler = std::function<void(uint32_t command, const QByteArray& record)>;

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

 signals:
  void activateRequested();

 private:
  void onNewConnection();
  void onReadyRead(QLocalSocket* socket);

  QString socketPath_;
  int lockFd_ = -1;
  QLocalServer* server_ = nullptr;
  NoticeHandler noticeHandler_;
};

// Asks the instance listening on socketPath to come to the front; true when it answered 'A'
// within timeoutMs. Connection attempts are repeated while the instance may still be starting.
bool AskToComeToFront(const QString& socketPath, int timeoutMs);

}  // namespace ventor::platform
