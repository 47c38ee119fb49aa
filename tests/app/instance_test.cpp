// The program as two real processes: one instance per user and program folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "app/app_main.h"
#include "app_fixture.h"
#include "platform/single_instance.h"
#include "util/U_String.h"

using namespace ventor;

namespace {

class TwoProcesses : public test::HomeFixture {
 protected:
  TwoProcesses() {
    ::chmod(runtime_.path().c_str(), 0700);
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime_.path()));
    env_.insert(QStringLiteral("HOME"), QString::fromStdString(user_.path()));
    env_.insert(QStringLiteral("VENTOR_REGISTRY_DIR"), QString::fromStdString(user_ / "registry"));
    env_.remove(QStringLiteral("VENTOR_HOME"));
    socket_ = QString::fromStdString(platform::InstanceSocketPath(runtime_.path(), home_.path()));
  }
  ~TwoProcesses() override {
    for (QProcess* p : {&first_, &second_}) {
      if (p->state() == QProcess::NotRunning) continue;
      ::kill(static_cast<pid_t>(p->processId()), SIGCONT);
      p->kill();
      p->waitForFinished(5000);
    }
  }
  void Run(QProcess& p, const QStringList& more = {}) {
    p.setProcessEnvironment(env_);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(VENTOR_BINARY), QStringList{QStringLiteral("--home"), QString::fromStdString(home_.path())} + more);
    ASSERT_TRUE(p.waitForStarted(5000));
  }
  // The first instance listens once its socket file is there.
  void StartFirst() {
    Run(first_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket_); }, 15000)) << socket_.toStdString();
  }

  test::TempDir runtime_, user_;
  QProcessEnvironment env_;
  QString socket_;
  QProcess first_, second_;
};

TEST_F(TwoProcesses, ASecondStartBringsTheFirstToTheFrontAndEnds) {
  StartFirst();
  Run(second_, {QStringLiteral("/MOJE")});
  ASSERT_TRUE(second_.waitForFinished(15000));
  EXPECT_EQ(second_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second_.exitCode(), 0);
  EXPECT_EQ(first_.state(), QProcess::Running);
  // A start for another program folder is an instance of its own.
  test::TempDir other;
  QProcess third;
  third.setProcessEnvironment(env_);
  third.start(QStringLiteral(VENTOR_BINARY), {QStringLiteral("--home"), QString::fromStdString(other.path()), QStringLiteral("/STOP")});
  ASSERT_TRUE(third.waitForFinished(15000));
  EXPECT_EQ(third.exitCode(), 0);
  EXPECT_TRUE(util::DirectoryExists(other / "reg")) << "the third ran as a window of its own";
}

TEST_F(TwoProcesses, AHungFirstInstanceGivesABoxAndANonZeroExit) {
  StartFirst();
  ::kill(static_cast<pid_t>(first_.processId()), SIGSTOP);
  platform::SingleInstance second(socket_);
  const platform::SingleInstance::Claim claim = second.claim();
  EXPECT_EQ(claim, platform::SingleInstance::Claim::OtherNotAnswering);
  EXPECT_FALSE(second.listening()) << "never a second window on the same database";
  EXPECT_EQ(app::AfterClaim(claim), app::kExitOtherNotAnswering);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].text, app::kNotAnsweringText);
  EXPECT_NE(messages_.boxes[0].text.find("neodpověděl"), std::string::npos);
  ::kill(static_cast<pid_t>(first_.processId()), SIGCONT);
}

TEST_F(TwoProcesses, AStaleSocketOfAKilledInstanceIsTakenOver) {
  StartFirst();
  first_.kill();  // SIGKILL: the socket file stays behind
  ASSERT_TRUE(first_.waitForFinished(5000));
  ASSERT_TRUE(QFileInfo::exists(socket_));
  Run(second_, {QStringLiteral("/STOP")});
  ASSERT_TRUE(second_.waitForFinished(15000));
  EXPECT_EQ(second_.exitCode(), 0);
  // The second ran as the instance: its window stored its place and removed its socket.
  EXPECT_FALSE(QFileInfo::exists(socket_));
}

TEST_F(TwoProcesses, StopEndsWithoutTheUser) {
  Run(first_, {QStringLiteral("/stop")});
  ASSERT_TRUE(first_.waitForFinished(15000));
  EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first_.exitCode(), 0);
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(home_ / "reg"))
    if (entry.path().string().ends_with(".Program")) {
      found = true;
      EXPECT_EQ(util::ReadKeyValue("FormHeight", entry.path().string()), "380");
    }
  EXPECT_TRUE(found);
}

TEST(ProgramArgumentsOfVentor, HelpAndVersionWithoutAWindow) {
  QProcess p;
  p.start(QStringLiteral(VENTOR_BINARY), {QStringLiteral("--version")});
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.readAllStandardOutput().toStdString(), "ventor 0.1.0.0\n");
  p.start(QStringLiteral(VENTOR_BINARY), {QStringLiteral("--help")});
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_NE(p.readAllStandardOutput().toStdString().find("/MOJE"), std::string::npos);
  EXPECT_EQ(p.exitCode(), 0);
}

}  // namespace
