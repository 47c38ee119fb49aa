// Printing from the preview: typed page ranges, the pages the dialog chose, printing into a
// file, and printing on a real CUPS queue (a private cupsd with cups-pdf) through the same code
// the print dialog leads to, read back with pdfinfo and pdftotext.
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>

#include <filesystem>
#include <functional>

#include "cups_server.h"
#include "preview/print.h"
#include "preview_fixture.h"
#include "report/fill/fill.h"
#include "report/fr3/fr3.h"

namespace ventor::test {
namespace {

using preview::PreviewWindow;
using report::PrintStatus;

std::string PdfInfo(const std::string& file, const std::string& key) {
  const std::string info = Output("pdfinfo '" + file + "'");
  const size_t at = info.find(key + ":");
  if (at == std::string::npos) return {};
  size_t b = at + key.size() + 1;
  while (b < info.size() && info[b] == ' ') ++b;
  return info.substr(b, info.find('\n', b) - b);
}

// The text of a PDF that came out of cups-pdf, which writes the job again through
// Ghostscript: letters outside ASCII lose their Unicode there, the rest reads back as printed.
// (What the pages say with diacritics is read in the tests that print into a file, which go
// through the same drawing.)
std::string PrintedText(const std::string& file) {
  EXPECT_NE(Output("pdffonts '" + file + "'").find(" yes "), std::string::npos) << "no embedded font in " << file;
  return Output("pdftotext '" + file + "' -");
}

struct RangeCase {
  const char* text;
  std::vector<int> pages;  // empty: refused
};

TEST(PageRange, TypedRangesGiveThePagesInTheirOrder) {
  const RangeCase cases[] = {
      {"1-3,7", {0, 1, 2, 6}}, {" 2 ", {1}}, {"5-", {4, 5, 6, 7, 8, 9}}, {"-2", {0, 1}},
      {"3,3,1", {2, 0}},       {"8-20", {7, 8, 9}}, {"9 - 10", {8, 9}}, {"", {}}, {"a", {}}, {"3-1", {}},
      {"0", {}},               {"11-12", {}}, {"1-2-3", {}}, {"1;2", {}},
  };
  for (const RangeCase& c : cases) {
    QString why;
    const auto pages = preview::parsePageRange(QString::fromUtf8(c.text), 10, &why);
    if (c.pages.empty()) {
      EXPECT_FALSE(pages) << c.text;
      EXPECT_FALSE(why.isEmpty()) << c.text;
    } else {
      ASSERT_TRUE(pages) << c.text << ": " << why.toStdString();
      EXPECT_EQ(*pages, c.pages) << c.text;
    }
  }
  QString why;
  preview::parsePageRange(QStringLiteral("11"), 10, &why);
  EXPECT_EQ(why, QStringLiteral("Sestava má 10 stran, zadané stránky v ní nejsou."));
  EXPECT_EQ(preview::pagesText(1), QStringLiteral("1 strana"));
  EXPECT_EQ(preview::pagesText(3), QStringLiteral("3 strany"));
  EXPECT_EQ(preview::pagesText(0), QStringLiteral("0 stran"));
}

TEST(PageRange, ThePrintDialogsChoiceGivesThePages) {
  QPrinter printer;
  printer.setPrintRange(QPrinter::AllPages);
  EXPECT_EQ(preview::chosenPages(printer, 2, 4), (std::vector<int>{0, 1, 2, 3}));
  printer.setPrintRange(QPrinter::CurrentPage);
  EXPECT_EQ(preview::chosenPages(printer, 2, 4), (std::vector<int>{2}));
  printer.setPrintRange(QPrinter::PageRange);
  QPageRanges ranges;
  ranges.addRange(1, 2);
  ranges.addPage(4);
  ranges.addPage(9);
  printer.setPageRanges(ranges);
  EXPECT_EQ(preview::chosenPages(printer, 0, 4), (std::vector<int>{0, 1, 3}));
}

class Printing : public PreviewFixture {
 protected:
  // One server for the tests of the process, stopped when it exits.
  static CupsServer& Cups() {
    static CupsServer server;
    return server;
  }
};

TEST_F(Printing, IntoAFileAsVectorsOnThePaperOfTheTemplate) {
  UseTemplate(ListTemplate("PaperWidth='297' PaperHeight='210' Orientation='poLandscape'"));
  report::MemoryDataProvider data;
  AddListRows(data, 200);
  const std::string file = dir_ / "tisk.pdf";
  ShowInPreview(data, [&](PreviewWindow& w) {
    ASSERT_TRUE(WaitFilled(w));
    const int pages = w.view().pageCount();
    ASSERT_GE(pages, 3);
    w.view().goToPage(2);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    printer.setPrintRange(QPrinter::CurrentPage);
    const preview::PrintOutcome out = w.printChosen(printer);
    EXPECT_EQ(out.status, PrintStatus::Printed) << out.message.toStdString();
    EXPECT_TRUE(out.message.contains(QStringLiteral("1 strana"))) << out.message.toStdString();
    EXPECT_EQ(PdfInfo(file, "Pages"), "1");
    EXPECT_EQ(PdfInfo(file, "Page size").substr(0, 9), "842 x 595") << PdfInfo(file, "Page size");
    const std::string text = Output("pdftotext '" + file + "' -");
    EXPECT_NE(text.find("Strana 3 z " + std::to_string(pages)), std::string::npos) << text;
    EXPECT_NE(text.find("Přehled položek"), std::string::npos);
  });
  EXPECT_TRUE(messages_.boxes.empty());
}

TEST_F(Printing, AStoppedJobLeavesNothing) {
  report::PreparedReport prepared;
  report::MemoryDataProvider data;
  AddListRows(data, 200);
  report::fillReport(report::readTemplate(ListTemplate()), data, {}, prepared);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir_ / "zastaveno.pdf"));
  std::string error;
  EXPECT_EQ(report::printPages(printer, prepared, {0, 1, 2, 3}, [](int done) { return done < 2; }, &error),
            PrintStatus::Cancelled);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "zastaveno.pdf"));
}

TEST_F(Printing, OnACupsQueueThePagesChosenArriveAsText) {
  if (!Cups().ready()) GTEST_SKIP() << Cups().why();
  Cups().Clear();
  UseTemplate(ListTemplate());
  report::MemoryDataProvider data;
  AddListRows(data, 400);
  ShowInPreview(data, [&](PreviewWindow& w) {
    ASSERT_TRUE(WaitFilled(w));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString::fromStdString(Cups().queue()));
    printer.setPrintRange(QPrinter::PageRange);
    QPageRanges ranges;
    ranges.addPage(1);
    ranges.addPage(3);
    printer.setPageRanges(ranges);
    printer.setDuplex(QPrinter::DuplexLongSide);
    const preview::PrintOutcome out = w.printChosen(printer);
    EXPECT_EQ(out.status, PrintStatus::Printed) << out.message.toStdString();
    EXPECT_TRUE(out.message.contains(QString::fromStdString(Cups().queue())));
  });
  const std::vector<std::string> files = Cups().WaitPrinted(1);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(PdfInfo(files[0], "Pages"), "2");
  EXPECT_NE(PdfInfo(files[0], "Page size").find("(A4)"), std::string::npos) << PdfInfo(files[0], "Page size");
  const std::string text = PrintedText(files[0]);
  EXPECT_NE(text.find("Strana 1 z 10"), std::string::npos) << text;
  EXPECT_NE(text.find("Strana 3 z 10"), std::string::npos) << text;
  EXPECT_EQ(text.find("Strana 2 z 10"), std::string::npos) << text;
}

// The dialog's two ways of choosing pages: the from/to range, and the typed list that the
// dialog offers for CUPS printers.
TEST_F(Printing, ThroughThePrintDialogWithAPageRangeOrATypedList) {
  if (!Cups().ready()) GTEST_SKIP() << Cups().why();
  struct Case {
    const char* what;
    std::function<void(QPrintDialog&)> choose;
    std::vector<int> printed, left;
    std::string warning;  // the dialog's, when it refuses the choice and prints nothing
  };
  auto typed = [](const char* list) {
    return [list](QPrintDialog& d) {
      auto* pages = d.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
      ASSERT_TRUE(pages && pages->isEnabled());
      pages->setChecked(true);
      d.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"))->setText(QString::fromUtf8(list));
    };
  };
  const Case cases[] = {
      {"from 2 to 3",
       [](QPrintDialog& d) {
         d.findChild<QRadioButton*>(QStringLiteral("printRange"))->setChecked(true);
         d.findChild<QSpinBox*>(QStringLiteral("to"))->setValue(3);
         d.findChild<QSpinBox*>(QStringLiteral("from"))->setValue(2);
       },
       {2, 3}, {1}},
      {"typed 1,3-4", typed("1,3-4"), {1, 3, 4}, {2, 5}},
      {"typed beyond the report", typed("12"), {}, {}, "Sestava má 10 stran, zadané stránky v ní nejsou."},
  };
  UseTemplate(ListTemplate());
  report::MemoryDataProvider data;
  AddListRows(data, 400);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cups().Clear();
    ShowInPreview(data, [&](PreviewWindow& w) {
      ASSERT_TRUE(WaitFilled(w));
      bool seen = false;
      std::string dialogWarning;
      QTimer::singleShot(0, qApp, [&] {
        auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr);
        printers->setCurrentIndex(printers->findText(QString::fromStdString(Cups().queue())));
        c.choose(*d);
        // A warning of the dialog's own (it then stays open) is noted and closed.
        QTimer::singleShot(0, qApp, [&] {
          if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            dialogWarning = box->text().toStdString();
            box->reject();
            d->reject();
          }
        });
        d->accept();
      });
      w.print();
      EXPECT_TRUE(seen);
      EXPECT_EQ(dialogWarning, c.warning);
      if (!c.warning.empty()) {
        EXPECT_FALSE(w.lastPrint());
        return;
      }
      ASSERT_TRUE(w.lastPrint());
      EXPECT_EQ(w.lastPrint()->status, PrintStatus::Printed) << w.lastPrint()->message.toStdString();
      // The message counts the pages that were printed.
      EXPECT_TRUE(w.lastPrint()->message.contains(QStringLiteral("(%1 strany)").arg(c.printed.size())))
          << w.lastPrint()->message.toStdString();
    });
    if (!c.warning.empty()) continue;
    const std::vector<std::string> files = Cups().WaitPrinted(1);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(PdfInfo(files[0], "Pages"), std::to_string(c.printed.size()));
    const std::string text = PrintedText(files[0]);
    for (int page : c.printed) EXPECT_NE(text.find("Strana " + std::to_string(page) + " z 10"), std::string::npos) << text;
    for (int page : c.left) EXPECT_EQ(text.find("Strana " + std::to_string(page) + " z 10"), std::string::npos) << text;
  }
}

TEST_F(Printing, ARefusingQueueOrAVanishedPrinterIsSaidAndNothingPrints) {
  if (!Cups().ready()) GTEST_SKIP() << Cups().why();
  Cups().Clear();
  UseTemplate(ListTemplate());
  report::MemoryDataProvider data;
  AddListRows(data, 40);
  const std::string gone = Cups().queue() + "_pryc";
  ASSERT_EQ(CupsServer::Shell("lpadmin -p " + gone + " -E -v cups-pdf:/" + gone +
                              " -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd"),
            0);
  ShowInPreview(data, [&](PreviewWindow& w) {
    ASSERT_TRUE(WaitFilled(w));
    ASSERT_EQ(CupsServer::Shell("cupsreject " + Cups().queue()), 0);
    QPrinter refusing(QPrinter::HighResolution);
    refusing.setPrinterName(QString::fromStdString(Cups().queue()));
    const preview::PrintOutcome out = w.printChosen(refusing);
    CupsServer::Shell("cupsaccept " + Cups().queue());
    EXPECT_EQ(out.status, PrintStatus::Failed);
    EXPECT_TRUE(out.message.contains(QStringLiteral("nepřijímá"))) << out.message.toStdString();

    // Chosen in the dialog, removed before the job: Qt alone would print on another printer.
    QPrinter vanishing(QPrinter::HighResolution);
    vanishing.setPrinterName(QString::fromStdString(gone));
    ASSERT_EQ(vanishing.printerName(), QString::fromStdString(gone));
    ASSERT_EQ(CupsServer::Shell("lpadmin -x " + gone), 0);
    const preview::PrintOutcome lost = w.printChosen(vanishing);
    EXPECT_EQ(lost.status, PrintStatus::Failed);
    EXPECT_TRUE(lost.message.contains(QStringLiteral("v systému není"))) << lost.message.toStdString();
  });
  ASSERT_EQ(messages_.boxes.size(), 2u);
  EXPECT_NE(messages_.boxes[0].text.find("nepřijímá"), std::string::npos);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(Cups().Printed().empty());
}

}  // namespace
}  // namespace ventor::test
