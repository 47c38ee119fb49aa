// The preview window over reports built in code: the first page before the fill has ended,
// zoom modes, navigation, find, exports, the remembered place, reports without pages, a damaged
// page cache, page setup and the author's preview.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include <filesystem>

#include "preview/export.h"
#include "preview/find_bar.h"
#include "preview/page_setup.h"
#include "preview/thumbnails.h"
#include "preview_fixture.h"
#include "report/fill/fill.h"
#include "report/fr3/fr3.h"
#include "util/cp1250.h"

namespace ventor::test {
namespace {

using preview::PageView;
using preview::PreviewWindow;

constexpr int kMargin = 12;

// Calls act with the next modal dialog once it is up.
void WhenDialog(std::function<void(QDialog*)> act) {
  QTimer::singleShot(0, qApp, [act] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      act(d);
      return;
    }
    WhenDialog(act);
  });
}

class PreviewWindowTest : public PreviewFixture {};

TEST_F(PreviewWindowTest, TheFirstPageShowsBeforeTheFillHasEndedAndThePageCountFollows) {
  UseTemplate(ListTemplate());
  report::MemoryDataProvider rows;
  AddListRows(rows, 400);
  GatedData data(rows, 300);
  bool checked = false;
  ShowInPreview(data, [&](PreviewWindow& w) {
    ASSERT_TRUE(WaitShown(w, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return data.waiting(); }, 10000));
    EXPECT_TRUE(w.document()->filling());
    EXPECT_EQ(w.pageStatus().text(), QStringLiteral("Strana 1 z ?"));
    EXPECT_FALSE(w.printAction->isEnabled());
    EXPECT_FALSE(w.pdfAction->isEnabled());
    // The page count on the page waits for the end too.
    w.findBar().open();
    QTest::keyClicks(w.findBar().edit(), QStringLiteral("Strana 1 z ?"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.view().matchesOn(0).empty(); }, 10000));

    data.open();
    ASSERT_TRUE(WaitFilled(w));
    EXPECT_EQ(w.document()->state(), preview::PreviewDocument::State::Finished);
    EXPECT_EQ(w.view().pageCount(), 10);
    EXPECT_EQ(w.pageStatus().text(), QStringLiteral("Strana 1 z 10"));
    EXPECT_TRUE(w.printAction->isEnabled());
    w.findBar().edit()->setText(QStringLiteral("Strana 1 z 10"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.view().matchesOn(0).empty(); }, 10000));
    checked = true;
  });
  EXPECT_TRUE(checked);
}

TEST_F(PreviewWindowTest, AFindWhileTheFillRunsSearchesThePagesPreparedSoFar) {
  UseTemplate(ListTemplate());
  report::MemoryDataProvider rows;
  AddListRows(rows, 400, 390);
  GatedData data(rows, 5);  // before the first page is complete
  ShowInPreview(data, [&](PreviewWindow& w) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return data.waiting(); }, 10000));
    ASSERT_EQ(w.view().pageCount(), 0);
    w.findBar().open();
    w.findBar().edit()->setText(QStringLiteral("žluťoučký"));
    w.findNext();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.findBar().stopButton()->isVisible(); }, 10000));
    EXPECT_EQ(w.findBar().status()->text(), QStringLiteral("Text „žluťoučký“ na dosud připravených stranách není."));
    data.open();
    ASSERT_TRUE(WaitFilled(w));
    w.findNext();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.view().currentPage() == 389 / 40; }, 10000));
    EXPECT_EQ(w.findBar().status()->text(), QStringLiteral("Nalezeno na straně %1.").arg(389 / 40 + 1));
  });
}

TEST_F(PreviewWindowTest, ClosingTheWindowStopsTheFill) {
  UseTemplate(ListTemplate());
  report::MemoryDataProvider rows;
  AddListRows(rows, 400);
  GatedData data(rows, 100);
  ShowInPreview(data, [&](PreviewWindow& w) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return data.waiting(); }, 10000));
    w.close();
    data.open();
  });
  // ShowPreview returned: the fill has stopped and the datasets are free.
  ASSERT_NE(fr_.Prepared(), nullptr);
  EXPECT_LT(fr_.Prepared()->pageCount(), 10);
}

struct ModeCase {
  int choice;
  PageView::Mode mode;
};

TEST_F(PreviewWindowTest, TheZoomModeComesFromThePreviewSettings) {
  UseTemplate(ListTemplate());
  report::MemoryDataProvider data;
  AddListRows(data, 400);
  for (const ModeCase c : {ModeCase{0, PageView::Mode::ManyPages}, ModeCase{1, PageView::Mode::PageWidth},
                           ModeCase{2, PageView::Mode::WholePage}}) {
    package::Globals().PagesChoice = c.choice;
    package::Globals().PreviewThumbnails = c.choice == 0;
    ShowInPreview(data, [&](PreviewWindow& w) {
      w.resize(1400, 900);
      ASSERT_TRUE(WaitFilled(w));
      ASSERT_TRUE(WaitShown(w, 0));
      EXPECT_EQ(w.view().mode(), c.mode) << c.choice;
      EXPECT_EQ(w.thumbnailDock().isVisible(), c.choice == 0);
      const QRect viewport = w.view().viewport()->rect();
      const QRect first = w.view().pageRect(0), second = w.view().pageRect(1);
      switch (c.mode) {
        case PageView::Mode::PageWidth:
          EXPECT_NEAR(first.width(), viewport.width() - 2 * kMargin, 1);
          EXPECT_GT(first.height(), viewport.height());
          break;
        case PageView::Mode::WholePage:
          EXPECT_TRUE(viewport.contains(first)) << first.width() << "x" << first.height();
          EXPECT_NEAR(first.height(), viewport.height() - 2 * kMargin, 1);
          EXPECT_GT(second.top(), first.bottom());
          break;
        case PageView::Mode::ManyPages:
          EXPECT_EQ(second.top(), first.top());  // side by side
          EXPECT_GT(second.left(), first.right());
          EXPECT_TRUE(viewport.contains(first));
          EXPECT_TRUE(w.view().pageShown(1));
          break;
        case PageView::Mode::Free: break;
      }
      EXPECT_TRUE(w.thumbnailsAction->isChecked() == (c.choice == 0));
    });
  }
}

TEST_F(PreviewWindowTest, FreeZoomByKeysTheWheelAndTheZoomBox) {
  UseTemplate(ListTemplate());
  report::MemoryDataProvider data;
  AddListRows(data, 100);
  ShowInPreview(data, [&](PreviewWindow& w) {
    ASSERT_TRUE(WaitFilled(w));
    PageView& v = w.view();
    v.setZoom(1.0);
    v.setFocus();
    QTest::keyClick(&v, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(v.zoom(), 1.25);
    EXPECT_EQ(v.mode(), PageView::Mode::Free);
    QTest::keyClick(&v, Qt::Key_Minus);
    QTest::keyClick(&v, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(v.zoom(), 0.75);
    EXPECT_EQ(w.zoomBox().currentText(), QStringLiteral("75 %"));

    const QPointF at(v.viewport()->width() / 2.0, v.viewport()->height() / 2.0);
    QWheelEvent wheel(at, v.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.viewport(), &wheel);
    EXPECT_NEAR(v.zoom(), 0.825, 1e-9);

    w.zoomBox().lineEdit()->setText(QStringLiteral("150"));
    QTest::keyClick(w.zoomBox().lineEdit(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(v.zoom(), 1.5);
    EXPECT_EQ(v.pageRect(0).width(), static_cast<int>(std::lround(210 * 96 / 25.4 * 1.5)));
    ASSERT_TRUE(WaitShown(w, 0));
    EXPECT_EQ(v.pageImage(0).width(), static_cast<int>(std::lround(210 * 96 / 25.4 * 1.5)));

    w.zoomBox().setCurrentIndex(w.zoomBox().findText(QStringLiteral("Šířka stránky")));
    emit w.zoomBox().activated(w.zoomBox().currentIndex());
    EXPECT_EQ(v.mode(), PageView::Mode::PageWidth);
    EXPECT_TRUE(w.pageWidthAction->isChecked());
  });
}

TEST_F(PreviewWindowTest, NavigationByKeysThePageBoxThumbnailsAndTheOutline) {
  package::Globals().PagesChoice = 1;  // page width
  UseTemplate(ListTemplate());
  report::MemoryDataProvider data;
  AddListRows(data, 400);
  ShowInPreview(data, [&](PreviewWindow& w) {
    ASSERT_TRUE(WaitFilled(w));
    PageView& v = w.view();
    ASSERT_EQ(v.pageCount(), 10);
    v.setFocus();
    QTest::keyClick(&v, Qt::Key_PageDown);
    EXPECT_EQ(v.currentPage(), 1);
    EXPECT_EQ(v.pageRect(1).top(), kMargin);
    EXPECT_EQ(w.pageStatus().text(), QStringLiteral("Strana 2 z 10"));
    QTest::keyClick(&v, Qt::Key_End);
    EXPECT_EQ(v.currentPage(), 9);
    EXPECT_EQ(w.pageBox().text(), QStringLiteral("10"));
    QTest::keyClick(&v, Qt::Key_PageUp);
    EXPECT_EQ(v.currentPage(), 8);
    QTest::keyClick(&v, Qt::Key_Home);
    EXPECT_EQ(v.currentPage(), 0);
    EXPECT_EQ(v.verticalScrollBar()->value(), 0);

    w.pageBox().setFocus();
    w.pageBox().selectAll();
    QTest::keyClicks(&w.pageBox(), QStringLiteral("5"));
    QTest::keyClick(&w.pageBox(), Qt::Key_Return);
    EXPECT_EQ(v.currentPage(), 4);
    EXPECT_EQ(w.pageStatus().text(), QStringLiteral("Strana 5 z 10"));
    w.nextAction->trigger();
    EXPECT_EQ(v.currentPage(), 5);
    w.firstAction->trigger();
    EXPECT_EQ(v.currentPage(), 0);

    // The wheel scrolls on through the pages.
    for (int i = 0; i < 40 && v.currentPage() == 0; ++i) {
      const QPointF at(100, 100);
      QWheelEvent wheel(at, v.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(v.viewport(), &wheel);
    }
    EXPECT_EQ(v.currentPage(), 1);

    // Thumbnails: drawn as they come into view; a click goes to the page.
    w.thumbnailsAction->trigger();
    ASSERT_TRUE(w.thumbnailDock().isVisible());
    preview::ThumbnailList& t = w.thumbnails();
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.thumbnails().drawn(v.currentPage()); }, 10000));
    const QModelIndex seventh = t.model()->index(6, 0);
    t.scrollTo(seventh);
    QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.visualRect(seventh).center());
    EXPECT_EQ(v.currentPage(), 6);
    EXPECT_EQ(t.currentIndex().row(), 6);
    // Widened, the list keeps its thumbnails at the left and still draws those in view.
    w.resizeDocks({&w.thumbnailDock()}, {500}, Qt::Horizontal);
    t.scrollToBottom();
    const int lastPage = v.pageCount() - 1;
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.thumbnails().drawn(lastPage); }, 10000));

    // The outline: an entry every hundred lines, each on the page of its line.
    QTreeWidget& o = w.outline();
    ASSERT_EQ(o.topLevelItemCount(), 4);
    EXPECT_TRUE(w.outlineAction->isEnabled());
    EXPECT_EQ(o.topLevelItem(2)->text(0), QStringLiteral("Stovka 3"));
    const int page = o.topLevelItem(2)->data(0, Qt::UserRole).toInt();
    EXPECT_EQ(page, 200 / 40);
    w.outlineAction->trigger();
    o.setCurrentItem(o.topLevelItem(2));
    QTest::mouseClick(o.viewport(), Qt::LeftButton, {}, o.visualItemRect(o.topLevelItem(2)).center());
    EXPECT_EQ(v.currentPage(), page);
  });
}

TEST_F(PreviewWindowTest, FindGoesThroughTheWholeReportAndMarksTheMatch) {
  UseTemplate(ListTemplate());
  report::MemoryDataProvider data;
  AddListRows(data, 400, 333);
  ShowInPreview(data, [&](PreviewWindow& w) {
    ASSERT_TRUE(WaitFilled(w));
    PageView& v = w.view();
    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(w.findBar().isVisible());
    w.findBar().edit()->setText(QStringLiteral("žluťoučký"));  // other case than on the page
    QTest::keyClick(w.findBar().edit(), Qt::Key_Return);
    const int expected = 332 / 40;
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.currentPage() == expected; }, 10000));
    EXPECT_EQ(w.findBar().status()->text(), QStringLiteral("Nalezeno na straně %1.").arg(expected + 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.matchesOn(expected).size() == 1; }, 10000));
    const preview::TextMatch m = v.matchesOn(expected).front();
    ASSERT_FALSE(m.rects.empty());
    EXPECT_TRUE(QRectF(v.viewport()->rect()).intersects(
        QRectF(v.pageRect(expected).topLeft() + m.rects[0].topLeft() * v.zoom(), m.rects[0].size() * v.zoom())));

    // The only occurrence again, then not in the case asked for.
    QTest::keyClick(&w, Qt::Key_F3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.findBar().stopButton()->isVisible(); }, 10000));
    EXPECT_EQ(v.currentPage(), expected);
    w.findBar().findChild<QCheckBox*>()->setChecked(true);
    QTest::keyClick(w.findBar().edit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.findBar().status()->text().contains(QStringLiteral("není")); }, 10000));

    // A text on every page: next and previous go page by page.
    w.findBar().findChild<QCheckBox*>()->setChecked(false);
    w.findBar().edit()->setText(QStringLiteral("přehled položek"));
    v.firstPage();
    QTest::keyClick(w.findBar().edit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.findBar().status()->text().startsWith(QStringLiteral("Nalezeno")); }, 10000));
    EXPECT_EQ(v.currentPage(), 0);
    for (int expectedPage : {1, 2}) {
      QTest::keyClick(&w, Qt::Key_F3);
      ASSERT_TRUE(QTest::qWaitFor([&] { return v.currentPage() == expectedPage; }, 10000));
    }
    QTest::keyClick(&w, Qt::Key_F3, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.currentPage() == 1; }, 10000));

    // Esc closes the bar and drops the marks.
    QTest::keyClick(w.findBar().edit(), Qt::Key_Escape);
    EXPECT_FALSE(w.findBar().isVisible());
    EXPECT_TRUE(w.isVisible());
  });
}

struct ExportCase {
  package::ExportFormat format;
  const char* file;
  const char* expect;  // text the file holds (UTF-8; code page 1250 for text and CSV)
};

TEST_F(PreviewWindowTest, ExportsGoThroughTheirDialogs) {
  UseTemplate(ListTemplate());
  report::MemoryDataProvider data;
  AddListRows(data, 100);
  const ExportCase cases[] = {
      {package::ExportFormat::Pdf, "out.pdf", "Přehled položek"},
      {package::ExportFormat::Text, "out.txt", "Šroub pozinkovaný č. 8"},
      {package::ExportFormat::Csv, "out.csv", "Hřebík stavební č. 2"},
      {package::ExportFormat::Html, "out.html", "Přehled položek"},
      {package::ExportFormat::Png, "out.png", ""},
  };
  ShowInPreview(data, [&](PreviewWindow& w) {
    ASSERT_TRUE(WaitFilled(w));
    for (const ExportCase& c : cases) {
      const std::string path = dir_ / c.file;
      WhenDialog([&](QDialog* d) {
        auto* e = qobject_cast<preview::ExportDialog*>(d);
        ASSERT_NE(e, nullptr);
        e->fileEdit()->setText(QString::fromStdString(path));
        if (c.format == package::ExportFormat::Pdf) {
          e->rangePages()->setChecked(true);
          e->rangeEdit()->setText(QStringLiteral("2-3"));
        }
        e->accept();
      });
      w.exportTo(c.format);
      ASSERT_TRUE(w.lastExport());
      EXPECT_EQ(w.lastExport()->result, preview::ExportOutcome::Result::Written) << w.lastExport()->message.toStdString();
      ASSERT_TRUE(std::filesystem::exists(path)) << c.file;
      const std::string bytes = TempDir::Read(path);
      switch (c.format) {
        case package::ExportFormat::Pdf:
          EXPECT_NE(Output("pdftotext " + path + " -").find(c.expect), std::string::npos);
          EXPECT_NE(Output("pdfinfo " + path).find("Pages:           2"), std::string::npos);
          break;
        case package::ExportFormat::Text:
        case package::ExportFormat::Csv:
          EXPECT_NE(bytes.find(util::Utf8ToCp1250(c.expect)), std::string::npos) << c.file;
          break;
        case package::ExportFormat::Html: EXPECT_NE(bytes.find(c.expect), std::string::npos); break;
        default: {
          const QImage image(QString::fromStdString(path));
          EXPECT_EQ(image.width(), 794);
          EXPECT_EQ(image.height(), 1123);
        }
      }
    }
    EXPECT_TRUE(messages_.boxes.empty());
  });
}

TEST_F(PreviewWindowTest, AProtectedPdfOpensOnlyWithItsPassword) {
  UseTemplate(ListTemplate());
  report::MemoryDataProvider data;
  AddListRows(data, 30);
  const std::string path = dir_ / "chraneno.pdf";
  ShowInPreview(data, [&](PreviewWindow& w) {
    ASSERT_TRUE(WaitFilled(w));
    WhenDialog([&](QDialog* d) {
      auto* e = static_cast<preview::ExportDialog*>(d);
      e->fileEdit()->setText(QString::fromStdString(path));
      e->userPassword()->setText(QStringLiteral("tajné"));
      e->accept();
    });
    w.exportTo(package::ExportFormat::Pdf);
  });
  EXPECT_EQ(Output("pdfinfo " + path).find("Pages:"), std::string::npos);
  EXPECT_NE(Output("pdfinfo -upw 'tajné' " + path).find("Pages:           1"), std::string::npos);
  EXPECT_TRUE(fr_.frxPDFExport1.userPassword.empty());  // kept for that file only
}

TEST_F(PreviewWindowTest, AnExportThatCannotBeWrittenSaysWhyAndKeepsTheEarlierFile) {
  UseTemplate(ListTemplate());
  report::MemoryDataProvider data;
  AddListRows(data, 400);
  const std::string earlier = dir_.Write("sestava.pdf", "dřívější obsah");
  ShowInPreview(data, [&](PreviewWindow& w) {
    ASSERT_TRUE(WaitFilled(w));
    // A folder that is not there: the dialog says so and stays open.
    WhenDialog([&](QDialog* d) {
      auto* e = static_cast<preview::ExportDialog*>(d);
      e->fileEdit()->setText(QString::fromStdString(dir_ / "chybi/sestava.pdf"));
      e->accept();
      EXPECT_TRUE(e->isVisible());
      EXPECT_TRUE(e->problem()->text().contains(QStringLiteral("neexistuje")));
      e->reject();
    });
    w.exportTo(package::ExportFormat::Pdf);
    EXPECT_FALSE(w.lastExport());

    // The disk fills half way.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    WhenDialog([&](QDialog* d) {
      static_cast<preview::ExportDialog*>(d)->fileEdit()->setText(QString::fromStdString(earlier));
      d->accept();
    });
    w.exportTo(package::ExportFormat::Pdf);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_TRUE(w.lastExport());
    EXPECT_EQ(w.lastExport()->result, preview::ExportOutcome::Result::Failed);
  });
  EXPECT_EQ(TempDir::Read(earlier), "dřívější obsah");
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_NE(messages_.boxes[0].text.find("nepodařilo uložit"), std::string::npos);
  EXPECT_NE(messages_.boxes[0].text.find("zůstal beze změny"), std::string::npos);
  for (const auto& f : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_EQ(f.path().filename().string().find(".tmp"), std::string::npos) << f.path();
}

TEST_F(PreviewWindowTest, ThePlaceOfTheLastPreviewIsUsedAgainUnlessMaximisedOrTheAuthorSwitch) {
  UseTemplate(ListTemplate());
  report::MemoryDataProvider data;
  AddListRows(data, 10);
  ShowInPreview(data, [&](PreviewWindow& w) {
    w.move(40, 50);
    w.resize(900, 700);
  });
  ShowInPreview(data, [&](PreviewWindow& w) {
    EXPECT_EQ(w.pos(), QPoint(40, 50));
    EXPECT_EQ(w.size(), QSize(900, 700));
  });
  EXPECT_EQ(util::SettingInteger("Program", "PreviewWidth", -99, 0), 900);

  // Maximised: no place is applied, and none is stored.
  util::SettingInteger("Program", "PreviewWidth", 901, 1);
  package::Globals().PreviewMaximized = true;
  ShowInPreview(data, [&](PreviewWindow& w) {
    EXPECT_TRUE(w.isMaximized());
    w.showNormal();
    w.move(60, 70);
    w.resize(800, 600);
  });
  EXPECT_EQ(util::SettingInteger("Program", "PreviewWidth", -99, 0), 901);

  // A run started with the author switch neither applies nor remembers a place.
  package::Globals().PreviewMaximized = false;
  package::Globals().StartedPrivate = true;
  ShowInPreview(data, [&](PreviewWindow& w) {
    EXPECT_NE(w.size(), QSize(800, 600));
    w.resize(500, 400);
  });
  package::Globals().StartedPrivate = false;
  ShowInPreview(data, [&](PreviewWindow& w) {
    EXPECT_EQ(w.pos(), QPoint(60, 70));
    EXPECT_EQ(w.size(), QSize(800, 600));
  });
}

TEST_F(PreviewWindowTest, AReportWithoutPagesSaysSoAndOffersNothingToPrint) {
  UseTemplate(ListTemplate("PaperWidth='210' PaperHeight='297' PrintIfEmpty='False'"));
  report::MemoryDataProvider data;
  AddListRows(data, 0);
  ShowInPreview(data, [&](PreviewWindow& w) {
    ASSERT_TRUE(WaitFilled(w));
    EXPECT_EQ(w.view().pageCount(), 0);
    EXPECT_EQ(w.pageStatus().text(), QStringLiteral("Sestava nemá žádnou stránku."));
    EXPECT_FALSE(w.printAction->isEnabled());
    EXPECT_FALSE(w.exportButton->isEnabled());
    EXPECT_FALSE(w.findAction->isEnabled());
    w.print();  // a shortcut pressed anyway does nothing
    EXPECT_FALSE(w.lastPrint());
  });
}

// The page cache file of this process under folder (its link in /proc names it).
int CacheFile(const std::string& folder) {
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
    if (!ec && target.rfind(folder, 0) == 0) return std::stoi(e.path().filename().string());
  }
  return -1;
}

TEST_F(PreviewWindowTest, ADamagedPageCacheIsToldOnceAndNothingCrashes) {
  const std::string cacheDir = dir_ / "cache";
  std::filesystem::create_directories(cacheDir);
  const char* savedTmp = ::getenv("TMPDIR");
  const std::string saved = savedTmp ? savedTmp : "";
  ::setenv("TMPDIR", cacheDir.c_str(), 1);
  // Every page goes to the cache file at once.
  report::PreparedReport prepared(1);
  report::MemoryDataProvider data;
  AddListRows(data, 800);
  report::FillOptions options;
  report::fillReport(report::readTemplate(ListTemplate()), data, options, prepared);
  if (savedTmp) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
  ASSERT_GT(prepared.cachedPages(), 15);

  package::TdmFR fr;
  PreviewWindow w(fr, {}, QStringLiteral("poškozená"));
  w.showPrepared(prepared);
  w.open();
  ASSERT_TRUE(WaitShown(w, 0));
  const int fd = CacheFile(cacheDir);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 0), 0);
  // Pages read lately are still at hand (the last ones of the window's first pass over the
  // report): one further back is read from the file.
  w.view().goToPage(5);

  ASSERT_TRUE(QTest::qWaitFor([&] { return !messages_.boxes.empty(); }, 10000));
  EXPECT_NE(messages_.boxes[0].text.find("Stránku 6 nelze zobrazit"), std::string::npos) << messages_.boxes[0].text;
  w.view().goToPage(8);
  QTest::qWait(200);
  EXPECT_EQ(messages_.boxes.size(), 1u);

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir_ / "tisk.pdf"));
  const preview::PrintOutcome out = w.printChosen(printer);
  EXPECT_EQ(out.status, report::PrintStatus::Failed);
  EXPECT_TRUE(out.message.contains(QStringLiteral("nelze přečíst"))) << out.message.toStdString();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "tisk.pdf"));
  w.close();
}

TEST_F(PreviewWindowTest, PageSetupPreparesTheReportAgainOnTheChosenPaper) {
  UseTemplate(ListTemplate());
  report::MemoryDataProvider data;
  AddListRows(data, 400);
  ShowInPreview(data, [&](PreviewWindow& w) {
    ASSERT_TRUE(WaitFilled(w));
    ASSERT_EQ(w.view().pageCount(), 10);
    WhenDialog([](QDialog* d) {
      auto* s = static_cast<preview::PageSetupDialog*>(d);
      s->landscape()->setChecked(true);
      s->accept();
    });
    w.pageSetup();
    ASSERT_TRUE(WaitFilled(w));
    const preview::PageIndex::Paper paper = w.document()->index().paper(0);
    EXPECT_FLOAT_EQ(paper.widthMm, 297);
    EXPECT_FLOAT_EQ(paper.heightMm, 210);
    EXPECT_GT(w.view().pageCount(), 10);
    EXPECT_TRUE(WaitShown(w, 0));
  });
}

TEST_F(PreviewWindowTest, TheAuthorsPreviewSaysSoAndListsTheFillsWarnings) {
  std::string xml = ListTemplate();
  xml.replace(xml.find("<TfrxReport "), 12, "<TfrxReport ScriptText.Text=\"begin&#13;&#10;ShowMessage(1);&#13;&#10;end.\" ");
  UseTemplate(xml);
  report::MemoryDataProvider data;
  AddListRows(data, 10);
  package::Globals().PrivateMode = true;
  ShowInPreview(data, [&](PreviewWindow& w) {
    ASSERT_TRUE(WaitFilled(w));
    EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("testovací data")));
    EXPECT_TRUE(w.warningsBar().isVisible());
  });
  package::Globals().PrivateMode = false;
  ShowInPreview(data, [&](PreviewWindow& w) {
    ASSERT_TRUE(WaitFilled(w));
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Náhled tiskové sestavy")));
    EXPECT_FALSE(w.warningsBar().isVisible());
  });
}

}  // namespace
}  // namespace ventor::test
