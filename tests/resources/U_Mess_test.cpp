#include "resources/U_Mess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/presenter.h"

using namespace ventor::resources;

namespace {

// Records what the progress logic hands to the display.
class RecordingProgress : public ProgressPresenter {
 public:
  RecordingProgress() : previous_(SetProgressPresenter(this)) {}
  ~RecordingProgress() override {
    CloseMess();
    SetProgressPresenter(previous_);
  }
  void Open(const std::string& caption, int max, int max2) override {
    log.push_back("open " + caption + " " + std::to_string(max) + " " + std::to_string(max2));
  }
  void SetPosition(int bar, int position) override {
    log.push_back("bar" + std::to_string(bar) + " " + std::to_string(position));
  }
  void SetBarColor(int bar, uint32_t rgb) override {
    log.push_back("color" + std::to_string(bar) + " " + std::to_string(rgb));
  }
  void Close() override { log.push_back("close"); }
  void OfferCancel() override { log.push_back("offer cancel"); }
  bool CancelRequested() override { return cancel; }

  std::vector<std::string> log;
  bool cancel = false;

 private:
  ProgressPresenter* previous_;
};

TEST(U_Mess, OneWindowWhoseBarStopsAtItsMaximum) {
  RecordingProgress p;
  ShowMess("Vytvoření náhledu", 2);
  StepMess();
  ShowMess("Jiný", 5);  // keeps the window, caption and range; only the bar goes back to 0
  StepMess();
  StepMess();
  StepMess();
  SetMessColor(0xFF0000);
  EXPECT_TRUE(MessOpen());
  CloseMess();
  CloseMess();
  StepMess();
  SetMessColor(0x00FF00);
  EXPECT_FALSE(MessOpen());
  const std::vector<std::string> expected = {
      "open Vytvoření náhledu 2 -1", "bar1 0", "bar1 1", "bar1 0", "bar1 1", "bar1 2", "color1 16711680", "close"};
  EXPECT_EQ(p.log, expected);
}

TEST(U_Mess, TwoBars) {
  RecordingProgress p;
  ShowMess2("Převod", 3, 7);
  ShowMess2("Jiný", 1, -1);
  CloseMess();
  EXPECT_EQ(p.log, (std::vector<std::string>{"open Převod 3 7", "close"}));
}

TEST(U_Mess, CancelOnlyWhileAWindowIsOpen) {
  RecordingProgress p;
  p.cancel = true;
  OfferMessCancel();
  EXPECT_FALSE(MessCancelled());
  ShowMess("Práce", 10);
  OfferMessCancel();
  EXPECT_TRUE(MessCancelled());
  CloseMess();
  EXPECT_FALSE(MessCancelled());
  EXPECT_EQ(p.log, (std::vector<std::string>{"open Práce 10 -1", "bar1 0", "offer cancel", "close"}));
}

}  // namespace
