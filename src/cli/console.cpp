#include "cli/console.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <mutex>
#include <regex>
#include <set>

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

namespace {

// Qt's warning (a regular expression) and what it tells the user; empty: nothing to tell.
struct QtWarningText {
  const char* pattern;
  const char* czech;
};
const QtWarningText kQtWarnings[] = {
    {"QStandardPaths: XDG_RUNTIME_DIR not set.*", ""},
    {"QStandardPaths: .*runtime directory.*", ""},
    {"qt\\.qpa\\..*", ""},
    {".*[Ff]ont family aliases.*", ""},
    {".*exceeds the current allocation limit of ([0-9]+) megabytes.*",
     "obrázek je větší, než dovoluje limit $1 MB pro obrázky; vynechává se"},
    {"QImage: out of memory.*", "na obrázek nestačí paměť; vynechává se"},
    // A damaged picture: the conversion's warnings name its object.
    {"libpng (error|warning).*", ""},
    {"(Corrupt JPEG data|Premature end of JPEG file).*", ""},
};

void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  const std::string original = message.toStdString();
  std::string text = "upozornění knihovny Qt: " + original;
  for (const QtWarningText& w : kQtWarnings) {
    const std::regex re(w.pattern);
    if (!std::regex_match(original, re)) continue;
    if (!*w.czech) return;
    text = "upozornění: " + std::regex_replace(original, re, w.czech);
    break;
  }
  static std::mutex lock;
  static std::set<std::string> shown;
  std::lock_guard<std::mutex> guard(lock);
  if (!shown.insert(text).second) return;
  resources::ClearConsoleLine();
  std::fprintf(stderr, "ventorctl: %s\n", text.c_str());
  std::fflush(stderr);
}

}  // namespace

void InstallQtMessageHandler() { qInstallMessageHandler(QtMessage); }

}  // namespace ventor::cli
