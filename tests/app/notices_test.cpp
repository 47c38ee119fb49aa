// Job notices sent through the real local socket to the running window, as the source
// programs send them: what the window does, what it opens, in which order, and what it
// refuses.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <atomic>
#include <climits>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "pdf_check.h"
#include "app/About.h"
#include "app/Form_SetVentor.h"
#include "app/hlavni.h"
#include "app/jobs.h"
#include "app_fixture.h"
#include "package/dm_FF.h"
#include "package/dm_FF_database.h"
#include "package/dm_fr.h"
#include "package_text.h"
#include "platform/job_notice.h"
#include "platform/single_instance.h"
#include "platform/ventor_notice.h"
#include "util/cp1250.h"

using namespace ventor;
using platform::JobNotice;

namespace {

// The preview: notes the package of every preview asked for; while holdOpen it stays open
// (its own event loop runs, as a modal window's does) until closeWhen says so.
class RecordingPreview : public package::PreviewPresenter {
 public:
  void ShowModal(package::TdmFR&) override {
    const auto& defs = package::Globals().selArray;
    opened.push_back(defs.empty() ? std::string() : util::Cp1250ToUtf8(defs[0].description));
    if (onOpen) std::exchange(onOpen, nullptr)();
    if (!holdOpen) return;
    holdOpen = false;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (closeWhen()) loop.quit();
    });
    poll.start(5);
    loop.exec();
    openedWhileHeld = opened.size();
  }
  std::vector<std::string> opened;
  bool holdOpen = false;
  std::function<bool()> closeWhen = [] { return true; };
  std::function<void()> onOpen;
  size_t openedWhileHeld = 0;
};

class RecordingApplication : public package::Application {
 public:
  void Terminate() override { ++requests; }
  int requests = 0;
};

// Takes the files the desktop would open.
class FileOpener : public QObject {
  Q_OBJECT

 public:
  FileOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  ~FileOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  std::vector<std::string> files;

 public slots:
  void open(const QUrl& url) { files.push_back(url.toLocalFile().toStdString()); }
};

const char* const kTinyPackage =
    "[EXTPROGRAM]DAVoda\n[TableName]T\n[FR3]\n<?xml version=\"1.0\"?>\n<TfrxReport/>\n[end_fr3]\n"
    "[STRUCTURETABLE]T\nFIELD=A,FFTINT32,10,0,F,x\n[DATAAREA]\n[TABLE]<T>\n<A>1\n";

class Notices : public test::HomeFixture {
 protected:
  Notices() {
    package::SetApplication(&application_);
    ::chmod(runtime_.path().c_str(), 0700);
    socket_ = platform::InstanceSocketPath(runtime_.path(), home_.path());
  }
  ~Notices() override {
    window_.reset();
    package::SetApplication(nullptr);
  }

  void Start(std::vector<std::string> args = {}) {
    app::StartContext c;
    c.layout = package::MakeFolderLayout(home_.path(), false, "1ABC2DEF");
    c.arguments = std::move(args);
    c.database = &database_;
    c.pool = &pool_;
    c.fr = &fr_;
    c.preview = &preview_;
    c.screenDpi = 96;
    window_ = std::make_unique<app::TFormVentor>(c);
    about_ = std::make_unique<app::TFormAbout>();
    settings_ = std::make_unique<app::TFormSetVentor>();
    window_->SetDialogs(about_.get(), settings_.get());
    instance_ = std::make_unique<platform::SingleInstance>(QString::fromStdString(socket_));
    ASSERT_EQ(instance_->claim(), platform::SingleInstance::Claim::First);
    instance_->setFrameTimeout(300);
    instance_->setNoticeHandler([this](uint32_t command, const QByteArray& record,
                                       platform::SingleInstance::NoticeReply reply) {
      const bool accepted = window_->WMCopyData(command, record, std::move(reply));
      if (accepted) {
        const auto n = platform::ParseNoticeRecord(command, record.toStdString());
        acceptedOrder_.push_back(util::Cp1250ToUtf8(n->fileName));
      }
      return accepted;
    });
    QSignalSpy activated(window_.get(), &app::TFormVentor::activatedFirst);
    window_->show();
    ASSERT_TRUE(activated.wait(5000));
  }

  std::string Package(const std::string& name, const std::string& text = kTinyPackage) {
    home_.Write("brex/" + name, test::PackageBytes(text));
    return name;
  }
  static std::string WorkedExample() {
    return test::PackageText(test::TempDir::Read(std::string(VENTOR_SOURCE_DIR) +
                                                 "/tests/fixtures/packages/worked_example.brex"));
  }
  JobNotice Notice(uint32_t command, const std::string& file, const std::string& folder = {}) const {
    JobNotice n;
    n.command = command;
    n.fileName = util::Utf8ToCp1250(file);
    n.folder = util::Utf8ToCp1250(folder.empty() ? home_ / "brex/" : folder);
    return n;
  }
  static int SendFrom(const std::string& socket, const JobNotice& n, bool wait) {
    const std::string record = *platform::EncodeNoticeRecord(n);
    ventor_notice_record r;
    std::memcpy(&r, record.data(), sizeof r);
    return ventor_notice_send(socket.c_str(), n.command, &r, wait ? 1 : 0, 10000);
  }
  // Sends from another thread, as another program does, while this thread's loop runs; the
  // answer (a result when waiting).
  int Send(const JobNotice& n, bool wait = true) {
    std::atomic<int> answer{INT_MIN};
    std::thread sender([&] { answer = SendFrom(socket_, n, wait); });
    const bool answered = QTest::qWaitFor([&] { return answer != INT_MIN; }, 60000);
    sender.join();
    EXPECT_TRUE(answered);
    return answer;
  }
  // Raw bytes to the socket; what comes back before the server closes.
  std::string SendBytes(const std::string& bytes) {
    std::atomic<bool> done{false};
    std::string got;
    std::thread sender([&] {
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      std::memcpy(a.sun_path, socket_.data(), socket_.size());
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        if (!bytes.empty()) (void)!::write(fd, bytes.data(), bytes.size());
        char b[16];
        ssize_t n;
        while ((n = ::read(fd, b, sizeof b)) > 0) got.append(b, static_cast<size_t>(n));
      }
      ::close(fd);
      done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    sender.join();
    return got;
  }
  // Lets queued openings run.
  void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  test::TempDir runtime_;
  std::string socket_;
  RecordingApplication application_;
  package::TdmFFdatabase database_;
  package::TdmFR fr_;
  package::TdmFF pool_{database_};
  RecordingPreview preview_;
  FileOpener opener_;  // no viewer starts from a test
  std::unique_ptr<app::TFormVentor> window_;
  std::unique_ptr<app::TFormAbout> about_;
  std::unique_ptr<app::TFormSetVentor> settings_;
  std::unique_ptr<platform::SingleInstance> instance_;
  std::vector<std::string> acceptedOrder_;
};

TEST_F(Notices, AJobOnTheAuthorPageSwitchesToTheUserPageListsAndOpensIt) {
  util::ForceDirectories(home_ / "reg");
  Start({"/MOJE"});
  ASSERT_EQ(window_->Notebook1->currentWidget(), window_->pagePrivate);
  home_.Write("brex/faktura.brex", test::PackageBytes(WorkedExample()));
  JobNotice n = Notice(1, "faktura.brex");
  n.note = util::Utf8ToCp1250("Škoda");
  n.flagA = 1;
  n.flagB = 0;
  EXPECT_EQ(Send(n), VENTOR_RESULT_OPENED);
  EXPECT_EQ(preview_.opened, std::vector<std::string>{"faktura.brex"});
  EXPECT_EQ(window_->Notebook1->currentWidget(), window_->pageUser);
  EXPECT_FALSE(package::Globals().PrivateMode);
  EXPECT_TRUE(window_->mmShow->isChecked());
  EXPECT_FALSE(window_->mmCreate->isChecked());
  EXPECT_TRUE(window_->mmSeznamTyp->menuAction()->isVisible());
  EXPECT_TRUE(window_->sbAktuane->isEnabled());
  ASSERT_EQ(app::Jobs().ExternalFiles.size(), 1u);
  EXPECT_EQ(app::Jobs().ExternalFiles[0].FileName, "faktura.brex");
  EXPECT_EQ(app::Jobs().ExternalFiles[0].Folder, home_ / "brex/");
  EXPECT_EQ(app::Jobs().ExternalFiles[0].Note, "Škoda");
  EXPECT_EQ(app::Jobs().ExternalFiles[0].Flags, (std::array<uint8_t, 4>{0, 1, 0, 1}));
  EXPECT_EQ(app::Jobs().LastAnnounced, "faktura.brex");
  EXPECT_FALSE(app::Jobs().JobPending);
}

TEST_F(Notices, TheOpeningRunsAfterTheNoticeHasReturned) {
  Start();
  const std::string record = *platform::EncodeNoticeRecord(Notice(1, Package("a.brex")));
  EXPECT_TRUE(window_->WMCopyData(1, QByteArray::fromStdString(record)));
  EXPECT_TRUE(preview_.opened.empty());
  EXPECT_TRUE(app::Jobs().JobPending);
  Settle();
  EXPECT_EQ(preview_.opened, std::vector<std::string>{"a.brex"});
  EXPECT_FALSE(app::Jobs().JobPending);
}

TEST_F(Notices, APackageAnnouncedTwiceIsListedOnceAndOpensBothTimes) {
  Start();
  Package("účet.brex");
  Package("ÚČET.BREX");
  EXPECT_EQ(Send(Notice(1, "účet.brex")), VENTOR_RESULT_OPENED);
  EXPECT_EQ(Send(Notice(1, "účet.brex")), VENTOR_RESULT_OPENED);
  // The duplicate test compares names upper-cased in code page 1250.
  EXPECT_EQ(Send(Notice(1, "ÚČET.BREX")), VENTOR_RESULT_OPENED);
  ASSERT_EQ(app::Jobs().ExternalFiles.size(), 1u);
  EXPECT_EQ(app::Jobs().ExternalFiles[0].FileName, "účet.brex");
  EXPECT_EQ(preview_.opened, (std::vector<std::string>{"účet.brex", "účet.brex", "ÚČET.BREX"}));
}

TEST_F(Notices, WhileTheDesignerIsOpenAJobIsOnlyListedWithTheWaitSound) {
  Start();
  home_.Write("SOURCEVENTOR/wait.wav", "RIFF");
  app::Jobs().DesignerOpen = true;
  EXPECT_EQ(Send(Notice(1, Package("a.brex"))), VENTOR_RESULT_LISTED);
  Settle();
  EXPECT_TRUE(preview_.opened.empty());
  EXPECT_EQ(app::Jobs().ExternalFiles.size(), 1u);
  EXPECT_EQ(window_->Sounds().requests(), 1);
  EXPECT_FALSE(app::Jobs().JobPending);
}

TEST_F(Notices, MinimiseAndRestoreForEveryNoticeEvenAMissingFile) {
  Start();
  JobNotice n = Notice(1, "missing.brex");
  n.minimise = 1;
  EXPECT_EQ(Send(n), VENTOR_RESULT_DROPPED);
  EXPECT_TRUE(window_->isMinimized());
  EXPECT_TRUE(app::Jobs().ExternalFiles.empty());
  n.minimise = 0;
  n.fileName.clear();
  EXPECT_EQ(Send(n), VENTOR_RESULT_DROPPED);
  EXPECT_FALSE(window_->isMinimized());
  EXPECT_TRUE(preview_.opened.empty());
  EXPECT_TRUE(messages_.boxes.empty()) << "a dropped notice says nothing";
}

TEST_F(Notices, EmptyFieldsAndAFolderWithoutItsSeparatorAreDropped) {
  Start();
  Package("a.brex");
  std::string folder = home_ / "brex";  // no trailing '/'
  EXPECT_EQ(Send(Notice(1, "a.brex", folder)), VENTOR_RESULT_DROPPED);
  JobNotice noFolder = Notice(1, "a.brex");
  noFolder.folder.clear();
  EXPECT_EQ(Send(noFolder), VENTOR_RESULT_DROPPED);
  Settle();
  EXPECT_TRUE(app::Jobs().ExternalFiles.empty());
  EXPECT_TRUE(preview_.opened.empty());
}

TEST_F(Notices, CommandFiveWritesThePdfOpensItAndEnds) {
  Start();
  FileOpener& opener = opener_;
  home_.Write("brex/faktura.brex", test::PackageBytes(WorkedExample()));
  JobNotice n = Notice(5, "faktura.brex");
  n.outputSubfolder = "pdf";
  EXPECT_EQ(Send(n), VENTOR_RESULT_CONVERTED);
  EXPECT_SOUND_PDF(home_ / "pdf/faktura.pdf");
  EXPECT_EQ(opener.files, std::vector<std::string>{home_ / "pdf/faktura.pdf"});
  EXPECT_EQ(application_.requests, 1);
  EXPECT_TRUE(app::Jobs().ExternalFiles.empty()) << "conversions are not listed";
  // The replacement is case-sensitive: FAKTURA.BREX keeps its name in the PDF folder.
  home_.Write("brex/FAKTURA.BREX", test::PackageBytes(WorkedExample()));
  n.fileName = "FAKTURA.BREX";
  EXPECT_EQ(Send(n), VENTOR_RESULT_CONVERTED);
  EXPECT_SOUND_PDF(home_ / "pdf/FAKTURA.BREX");
  EXPECT_EQ(opener.files.back(), home_ / "pdf/FAKTURA.BREX");
  // With the package folder as output folder the PDF never overwrites its package.
  n.outputSubfolder = "brex";
  EXPECT_EQ(Send(n), VENTOR_RESULT_CONVERTED);
  EXPECT_EQ(test::TempDir::Read(home_ / "brex/FAKTURA.BREX"), test::PackageBytes(WorkedExample()));
  EXPECT_SOUND_PDF(home_ / "brex/FAKTURA.BREX.pdf");
}

TEST_F(Notices, CommandsTwoToFourConvertTheirListsAndThreeEnds) {
  Start();
  Package("a.brex");
  Package("b.brex");
  home_.Write("list.txt", "a\r\nb\r\n");
  JobNotice n = Notice(2, "list.txt", home_.path());
  n.outputSubfolder = "out2";
  EXPECT_EQ(Send(n), VENTOR_RESULT_CONVERTED);
  EXPECT_SOUND_PDF(home_ / "out2/a.pdf");
  EXPECT_SOUND_PDF(home_ / "out2/b.pdf");
  EXPECT_EQ(application_.requests, 0);
  EXPECT_FALSE(window_->PanelInfo->isVisible());

  home_.Write("protected.txt", util::Utf8ToCp1250("{pozn}a«vlastník»‡uživatel†\r\n"));
  n = Notice(4, "protected.txt", home_.path());
  n.outputSubfolder = "out4";
  EXPECT_EQ(Send(n), VENTOR_RESULT_CONVERTED);
  EXPECT_SOUND_PDF(home_ / "out4/a.pdf", "uživatel");
  EXPECT_TRUE(package::Globals().pdfTarget.userPassword.empty()) << "no password stays behind";
  EXPECT_TRUE(package::Globals().pdfTarget.ownerPassword.empty());

  n = Notice(3, "list.txt", home_.path());
  n.outputSubfolder = "out3";
  EXPECT_EQ(Send(n), VENTOR_RESULT_CONVERTED);
  EXPECT_TRUE(util::FileExists(home_ / "out3/b.pdf"));
  EXPECT_EQ(application_.requests, 1);
}

TEST_F(Notices, ConversionsNeverLeaveTheirFolders) {
  Start();
  home_.Write("outside.brex", test::PackageBytes(kTinyPackage));
  JobNotice n = Notice(5, "../outside.brex");  // exists, but outside the package folder
  n.outputSubfolder = "pdf";
  EXPECT_EQ(Send(n), VENTOR_RESULT_FAILED);
  EXPECT_FALSE(util::FileExists(home_ / "pdf/../outside.pdf"));
  EXPECT_FALSE(util::FileExists(home_ / "outside.pdf"));
  ASSERT_FALSE(messages_.boxes.empty());
  n = Notice(5, Package("a.brex"));
  n.outputSubfolder = "../../elsewhere";
  EXPECT_EQ(Send(n), VENTOR_RESULT_FAILED);
  EXPECT_FALSE(util::DirectoryExists(home_ / "../../elsewhere"));
  home_.Write("list.txt", "../outside\r\n");
  n = Notice(2, "list.txt", home_.path());
  n.outputSubfolder = "pdf";
  EXPECT_EQ(Send(n), VENTOR_RESULT_FAILED);
  EXPECT_FALSE(util::FileExists(home_ / "pdf/../outside.pdf"));
}

TEST_F(Notices, AListFileThatIsAPipeIsRefusedWithoutWaiting) {
  Start();
  ASSERT_EQ(::mkfifo((home_ / "list.txt").c_str(), 0600), 0);
  JobNotice n = Notice(2, "list.txt", home_.path());
  n.outputSubfolder = "pdf";
  EXPECT_EQ(Send(n), VENTOR_RESULT_FAILED);
  ASSERT_FALSE(messages_.boxes.empty());
  EXPECT_NE(messages_.boxes.back().text.find("není to obyčejný soubor"), std::string::npos);
}

TEST_F(Notices, TwoJobsInQuickSuccessionOpenBothOnceInOrder) {
  Start();
  for (const char* name : {"a.brex", "b.brex"}) {
    const std::string record = *platform::EncodeNoticeRecord(Notice(1, Package(name)));
    ASSERT_TRUE(window_->WMCopyData(1, QByteArray::fromStdString(record)));
  }
  Settle();
  EXPECT_EQ(preview_.opened, (std::vector<std::string>{"a.brex", "b.brex"}));
}

TEST_F(Notices, AJobAnnouncedWhileAPreviewIsOpenWaitsForItToClose) {
  Start();
  Package("a.brex");
  Package("b.brex");
  std::thread sender;
  preview_.holdOpen = true;
  // While a is in its preview, b arrives (and its opening is asked for); b opens only after
  // a's preview has closed.
  preview_.closeWhen = [&] { return app::Jobs().ExternalFiles.size() == 2; };
  preview_.onOpen = [&] { sender = std::thread([this] { SendFrom(socket_, Notice(1, "b.brex"), false); }); };
  EXPECT_EQ(Send(Notice(1, "a.brex"), false), VENTOR_ANSWER_ACCEPTED);
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview_.opened.size() == 2; }, 20000));
  sender.join();
  EXPECT_EQ(preview_.openedWhileHeld, 1u) << "b opened inside a's preview";
  EXPECT_EQ(preview_.opened, (std::vector<std::string>{"a.brex", "b.brex"}));
}

TEST_F(Notices, AFloodOfNoticesWhileAPreviewIsOpenLosesAndRepeatsNothing) {
  Start();
  constexpr int kSenders = 10, kEach = 100;
  Package("first.brex");
  for (int s = 0; s < kSenders; ++s)
    for (int i = 0; i < kEach; ++i) Package("s" + std::to_string(s) + "_" + std::to_string(i) + ".brex");
  std::atomic<int> answered{0}, refused{0};
  std::vector<std::thread> senders;
  preview_.holdOpen = true;
  // The preview stays open until every sender has its answer: the window answers them all
  // from inside the preview's loop.
  preview_.closeWhen = [&] { return answered == kSenders * kEach; };
  preview_.onOpen = [&] {
    for (int s = 0; s < kSenders; ++s)
      senders.emplace_back([&, s] {
        for (int i = 0; i < kEach; ++i) {
          const int a = SendFrom(socket_, Notice(1, "s" + std::to_string(s) + "_" + std::to_string(i) + ".brex"), false);
          if (a != VENTOR_ANSWER_ACCEPTED) ++refused;
          ++answered;
        }
      });
  };
  EXPECT_EQ(Send(Notice(1, "first.brex"), false), VENTOR_ANSWER_ACCEPTED);
  const bool allOpened =
      QTest::qWaitFor([&] { return preview_.opened.size() == 1 + kSenders * kEach; }, 600000);
  for (std::thread& t : senders) t.join();
  ASSERT_TRUE(allOpened) << preview_.opened.size();
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(preview_.openedWhileHeld, 1u) << "nothing opened inside the open preview";
  EXPECT_EQ(app::Jobs().ExternalFiles.size(), 1u + kSenders * kEach);
  std::set<std::string> names;
  for (const app::TExternalFile& e : app::Jobs().ExternalFiles) names.insert(e.FileName);
  EXPECT_EQ(names.size(), app::Jobs().ExternalFiles.size()) << "a job listed twice";
  EXPECT_EQ(preview_.opened, acceptedOrder_) << "every job opened once, in the order announced";
  Settle();
  EXPECT_EQ(preview_.opened.size(), 1u + kSenders * kEach);
  EXPECT_FALSE(app::Jobs().JobPending);
}

TEST_F(Notices, MalformedFramesChangeNothing) {
  Start();
  Package("a.brex");
  const std::string good = *platform::EncodeNoticeRecord(Notice(1, "a.brex"));
  std::string tooLong = good;
  tooLong[platform::kNoteField.offset] = 21;
  EXPECT_EQ(SendBytes(platform::NoticeFrame(1, tooLong, false)), "R");
  // Half a frame: closed after the timeout, unanswered.
  EXPECT_EQ(SendBytes(platform::NoticeFrame(1, good, false).substr(0, 150)), "");
  EXPECT_EQ(SendBytes("Xnonsense"), "");
  EXPECT_EQ(SendBytes(""), "");
  Settle();
  EXPECT_TRUE(app::Jobs().ExternalFiles.empty());
  EXPECT_TRUE(preview_.opened.empty());
  // More than a frame: the frame counts, the rest is not read.
  EXPECT_EQ(SendBytes(platform::NoticeFrame(1, good, false) + std::string(100000, 'x')), "A");
  Settle();
  EXPECT_EQ(preview_.opened, std::vector<std::string>{"a.brex"});
}

}  // namespace

#include "notices_test.moc"
