#include "cli/console.h"

#include <cstdio>

#include "package/globals.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/datetime.h"
#include "util/formats.h"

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

void ConsoleLoaderHost::DataErrors(const std::string& fileName, const std::vector<std::string>& loadErrors) {
  const util::FormatSettings& fs = util::PackageFormats();
  const std::string example = "1234" + std::string(1, fs.decimalSeparator) + "56 a " +
                              util::DateToStr(util::EncodeDate(2024, 3, 15), fs);
  std::string text = fileName + ": chyby při načítání dat balíčku (" +
                     std::to_string(loadErrors.size()) + "; čísla a data se čtou ve formátech " +
                     package::Globals().loadSettings.packageLocale + ", např. " + util::Cp1250ToUtf8(example) + "):\n";
  for (size_t i = 0; i < loadErrors.size() && i < kMaxListed; ++i)
    text += "  " + util::Cp1250ToUtf8(util::Excerpt(loadErrors[i])) + "\n";
  if (loadErrors.size() > kMaxListed)
    text += "  … a další (" + std::to_string(loadErrors.size() - kMaxListed) + ")\n";
  resources::ClearConsoleLine();
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace ventor::cli
