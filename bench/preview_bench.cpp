// The preview window on long reports, offscreen, through the program's own path (the report
// module's ShowPreview and the window presenter):
//
//   ventor_bench_preview [INVOICES] [PAGES]
//
// 1. The L invoice report (INVOICES invoices of 20 items, 5,000 by default: about 2,500
//    pages): the time from the window being shown to page 1 drawn on screen, while the fill
//    goes on; the fill's time to the last page.
// 2. Scrolling through 100 pages of it at page width, a third of the view per frame, 60 frames
//    a second: the time of every frame (the event loop's turn: painting, taking drawn pages),
//    its maximum and 95th percentile, and how many frames showed a page not yet drawn.
// 3. A report of PAGES pages (100,000 by default, one record a page): the preview's memory
//    (resident set above what the data took before), after the fill, jumps through the
//    report, the thumbnails and a find through every page for a text that is not there.
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "invoice_report.h"
#include "package/dm_fr.h"
#include "preview/find_bar.h"
#include "preview/page_view.h"
#include "preview/preview_document.h"
#include "preview/preview_presenter.h"
#include "preview/preview_window.h"
#include "preview/thumbnails.h"

using namespace ventor;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// kB of the process from /proc/self/status ("VmRSS", "VmHWM").
long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  return 0;
}

void Spin(int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < until) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

template <class F>
bool WaitFor(F done, int seconds) {
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (Clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(200);
  }
  return true;
}

// One page per record: a page header with "Strana N z M" and a few lines of the record.
const char* kPagePerRecord = R"xml(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7.71" ReportOptions.Name="Dlouhá sestava">
<TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
<TfrxPageHeader Name="PH" Left="0" Top="0" Width="718" Height="30">
<TfrxMemoView Name="T" Left="0" Top="0" Width="400" Height="24" Font.Name="Arial" Font.Height="-16" Text="Přehled odběratelů"/>
<TfrxMemoView Name="S" Left="520" Top="0" Width="198" Height="24" Font.Name="Arial" Font.Height="-13" HAlign="haRight" Text="Strana [Page#] z [TotalPages#]"/>
</TfrxPageHeader>
<TfrxMasterData Name="MD" Left="0" Top="50" Width="718" Height="120" DataSet="HLAVICKA" DataSetName="HLAVICKA" StartNewPage="True">
<TfrxMemoView Name="C" Left="0" Top="0" Width="300" Height="22" Font.Name="Arial" Font.Height="-13" Text="Faktura [HLAVICKA.&quot;Cislo&quot;]"/>
<TfrxMemoView Name="O" Left="0" Top="30" Width="700" Height="22" Font.Name="Arial" Font.Height="-13" Text="[HLAVICKA.&quot;Odberatel&quot;]"/>
<TfrxMemoView Name="D" Left="0" Top="60" Width="300" Height="22" Font.Name="Arial" Font.Height="-13" Text="Vystaveno [HLAVICKA.&quot;Datum&quot;]"/>
</TfrxMasterData>
</TfrxReportPage>
</TfrxReport>
)xml";

// Shows tmpl over data in the preview window and runs act in it.
void Preview(const QTemporaryDir& dir, const std::string& tmpl, report::DataSetProvider& data,
             const std::function<void(preview::PreviewWindow&)>& act) {
  package::TdmFR fr;
  const std::string file = dir.filePath(QStringLiteral("report.fr3")).toStdString();
  std::ofstream(file) << tmpl;
  fr.LoadFromFile(file);
  preview::WindowPreviewPresenter presenter;
  presenter.onOpen = [&](preview::PreviewWindow& w) {
    w.resize(1100, 900);
    act(w);
    w.close();
  };
  report::FillOptions options;
  fr.ShowPreview(data, options, presenter);
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir dir;
  qputenv("VENTOR_REGISTRY_DIR", dir.filePath(QStringLiteral("registry")).toUtf8());
  QApplication app(argc, argv);
  const int invoices = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int bigPages = argc > 2 ? std::atoi(argv[2]) : 100000;

  {
    auto inv = bench::MakeInvoiceReport(invoices, 20);
    const std::string tmpl = bench::kInvoiceTemplate;
    Preview(dir, tmpl, inv->data, [&](preview::PreviewWindow& w) {
      const auto shown = Clock::now();
      preview::PageView& v = w.view();
      WaitFor([&] { return v.pageShown(0); }, 60);
      QCoreApplication::processEvents();  // the frame that paints it
      const auto first = Clock::now();
      const int pagesThen = v.pageCount();
      WaitFor([&] { return !w.document()->filling(); }, 600);
      const auto filled = Clock::now();
      std::printf("L invoice report (%d invoices x 20 items): %d pages\n", invoices, v.pageCount());
      std::printf("  first page on screen: %.0f ms after the window was shown (%d pages laid out by then)\n",
                  Ms(first - shown), pagesThen);
      std::printf("  fill to the last page: %.0f ms\n", Ms(filled - shown));

      v.setMode(preview::PageView::Mode::PageWidth);
      v.goToPage(0);
      WaitFor([&] { return v.pageShown(0); }, 10);
      QScrollBar* bar = v.verticalScrollBar();
      const int step = v.viewport()->height() / 3;
      std::vector<double> frames;
      int undrawn = 0;
      while (v.currentPage() < 100 && bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + step);
        const auto t0 = Clock::now();
        QCoreApplication::processEvents();
        frames.push_back(Ms(Clock::now() - t0));
        for (int p : v.visiblePages()) {
          if (!v.pageShown(p)) {
            ++undrawn;
            break;
          }
        }
        Spin(16);
      }
      std::sort(frames.begin(), frames.end());
      std::printf("  scrolling 100 pages at page width: %zu frames, longest %.1f ms, 95th percentile %.1f ms, "
                  "median %.1f ms; %d frames showed a page not yet drawn\n",
                  frames.size(), frames.back(), frames[frames.size() * 95 / 100], frames[frames.size() / 2], undrawn);
    });
  }

  {
    auto inv = bench::MakeInvoiceReport(bigPages, 0);
    const long before = StatusKb("VmRSS");
    Preview(dir, kPagePerRecord, inv->data, [&](preview::PreviewWindow& w) {
      const auto t0 = Clock::now();
      preview::PageView& v = w.view();
      WaitFor([&] { return v.pageShown(0); }, 60);
      const auto first = Clock::now();
      WaitFor([&] { return !w.document()->filling(); }, 3600);
      const auto filled = Clock::now();
      const long afterFill = StatusKb("VmRSS");
      const int n = v.pageCount();
      for (int k = 1; k <= 20; ++k) {
        v.goToPage(static_cast<int>(static_cast<long long>(n) * k / 21));
        WaitFor([&] { return v.pageShown(v.currentPage()); }, 10);
      }
      w.thumbnailsAction->trigger();
      v.lastPage();
      Spin(300);
      for (int k = 0; k < 20; ++k) {
        v.goToPage(n / 2 + k * 37);
        Spin(30);
      }
      const auto searching = Clock::now();
      w.findBar().open();
      w.findBar().edit()->setText(QStringLiteral("není nikde"));
      w.findNext();
      WaitFor([&] { return !w.findBar().stopButton()->isVisible(); }, 3600);
      const auto searched = Clock::now();
      std::printf("Report of %d pages: first page on screen after %.0f ms, fill %.1f s\n", n, Ms(first - t0),
                  Ms(filled - t0) / 1000);
      std::printf("  find through every page: %.1f s (%s)\n", Ms(searched - searching) / 1000,
                  w.findBar().status()->text().toUtf8().constData());
      std::printf("  memory of the preview: %.0f MB after the fill, %.0f MB after jumps, thumbnails and the find "
                  "(the data: %.0f MB before; peak of the process %.0f MB)\n",
                  (afterFill - before) / 1024.0, (StatusKb("VmRSS") - before) / 1024.0, before / 1024.0,
                  StatusKb("VmHWM") / 1024.0);
    });
  }
  return 0;
}
