#include "resources/E_Message.h"

#include "resources/presenter.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/text_file.h"

namespace ventor::resources {

std::string MessageFileName;

namespace {

const std::string kCurrencyText = "K\xE8";  // "Kč"

void ReportCatalogue(const std::string& problem, const std::string& fileName) {
  CurrentMessagePresenter().ShowBox("Chyba", "\"E_Message\" " + problem + " datový soubor: " + fileName,
                                    MB_ICONWARNING | MB_OK);
}

}  // namespace

MessageSection ReadMessageSection(const std::string& key, const std::string& fileName, bool reportMissing) {
  const std::string wanted = util::UpperCaseCp1250(key);
  MessageSection result;
  if (!util::FileExists(fileName)) {
    if (reportMissing) ReportCatalogue("nemohu najít", fileName);
    return result;
  }
  std::vector<std::string> lines;
  try {
    lines = util::ReadLines(fileName);
  } catch (const util::FileError&) {
    if (reportMissing) ReportCatalogue("nemohu přečíst", fileName);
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

int ShowMessageKey(const std::string& key, const std::vector<std::string>& args, unsigned flags) {
  MessageSection m = ReadMessageSection(key, MessageFileName, true);
  if (m.text.empty()) return 0;
  // Ascending order, so that with ten arguments %10 is taken by %1 followed by a 0.
  for (size_t i = 0; i < args.size(); ++i) util::ReplaceAll(m.text, "%" + std::to_string(i + 1), args[i]);
  for (size_t i = 0; i < args.size(); ++i) util::ReplaceAll(m.caption, "%" + std::to_string(i + 1), args[i]);
  util::ReplaceAll(m.text, "$$", kCurrencyText);
  util::ReplaceAll(m.caption, "$$", kCurrencyText);
  return CurrentMessagePresenter().ShowBox(util::Cp1250ToUtf8(m.caption), util::Cp1250ToUtf8(m.text), flags);
}

}  // namespace ventor::resources
