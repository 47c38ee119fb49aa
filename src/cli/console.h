// ventorctl's stand-in for the main window's conversion panel: a progress line on standard
// error ("Převádím data do PDF souborů (3)  3/20"), shown only when it is a terminal.
#pragma once

#include <string>

#include "package/convert.h"
#include "resources/presenter.h"

namespace ventor::cli {

class ConsoleConversionView : public package::ConversionView {
 public:
  void ShowInfo(const std::string& utf8Text) override;
  void HideInfo() override;
  void ShowProgress(int max) override;
  void StepProgress() override;
  void HideProgress() override;

 private:
  void draw();
  std::string info_;
  int max_ = -1, position_ = 0;
};

}  // namespace ventor::cli
