#include "resources/E_Message.h"

#include "resources/presenter.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/text_file.h"

namespace ventor::resources {

std::string MessageFileName;

namespace {

const std::string kCurrencyText = "K\xE8";  // "Kč"

// The built-in box of a catalogue that cannot be read. `lost` names the message that could
// not be shown, so that the user still learns what happened.
void ReportCatalogue(const std::string& problem, const std::string& fileName, const std::string& lost = {}) {
  std::string text = "\"E_Message\" " + problem + " datový soubor: " + fileName;
  if (!lost.empty()) text += "\n\nHlášení, které nelze zobrazit: " + lost;
  CurrentMessagePresenter().ShowBox("Chyba", text, MB_ICONWARNING | MB_OK);
}

// "NoFile (faktura.brex)": the key with its arguments, UTF-8.
std::string KeyWithArguments(const std::string& key, const std::vector<std::string>& args) {
  std::string text = util::Cp1250ToUtf8(key);
  if (args.empty()) return text;
  text += " (";
  for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + util::Cp1250ToUtf8(args[i]);
  return text + ")";
}

}  // namespace

namespace {

MessageSection ReadSection(const std::string& key, const std::string& fileName, bool reportMissing,
                           const std::string& lost) {
  const std::string wanted = util::UpperCaseCp1250(key);
  MessageSection result;
  if (!util::FileExists(fileName)) {
    if (reportMissing) ReportCatalogue("nemohu najít", fileName, lost);
    return result;
  }
  std::vector<std::string> lines;
  try {
    lines = util::ReadLines(fileName);
  } catch (const util::FileError&) {
    if (reportMissing) ReportCatalogue("nemohu přečíst", fileName, lost);
    return result;
  }
  bool found = false;
  for (const auto& line : lines) {
    if (line.empty()) continue;
    if (!found) {
      if (line[0] == '[') {
        std::string header = line;
        found = util::UpperCaseCp1250(util::ExtractBetween(header, '[', ']', 255, 0)) == wanted;
      }
      continue;
    }
    if (line[0] == '[') break;
    if (line[0] == util::kFieldSep) {
      result.caption = line.substr(1);
    } else if (line[0] == '~') {
      result.text += '\n';
    } else {
      if (!result.text.empty()) result.text += '\n';
      result.text += line;
    }
  }
  return result;
}

}  // namespace

MessageSection ReadMessageSection(const std::string& key, const std::string& fileName, bool reportMissing) {
  return ReadSection(key, fileName, reportMissing, {});
}

int ShowMessageKey(const std::string& key, const std::vector<std::string>& args, unsigned flags) {
  MessageSection m = ReadSection(key, MessageFileName, true, KeyWithArguments(key, args));
  if (m.text.empty()) return 0;
  // Ascending order, so that with ten arguments %10 is taken by %1 followed by a 0.
  for (size_t i = 0; i < args.size(); ++i) util::ReplaceAll(m.text, "%" + std::to_string(i + 1), args[i]);
  for (size_t i = 0; i < args.size(); ++i) util::ReplaceAll(m.caption, "%" + std::to_string(i + 1), args[i]);
  util::ReplaceAll(m.text, "$$", kCurrencyText);
  util::ReplaceAll(m.caption, "$$", kCurrencyText);
  return CurrentMessagePresenter().ShowBox(util::Cp1250ToUtf8(m.caption), util::Cp1250ToUtf8(m.text), flags);
}

}  // namespace ventor::resources
