#include "cli/console.h"

namespace ventor::cli {

void ConsoleConversionView::draw() {
  std::string line = info_;
  if (max_ >= 0) line += "  " + std::to_string(position_) + "/" + std::to_string(max_);
  resources::DrawConsoleLine(line);
}

void ConsoleConversionView::ShowInfo(const std::string& utf8Text) {
  info_ = utf8Text;
  draw();
}

void ConsoleConversionView::HideInfo() {
  info_.clear();
  resources::ClearConsoleLine();
}

void ConsoleConversionView::ShowProgress(int max) {
  max_ = max;
  position_ = 0;
  draw();
}

void ConsoleConversionView::StepProgress() {
  if (position_ < max_) ++position_;
  draw();
}

void ConsoleConversionView::HideProgress() {
  max_ = -1;
  resources::ClearConsoleLine();
}

}  // namespace ventor::cli
