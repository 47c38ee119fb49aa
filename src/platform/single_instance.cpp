#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <cstdlib>
#include <cstring>

#include "util/text_file.h"

namespace ventor::platform {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// $XDG_RUNTIME_DIR is the user's own by definition; it is still checked, since an environment
// can name any folder.
bool PrivateExisting(const std::string& dir) {
  struct stat st {};
  return !dir.empty() && dir[0] == '/' && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// A path a local socket can have: sockaddr_un holds at most 107 bytes and a NUL.
bool FitsSocketAddress(const std::string& path) { return path.size() < sizeof(sockaddr_un{}.sun_path); }

bool SameUser(QLocalSocket* socket) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  const auto fd = socket->socketDescriptor();
  return fd >= 0 && ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 &&
         cred.uid == ::getuid();
}

}  // namespace

std::optional<std::string> PrivateRuntimeDir() {
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  // The longest name put into the folder is "ventor-" + 16 digits + ".sock.lock".
  if (PrivateExisting(runtime) && FitsSocketAddress(runtime + "/ventor-0123456789abcdef.sock"))
    return util::IncludeTrailingSlash(runtime);
  const std::string uid = std::to_string(::getuid());
  for (std::string base : {Env("TMPDIR"), std::string("/tmp")}) {
    if (base.empty() || base[0] != '/') continue;
    const std::string dir = util::IncludeTrailingSlash(base) + "ventor-" + uid;
    if (FitsSocketAddress(dir + "/ventor-0123456789abcdef.sock") && util::OwnPrivateFolder(dir)) return dir + "/";
  }
  return std::nullopt;
}

std::string InstanceSocketPath(const std::string& runtimeDir, const std::string& programDir) {
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(programDir), QCryptographicHash::Sha256).toHex().left(16);
  return util::IncludeTrailingSlash(runtimeDir) + "ventor-" + hash.toStdString() + ".sock";
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();  // removes the socket file
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool SingleInstance::listening() const { return server_ && server_->isListening(); }

SingleInstance::Claim SingleInstance::claim(int timeoutMs) {
  const std::string path = socketPath_.toStdString();
  if (path.empty() || !FitsSocketAddress(path)) return Claim::First;
  const std::string lockPath = path + ".lock";
  lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd_ < 0) return Claim::First;
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(lockFd_);
    lockFd_ = -1;
    return AskToComeToFront(socketPath_, timeoutMs) ? Claim::OtherActivated : Claim::OtherNotAnswering;
  }
  // Ours now: a socket file that is still there was left by an instance that did not end.
  QLocalServer::removeServer(socketPath_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
  if (!server_->listen(socketPath_)) qWarning("ventor: %s", qPrintable(server_->errorString()));
  return Claim::First;
}

void SingleInstance::onNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!SameUser(socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // No more than one request is ever buffered; whatever a sender writes beyond it stays
    // unread until the connection is closed.
    socket->setReadBufferSize(static_cast<qint64>(kNoticeFrameSize));
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    auto* timeout = new QTimer(socket);
    timeout->setObjectName(QStringLiteral("frameTimeout"));
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, [socket] { socket->abort(); });
    timeout->start(frameTimeoutMs_);
    if (socket->bytesAvailable() > 0) onReadyRead(socket);
  }
}

void SingleInstance::onReadyRead(QLocalSocket* socket) {
  if (socket->property("requestTaken").toBool()) return;  // bytes beyond the request
  char kind = 0;
  if (socket->peek(&kind, 1) != 1) return;
  if (kind == kRequestFront) {
    socket->setProperty("requestTaken", true);
    socket->read(1);
    socket->write(&kReplyAccepted, 1);
    socket->disconnectFromServer();
    emit activateRequested();
    return;
  }
  if (kind != kRequestNotice && kind != kRequestNoticeWait) {
    socket->abort();  // not a request of ours
    return;
  }
  if (socket->bytesAvailable() < static_cast<qint64>(kNoticeFrameSize)) return;
  socket->setProperty("requestTaken", true);
  const QByteArray bytes = socket->read(static_cast<qint64>(kNoticeFrameSize));
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
  const uint32_t command = b[1] | b[2] << 8 | b[3] << 16 | static_cast<uint32_t>(b[4]) << 24;
  const QByteArray record = bytes.mid(5);
  const bool waits = kind == kRequestNoticeWait;
  NoticeReply reply;
  if (waits) {
    // The sender now waits as long as the job takes: a preview may stay open for hours.
    if (auto* timeout = socket->findChild<QTimer*>(QStringLiteral("frameTimeout"))) timeout->stop();
    // Queued, so that the result never overtakes the 'A' written below.
    reply = [guard = QPointer<QLocalSocket>(socket)](NoticeResult result) {
      if (!guard) return;  // the sender has gone
      QMetaObject::invokeMethod(guard, [guard, result] {
        if (!guard) return;
        const char byte = static_cast<char>(result);
        guard->write(&byte, 1);
        guard->flush();  // the program may end right after a job (commands 3 and 5)
        guard->disconnectFromServer();
      }, Qt::QueuedConnection);
    };
  }
  // The answer goes out before the work is done, as a sent message returns at once: the
  // handler only takes note, the work follows from the event loop.
  const bool accepted = noticeHandler_ && noticeHandler_(command, record, reply);
  socket->write(accepted ? &kReplyAccepted : &kReplyRefused, 1);
  socket->flush();
  if (!accepted || !waits) socket->disconnectFromServer();
}

bool AskToComeToFront(const QString& socketPath, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  // The instance holding the lock may not listen yet: it is starting.
  for (;;) {
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) break;
    if (deadline.hasExpired()) return false;
    QThread::msleep(50);
    if (deadline.hasExpired()) return false;
  }
  socket.write(&kRequestFront, 1);
  if (!socket.waitForBytesWritten(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) return false;
  while (socket.bytesAvailable() < 1) {
    if (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))))
      return false;
  }
  char reply = 0;
  return socket.read(&reply, 1) == 1 && reply == kReplyAccepted;
}

}  // namespace ventor::platform
