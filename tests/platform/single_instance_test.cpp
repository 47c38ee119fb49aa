#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QSignalSpy>

#include <cstdlib>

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

QByteArray NoticeFrame(uint32_t command, char fill) {
  QByteArray frame(1, kRequestNotice);
  for (int i = 0; i < 4; ++i) frame.append(static_cast<char>(command >> (8 * i)));
  frame.append(QByteArray(kNoticeRecordSize, fill));
  return frame;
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
  EXPECT_EQ(Ask(Path(), NoticeFrame(1, 'x')), "R");
  uint32_t command = 0;
  QByteArray record;
  first.setNoticeHandler([&](uint32_t c, const QByteArray& r) {
    command = c;
    record = r;
  });
  EXPECT_EQ(Ask(Path(), NoticeFrame(0x01020305, 'y')), "A");
  EXPECT_EQ(command, 0x01020305u);
  EXPECT_EQ(record, QByteArray(kNoticeRecordSize, 'y'));
  // Anything else is no request: the connection is dropped without an answer.
  EXPECT_EQ(Ask(Path(), QByteArray("GET / HTTP/1.0\r\n")), "");
  QSignalSpy front(&first, &SingleInstance::activateRequested);
  EXPECT_EQ(front.count(), 0);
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
