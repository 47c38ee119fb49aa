#include "platform/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <cstring>

#include "platform/ventor_notice.h"
#include "temp_dir.h"
#include "util/text_file.h"

using namespace ventor::platform;
using ventor::test::TempDir;

namespace {

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "platform_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

// Sends bytes as another process of the user would, and waits for the one-byte answer while
// the server in this thread handles the request.
std::string Ask(const QString& path, const QByteArray& bytes) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(2000)) return "not connected";
  socket.write(bytes);
  socket.flush();
  std::string answer;
  for (int round = 0; round < 200 && answer.empty() && socket.state() != QLocalSocket::UnconnectedState; ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    socket.waitForReadyRead(10);
    answer += socket.readAll().toStdString();
  }
  return answer;
}

// A frame whose record is well formed: every length byte 0, the rest filled.
QByteArray Frame(uint32_t command, char fill, bool wait = false) {
  std::string record(kNoticeRecordSize, fill);
  for (const NoticeField& f : {kFileNameField, kOutputSubfolderField, kFolderField, kNoteField}) record[f.offset] = 0;
  return QByteArray::fromStdString(NoticeFrame(command, record, wait));
}

// A raw connection of a sender in another thread, so that the server in this one runs.
int Connect(const QString& path) {
  const std::string p = path.toStdString();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, p.data(), p.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Everything the server writes until it closes, read while the event loop runs.
std::string ReadToEnd(int fd, int timeoutMs = 5000) {
  std::string got;
  ::fcntl(fd, F_SETFL, O_NONBLOCK);
  QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    char buf[64];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) return got;
    if (n > 0) got.append(buf, static_cast<size_t>(n));
    else if (errno != EAGAIN) return got;
  }
  return got + "<timeout>";
}

class Instance : public ::testing::Test {
 protected:
  Instance() { App(); }
  QString Path() const { return QString::fromStdString(InstanceSocketPath(dir_.path(), "/home/anna/ventor/")); }
  TempDir dir_;
};

TEST_F(Instance, SocketPathPerProgramFolderInThePrivateFolder) {
  const std::string a = InstanceSocketPath("/run/user/1000/", "/opt/ventor/");
  EXPECT_TRUE(a.starts_with("/run/user/1000/ventor-")) << a;
  EXPECT_TRUE(a.ends_with(".sock"));
  EXPECT_EQ(a, InstanceSocketPath("/run/user/1000", "/opt/ventor/"));
  EXPECT_NE(a, InstanceSocketPath("/run/user/1000/", "/home/anna/ventor/"));
}

TEST_F(Instance, PrivateFolderFromTheRuntimeDirOrTheTemporaryFolder) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string keep = saved ? saved : "";
  ::chmod(dir_.path().c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  EXPECT_EQ(PrivateRuntimeDir(), dir_.path());
  // A runtime folder others may enter is not taken: a folder of our own under $TMPDIR instead.
  ::chmod(dir_.path().c_str(), 0755);
  setenv("TMPDIR", dir_.path().c_str(), 1);
  const auto fallback = PrivateRuntimeDir();
  unsetenv("TMPDIR");
  if (saved) setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(fallback.has_value());
  EXPECT_EQ(*fallback, dir_ / ("ventor-" + std::to_string(::getuid()) + "/"));
  struct stat st {};
  ASSERT_EQ(::stat(fallback->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Instance, FirstListensASecondClaimAsksItToComeToTheFront) {
  SingleInstance first(Path());
  ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
  EXPECT_TRUE(first.listening());
  QSignalSpy front(&first, &SingleInstance::activateRequested);
  EXPECT_EQ(Ask(Path(), QByteArray(1, kRequestFront)), "A");
  EXPECT_EQ(front.count(), 1);
}

TEST_F(Instance, NoticeFramesGoToTheHandler) {
  SingleInstance first(Path());
  ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
  // Without a handler a notice is refused, so that the sender knows.
  EXPECT_EQ(Ask(Path(), Frame(1, 'x')), "R");
  uint32_t command = 0;
  QByteArray record;
  first.setNoticeHandler([&](uint32_t c, const QByteArray& r, const SingleInstance::NoticeReply& reply) {
    command = c;
    record = r;
    EXPECT_FALSE(reply) << "the sender does not wait";
    return r[1] != 'm';  // the handler's own verdict on the record
  });
  EXPECT_EQ(Ask(Path(), Frame(0x01020305, 'y')), "A");
  EXPECT_EQ(command, 0x01020305u);
  EXPECT_EQ(record.size(), static_cast<qsizetype>(kNoticeRecordSize));
  EXPECT_EQ(record[1], 'y');
  EXPECT_EQ(Ask(Path(), Frame(1, 'm')), "R");
  // Anything else is no request: the connection is dropped without an answer.
  EXPECT_EQ(Ask(Path(), QByteArray("GET / HTTP/1.0\r\n")), "");
  QSignalSpy front(&first, &SingleInstance::activateRequested);
  EXPECT_EQ(front.count(), 0);
}

TEST_F(Instance, AWaitingSenderHearsTheResultAfterTheAcceptance) {
  SingleInstance first(Path());
  ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
  first.setFrameTimeout(100);
  SingleInstance::NoticeReply later;
  first.setNoticeHandler([&](uint32_t, const QByteArray&, SingleInstance::NoticeReply reply) {
    later = std::move(reply);
    return true;
  });
  const int fd = Connect(Path());
  ASSERT_GE(fd, 0);
  const QByteArray frame = Frame(1, 'w', true);
  ASSERT_EQ(::write(fd, frame.constData(), static_cast<size_t>(frame.size())), frame.size());
  ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(later); }, 5000));
  // Long after the frame timeout the connection still waits for its result.
  QTest::qWait(300);
  later(NoticeResult::Opened);
  EXPECT_EQ(ReadToEnd(fd), "AO");
  ::close(fd);
  // A handler that answers at once still answers after the acceptance.
  first.setNoticeHandler([](uint32_t, const QByteArray&, const SingleInstance::NoticeReply& reply) {
    reply(NoticeResult::Dropped);
    return true;
  });
  const int fd2 = Connect(Path());
  ASSERT_EQ(::write(fd2, frame.constData(), static_cast<size_t>(frame.size())), frame.size());
  EXPECT_EQ(ReadToEnd(fd2), "AD");
  ::close(fd2);
}

TEST_F(Instance, HalfFramesAndSilentSendersAreClosedAfterTheTimeout) {
  SingleInstance first(Path());
  ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
  first.setFrameTimeout(200);
  int notices = 0;
  first.setNoticeHandler([&](uint32_t, const QByteArray&, const SingleInstance::NoticeReply&) {
    ++notices;
    return true;
  });
  const int silent = Connect(Path());
  const int half = Connect(Path());
  const QByteArray frame = Frame(1, 'h');
  ASSERT_EQ(::write(half, frame.constData(), 100), 100);
  // Meanwhile the server serves others: it never waits for a slow sender.
  EXPECT_EQ(Ask(Path(), QByteArray(1, kRequestFront)), "A");
  EXPECT_EQ(ReadToEnd(silent), "");
  EXPECT_EQ(ReadToEnd(half), "");
  EXPECT_EQ(notices, 0);
  ::close(silent);
  ::close(half);
}

TEST_F(Instance, BytesBeyondAFrameAreNeverRead) {
  SingleInstance first(Path());
  ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
  QByteArray record;
  int notices = 0;
  SingleInstance::NoticeReply keep;
  first.setNoticeHandler([&](uint32_t, const QByteArray& r, SingleInstance::NoticeReply reply) {
    ++notices;
    record = r;
    keep = std::move(reply);  // the connection stays open: the sender waits
    return true;
  });
  const int fd = Connect(Path());
  ASSERT_GE(fd, 0);
  ::fcntl(fd, F_SETFL, O_NONBLOCK);
  QByteArray bytes = Frame(1, 'o', true) + QByteArray(1 << 20, 'x');
  // The sender writes as long as anything takes its bytes: the socket's buffers, never the
  // server's memory.
  qint64 written = 0;
  for (int round = 0; round < 400 && written < (64 << 20); ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    const ssize_t n = ::write(fd, bytes.constData() + written % bytes.size(), 65536);
    if (n > 0) written += n;
  }
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(record[1], 'o');
  EXPECT_LT(written, 16 << 20) << "the server read on beyond its frame";
  ::close(fd);
}

TEST_F(Instance, AnotherUsersNoticeIsNotRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  SingleInstance first(Path());
  ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
  int notices = 0;
  first.setNoticeHandler([&](uint32_t, const QByteArray&, const SingleInstance::NoticeReply&) {
    ++notices;
    return true;
  });
  ::chmod(dir_.path().c_str(), 0755);
  ::chmod(Path().toStdString().c_str(), 0777);
  const std::string path = Path().toStdString();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ventor_notice_record r;
    ventor_notice_clear(&r);
    ::_exit(ventor_notice_send(path.c_str(), 1, &r, 0, 2000) == VENTOR_ERROR_NO_ANSWER ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's notice was answered";
  EXPECT_EQ(notices, 0);
}

TEST_F(Instance, AnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  SingleInstance first(Path());
  ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
  QSignalSpy front(&first, &SingleInstance::activateRequested);
  // Let the other user reach the socket at all; its credentials must still keep it out.
  ::chmod(dir_.path().c_str(), 0755);
  ::chmod(Path().toStdString().c_str(), 0777);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    QLocalSocket socket;
    socket.connectToServer(Path());
    if (!socket.waitForConnected(2000)) ::_exit(3);
    socket.write(QByteArray(1, kRequestFront));
    socket.waitForBytesWritten(1000);
    socket.waitForReadyRead(1000);
    ::_exit(socket.readAll().isEmpty() ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user got an answer";
  EXPECT_EQ(front.count(), 0);
}

TEST_F(Instance, AStaleSocketIsTakenOver) {
  // A socket file left behind with nobody holding the lock, as a killed instance leaves it.
  {
    SingleInstance dead(Path());
    ASSERT_EQ(dead.claim(), SingleInstance::Claim::First);
  }
  dir_.Write(Path().toStdString().substr(dir_.path().size()), "stale");
  SingleInstance next(Path());
  EXPECT_EQ(next.claim(), SingleInstance::Claim::First);
  EXPECT_TRUE(next.listening());
  EXPECT_EQ(Ask(Path(), QByteArray(1, kRequestFront)), "A");
}

TEST_F(Instance, WithoutASocketPathTheProgramRunsAlone) {
  SingleInstance alone{QString()};
  EXPECT_EQ(alone.claim(), SingleInstance::Claim::First);
  EXPECT_FALSE(alone.listening());
}

}  // namespace
