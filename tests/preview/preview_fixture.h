// What the preview tests share: a report of numbered lines built in code (page header with
// "Strana N z M", an outline entry every 100 lines), data that can hold the fill half way, and
// a fixture that shows a template over data in the real preview window, with the settings of
// a folder of its own and the message boxes recorded.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "package/dm_fr.h"
#include "package/globals.h"
#include "preview/page_view.h"
#include "preview/preview_document.h"
#include "preview/preview_presenter.h"
#include "preview/preview_window.h"
#include "report/data/memory_dataset.h"
#include "scripted_presenter.h"
#include "temp_dir.h"
#include "util/U_Registry.h"

namespace ventor::test {

// What a command (a tool reading a PDF back) writes, its errors included.
inline std::string Output(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  char buf[4096];
  size_t n;
  while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (p) ::pclose(p);
  return out;
}

// A list report over the dataset P (fields N, Text): a page header with the report's name and
// "Strana [Page#] z [TotalPages#]", one line per row, 40 lines a page, an outline entry
// "Stovka K" at every hundredth row. paper: attributes of the page (size, orientation).
inline std::string ListTemplate(const std::string& paper = "PaperWidth='210' PaperHeight='297'") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<TfrxReport Version=\"4.7.71\" ReportOptions.Name=\"Přehled položek\">\n"
         "<TfrxReportPage Name='Page1' " + paper + " LeftMargin='10' RightMargin='10' TopMargin='10' "
         "BottomMargin='10'>\n"
         "<TfrxPageHeader Name='PH' Left='0' Top='0' Width='718' Height='40'>"
         "<TfrxMemoView Name='T' Left='0' Top='0' Width='400' Height='24' Font.Name='Arial' Font.Height='-16' "
         "Text='Přehled položek'/>"
         "<TfrxMemoView Name='S' Left='520' Top='0' Width='198' Height='24' Font.Name='Arial' Font.Height='-13' "
         "HAlign='haRight' Text='Strana [Page#] z [TotalPages#]'/>"
         "</TfrxPageHeader>\n"
         "<TfrxMasterData Name='MD' Left='0' Top='60' Width='718' Height='25' DataSet='P' DataSetName='P' "
         "OutlineText='IIF(&lt;P.\"N\"&gt; mod 100 = 1, &apos;Stovka &apos; + IntToStr(&lt;P.\"N\"&gt; div 100 + 1), "
         "&apos;&apos;)'>"
         "<TfrxMemoView Name='N' Left='0' Top='0' Width='80' Height='22' Font.Name='Arial' Font.Height='-13' "
         "Text='[P.\"N\"]'/>"
         "<TfrxMemoView Name='X' Left='90' Top='0' Width='500' Height='22' Font.Name='Arial' Font.Height='-13' "
         "Text='[P.\"Text\"]'/>"
         "</TfrxMasterData>\n"
         "</TfrxReportPage>\n</TfrxReport>\n";
}

// The Czech text of row n of the list.
inline std::string RowText(int n) {
  static const char* kWords[] = {"Šroub pozinkovaný", "Řezivo smrkové", "Hřebík stavební", "Dlažba béžová",
                                 "Lepidlo na obklady", "Barva fasádní", "Okapový žlab", "Čerpadlo oběhové"};
  return std::string(kWords[n % 8]) + " č. " + std::to_string(n);
}

// Rows 1..count of P; row `special` (when given) says "Hledaný ŽLUŤOUČKÝ kůň".
inline void AddListRows(report::MemoryDataProvider& data, int count, int special = -1) {
  report::MemoryDataSet& p = data.add("P", {{"N", report::FieldKind::Integer}, {"Text", report::FieldKind::String}});
  for (int n = 1; n <= count; ++n)
    p.addRow({int64_t{n}, n == special ? std::string("Hledaný ŽLUŤOUČKÝ kůň") : RowText(n)});
}

// Data whose dataset P stops at a row until opened: the fill waits there, half way, as a long
// report's fill would still be running.
class GatedData : public report::DataSetProvider {
 public:
  GatedData(report::MemoryDataProvider& inner, int64_t holdAt) : inner_(inner), holdAt_(holdAt) {}
  report::DataSet* find(std::string_view name) override {
    report::DataSet* d = inner_.find(name);
    if (!d) return nullptr;
    if (!gate_) gate_ = std::make_unique<Gate>(*this, *d);
    return gate_.get();
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    wake_.notify_all();
  }
  bool waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

 private:
  class Gate : public report::DataSet {
   public:
    Gate(GatedData& owner, report::DataSet& inner) : owner_(owner), inner_(inner) {}
    std::string userName() const override { return inner_.userName(); }
    const std::vector<report::FieldDef>& fields() const override { return inner_.fields(); }
    void first() override { inner_.first(); }
    void next() override {
      if (inner_.rowNo() + 1 == owner_.holdAt_) {
        std::unique_lock lock(owner_.mutex_);
        owner_.waiting_ = true;
        owner_.wake_.wait(lock, [this] { return owner_.open_; });
        owner_.waiting_ = false;
      }
      inner_.next();
    }
    bool eof() const override { return inner_.eof(); }
    int64_t rowCount() override { return inner_.rowCount(); }
    int64_t rowNo() const override { return inner_.rowNo(); }
    void seek(int64_t row) override { inner_.seek(row); }
    report::Value value(int field) const override { return inner_.value(field); }

   private:
    GatedData& owner_;
    report::DataSet& inner_;
  };
  report::MemoryDataProvider& inner_;
  int64_t holdAt_;
  std::unique_ptr<Gate> gate_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool open_ = false, waiting_ = false;
};

// The preview of a template over data in the real window, on settings of a folder of its own.
class PreviewFixture : public ::testing::Test {
 protected:
  PreviewFixture() {
    package::Globals() = package::ProgramState();
    store_ = std::make_unique<util::FileRegistryStore>(util::FileRegistryStore::InFolder(dir_ / "registry"));
    previous_ = util::SetRegistryStore(store_.get());
    util::RegProgramKey = "\\Ventor";
    util::InitSettingsFiles(dir_ / "ventor", "1ABC2DEF");
  }
  ~PreviewFixture() override {
    util::SettingsInFiles = false;
    util::SetRegistryStore(previous_);
  }

  // Loads the template into the report module.
  void UseTemplate(const std::string& xml) {
    ASSERT_TRUE(fr_.LoadFromFile(dir_.Write("report.fr3", xml)));
  }
  // Shows the loaded template over data in the preview window: act runs in the open window,
  // which is closed afterwards (unless act closed it).
  void ShowInPreview(report::DataSetProvider& data, const std::function<void(preview::PreviewWindow&)>& act) {
    presenter_.onOpen = [&act](preview::PreviewWindow& w) {
      act(w);
      if (w.isVisible()) w.close();
    };
    report::FillOptions options;
    options.runDateTime = 45500LL * 86400000LL;
    fr_.ShowPreview(data, options, presenter_);
  }

  static bool WaitFilled(preview::PreviewWindow& w, int ms = 20000) {
    return QTest::qWaitFor([&] { return w.document() && !w.document()->filling(); }, ms);
  }
  static bool WaitShown(preview::PreviewWindow& w, int page, int ms = 10000) {
    return QTest::qWaitFor([&] { return w.view().pageShown(page); }, ms);
  }

  TempDir dir_;
  std::unique_ptr<util::FileRegistryStore> store_;
  util::RegistryStore* previous_ = nullptr;
  ScriptedMessages messages_;
  package::TdmFR fr_;
  preview::WindowPreviewPresenter presenter_;
};

}  // namespace ventor::test
