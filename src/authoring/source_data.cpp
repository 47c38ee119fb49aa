#include "authoring/source_data.h"

#include <algorithm>

#include "authoring/line_file.h"
#include "package/folders.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/text_file.h"

namespace ventor::authoring {

namespace {

bool IsBlockHeader(const std::string& line) { return !line.empty() && line[0] == '#'; }

// Where the name of a header line ends: the index of its second "#"; npos without one.
size_t NameEnd(const std::string& line) { return IsBlockHeader(line) ? line.find('#', 1) : std::string::npos; }

}  // namespace

SaveDefaults ParseSaveDefaults(const std::vector<std::string>& lines) {
  SaveDefaults d;
  for (std::string line : lines) {
    const std::string token = util::UpperCaseAscii(util::ExtractBetween(line, '[', ']', 0, 1));
    if (token.find("[SAVEFILE]") != std::string::npos) d.saveFile = line;
    else if (token.find("[SAVEPATH]") != std::string::npos) d.savePath = line;
    else if (token.find("[SAVEFILE2]") != std::string::npos) d.saveFile2 = line;
    else if (token.find("[SAVEPATH2]") != std::string::npos) d.savePath2 = line;
  }
  return d;
}

std::vector<std::string> SaveFileList(const std::string& commaList) {
  std::string list = commaList + ",";
  util::ReplaceAll(list, ",,", ",");
  std::vector<std::string> names;
  while (list.find(',') != std::string::npos) {
    std::string name = util::CutToken(list, ",");
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

std::string QuestionFileList(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += "\r\n";
    text += "    " + name;
  }
  return text;
}

BlockMatch FindBlock(const std::vector<std::string>& lines, const std::string& saveName) {
  BlockMatch m;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (IsBlockHeader(line)) {
      if (m.found) break;  // the next header ends the block
      const size_t end = NameEnd(line);
      if (end != std::string::npos && util::SameTextCp1250(line.substr(1, end - 1), saveName)) {
        m.found = true;
        m.header = i;
      }
    }
    if (m.found && !line.empty()) m.lines.push_back(i);
  }
  return m;
}

std::string SaveNameProblem(const std::string& saveName) {
  if (saveName.empty()) return "Jméno sestavy pro uložení (Save name) není vyplněno.";
  if (saveName.find_first_of("#\r\n") != std::string::npos)
    return "Jméno sestavy pro uložení „" + util::Cp1250ToUtf8(util::Excerpt(saveName)) +
           "“ obsahuje znak „#“ nebo konec řádku, které by ve zdrojových datech rozdělily blok sestavy.";
  return {};
}

BlockWrite WriteBlock(std::string_view fileBytes, const std::string& saveName, const std::string& tableNames,
                      const std::string& master, const std::vector<std::string>& templateLines) {
  LineFile file = LineFile::Parse(fileBytes);
  const BlockMatch match = FindBlock(file.Texts(), saveName);
  // The header keeps the free text after the replaced block's name, byte for byte.
  std::string freeText;
  if (match.found) {
    const std::string& header = file.lines[match.header].text;
    freeText = header.substr(std::min(header.size(), header.find('#', 1) + 1));
  }
  std::vector<std::string> block = {
      file.Encode("#" + saveName + "#") + freeText,
      file.Encode("[TableName]" + tableNames),
      file.Encode("[Master]" + master),
      "[FR3]",
  };
  block.insert(block.end(), templateLines.begin(), templateLines.end());
  block.push_back("[end_fr3]");

  if (match.found) {
    std::vector<Line> lines;
    lines.reserve(file.lines.size() + block.size());
    size_t next = 0;  // the next of the block's lines
    for (size_t i = 0; i < file.lines.size(); ++i) {
      if (next < match.lines.size() && match.lines[next] == i) {
        if (next++ == 0)
          for (std::string& text : block) lines.push_back({std::move(text), file.NewLineEnd()});
        continue;
      }
      // A lone CR before an empty line ending in LF would join the two on reading.
      if (file.lines[i].text.empty() && file.lines[i].end.starts_with('\n') && !lines.empty() &&
          lines.back().end == "\r") {
        lines.back().end = "\r\n";
      }
      lines.push_back(std::move(file.lines[i]));
    }
    file.lines = std::move(lines);
  } else {
    file.Append("");
    for (std::string& text : block) file.Append(std::move(text));
  }
  return {file.Bytes(), match.found};
}

SaveResult SaveToSourceFile(const SaveRequest& r) {
  SaveResult result;
  if (r.folder.empty() || (!util::DirectoryExists(r.folder) && !util::ForceDirectories(r.folder))) {
    result.kind = SaveResult::Kind::NoFolder;
    return result;
  }
  const std::string folder = util::IncludeTrailingSlash(r.folder);
  result.target = folder + r.fileName;
  if (result.error = SaveNameProblem(r.saveName); !result.error.empty()) return result;
  if (r.fileName.empty() || !package::StaysInside(r.fileName) || !package::ResolvesInside(result.target, folder)) {
    result.error = "Soubor zdrojových dat „" + util::Excerpt(r.fileName) +
                   "“ neleží ve složce " + r.folder + "; nic nebylo uloženo.";
    return result;
  }
  try {
    std::vector<std::string> templateLines;
    if (util::FileExists(r.templateFile)) templateLines = util::ReadLines(r.templateFile);
    for (const std::string& line : templateLines)
      if (IsBlockHeader(line)) {
        result.error = "Šablona " + r.templateFile +
                       " obsahuje řádek začínající znakem „#“, který by ve zdrojových datech ukončil blok "
                       "sestavy; nic nebylo uloženo.";
        return result;
      }

    const FileStamp stamp = StampOf(result.target);
    const BlockWrite w = WriteBlock(stamp.exists ? util::ReadFileBytes(result.target) : std::string(), r.saveName,
                                    r.tableNames, r.master, templateLines);
    RewriteFile(result.target, w.bytes, &stamp);
    result.kind = w.replaced ? SaveResult::Kind::Replaced : SaveResult::Kind::Appended;
  } catch (const util::FileError& e) {
    result.error = e.what();
  }
  return result;
}

}  // namespace ventor::authoring
