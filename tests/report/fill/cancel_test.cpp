// A fill stopped by its progress callback, in either pass of a report filled twice, leaves no
// file under the target's name, keeps the earlier file of that name as it was, and tells its
// sink to abort, never to finish.
#include <gtest/gtest.h>

#include <filesystem>

#include "fill_support.h"
#include "report/output/pdf.h"
#include "pdf_check.h"
#include "temp_dir.h"

namespace ventor::report::test {
namespace {

// One page per row: a data band that starts a new page for each record.
Template pagePerRow() {
  Band data = dataBand(BandType::MasterData, "MasterData1", 40, 20, "Radky", {memo("Cislo", 0, 0, 200, 20, "[Radky.\"N\"]")});
  data.startNewPage = true;
  return report({band(BandType::PageFooter, "PageFooter1", 200, 20, {memo("Strana", 0, 0, 300, 20, "[Page#] z [TotalPages#]")}),
                 data});
}

void addRows(Provider& data, int n) {
  std::vector<std::vector<Value>> rows;
  for (int i = 1; i <= n; ++i) rows.push_back({Value(int64_t{i})});
  test::addRows(data, "Radky", {{"N", FieldKind::Integer}}, rows);
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

struct CancelCase {
  bool doublePass;
  int stopAtCall;  // the progress call that answers "stop"; calls count on through both passes
};

class Cancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(Cancel, LeavesNoFileAndTheEarlierOneIntact) {
  const CancelCase c = GetParam();
  ventor::test::TempDir dir;
  const std::string target = dir.Write("sestava.pdf", "the earlier file");
  Provider data;
  addRows(data, 6);
  FillOptions options;
  options.doublePass = c.doublePass;
  int calls = 0;
  options.progress = [&](int) { return ++calls < c.stopAtCall; };
  PdfWriter pdf(target, PdfOptions{});
  const FillResult r = fillReport(pagePerRow(), data, options, pdf);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(calls, c.stopAtCall);
  EXPECT_EQ(ventor::test::TempDir::Read(target), "the earlier file");
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"sestava.pdf"});

  // The same stop with a sink that keeps pages: aborted, never finished.
  calls = 0;
  CollectSink sink;
  EXPECT_TRUE(fill(pagePerRow(), data, sink, options).cancelled);
  EXPECT_TRUE(sink.aborted);
  EXPECT_FALSE(sink.finished);
}

INSTANTIATE_TEST_SUITE_P(Fill, Cancel,
                         ::testing::Values(CancelCase{false, 1}, CancelCase{false, 4}, CancelCase{false, 6},
                                           CancelCase{true, 1}, CancelCase{true, 6}, CancelCase{true, 7},
                                           CancelCase{true, 12}));

TEST(Cancel, AFillThatGoesOnToItsEndCommitsTheFile) {
  ventor::test::TempDir dir;
  const std::string target = dir.Write("sestava.pdf", "the earlier file");
  Provider data;
  addRows(data, 6);
  FillOptions options;
  options.doublePass = true;
  int calls = 0;
  options.progress = [&](int) { return ++calls > 0; };
  PdfWriter pdf(target, PdfOptions{});
  const FillResult r = fillReport(pagePerRow(), data, options, pdf);
  EXPECT_FALSE(r.cancelled);
  EXPECT_EQ(r.totalPages, 6);
  EXPECT_EQ(calls, 12);  // six pages counted in each pass
  EXPECT_SOUND_PDF(target);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"sestava.pdf"});
}

// A data source that fails half-way: the fault reaches the caller and the sink is aborted.
class FailingDataSet : public MemoryDataSet {
 public:
  using MemoryDataSet::MemoryDataSet;
  void next() override {
    if (++steps_ == 3) throw std::runtime_error("disk odpojen");
    MemoryDataSet::next();
  }

 private:
  int steps_ = 0;
};

TEST(Cancel, AFaultOfTheDataSourceAbortsTheSink) {
  ventor::test::TempDir dir;
  const std::string target = dir.Write("sestava.pdf", "the earlier file");
  FailingDataSet rows("Radky", {{"N", FieldKind::Integer}});
  for (int i = 1; i <= 6; ++i) rows.addRow({Value(int64_t{i})});
  struct OneSet : DataSetProvider {
    DataSet* set;
    DataSet* find(std::string_view name) override { return util::SameTextAscii(name, "Radky") ? set : nullptr; }
  } provider;
  provider.set = &rows;
  PdfWriter pdf(target, PdfOptions{});
  EXPECT_THROW(fillReport(pagePerRow(), provider, FillOptions{}, pdf), std::runtime_error);
  EXPECT_EQ(ventor::test::TempDir::Read(target), "the earlier file");
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"sestava.pdf"});
}

}  // namespace
}  // namespace ventor::report::test
