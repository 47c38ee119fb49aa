// ventorctl's stand-ins for the main window: the conversion panel, a progress line on
// standard error ("Převádím data do PDF souborů (3)  3/20") shown only when it is a terminal,
// and the errors command, whose list of load errors is written to standard error at once.
#pragma once

#include <string>

#include "package/convert.h"
#include "package/loader.h"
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

// The load errors of a package on standard error: a heading that names the package and the
// formats its values are read in, then the first kMaxListed lines (each cut as messages cut
// outside text) and how many more there are.
class ConsoleLoaderHost : public package::LoaderHost {
 public:
  static constexpr size_t kMaxListed = 20;
  void DataErrors(const std::string& fileName, const std::vector<std::string>& loadErrors) override;
};

// Qt's own warnings on standard error as the user can read them: in Czech where we know what
// they mean, each at most once, and none of those that say nothing about the conversion (a
// missing runtime folder, font aliases). Debug and information messages are left out.
void InstallQtMessageHandler();

}  // namespace ventor::cli
