// Save to source data: the save defaults of a catalogue (ini.dta), the source programs' data
// files and their template blocks, and the save of one template into one such file.
//
// A source data file is a text of lines divided into blocks. A block begins with a header
// line "#name#free text" and runs up to the line before the next line that begins with "#";
// empty lines belong to no block. A save writes the template as the block of its save name:
//
//   #name#free text of the replaced header
//   [TableName]tables
//   [Master]links
//   [FR3]
//   ...every line of the template, unchanged...
//   [end_fr3]
//
// It replaces the lines of the block of that name (names compared without regard to letter
// case) at the place of the block, or appends an empty line and the block. The replaced lines
// are known by their positions, so no other line of the file is ever touched: the file keeps
// every other byte, each line its own line end, its code page and its permissions, and it
// either gets the whole new block or stays exactly as it was. Texts are code page 1250.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ventor::authoring {

inline constexpr const char* kSaveDefaultsFile = "ini.dta";

// The save defaults of a catalogue: "[SAVEFILE]", "[SAVEPATH]", "[SAVEFILE2]", "[SAVEPATH2]"
// (any letter case), the rest of the line after the first bracketed token; the last of
// repeated settings counts.
struct SaveDefaults {
  std::string saveFile, savePath, saveFile2, savePath2;
};
SaveDefaults ParseSaveDefaults(const std::vector<std::string>& lines);

// The names of a comma list of save files: empty names (two commas in a row) left out.
std::vector<std::string> SaveFileList(const std::string& commaList);
// The names for a question: one a line, indented by four spaces, CR LF between them.
std::string QuestionFileList(const std::vector<std::string>& names);

// The block of a save name in the lines of a file (code page 1250).
struct BlockMatch {
  bool found = false;
  size_t header = 0;          // the index of its header line
  std::vector<size_t> lines;  // the indices of its lines, header included, empty lines not
};
BlockMatch FindBlock(const std::vector<std::string>& lines, const std::string& saveName);

// Why a save name cannot name a block (Czech, UTF-8): empty, or with "#" or a line break.
// Empty when it can.
std::string SaveNameProblem(const std::string& saveName);

// The bytes of a source data file with the template's block written in (see above), and
// whether a block was replaced. The template's lines must not begin with "#".
struct BlockWrite {
  std::string bytes;
  bool replaced = false;
};
BlockWrite WriteBlock(std::string_view fileBytes, const std::string& saveName, const std::string& tableNames,
                      const std::string& master, const std::vector<std::string>& templateLines);

struct SaveRequest {
  std::string folder;        // the target folder (a native path)
  std::string fileName;      // the source data file in it (native)
  std::string saveName;      // the block's name (code page 1250)
  std::string templateFile;  // the template's path; a missing file gives a block without lines
  std::string tableNames, master;
};

struct SaveResult {
  enum class Kind { Replaced, Appended, NoFolder, Refused };
  Kind kind = Kind::Refused;
  std::string target;  // the file written (or meant)
  std::string error;   // why it was refused (Czech, UTF-8)
};

// Writes the template's block into the file (see above). NoFolder when the folder is empty or
// cannot be created; Refused (with the reason) when the save name or the file name is not
// usable, the template holds a line that would end the block early, or the file cannot be
// read or written (read-only, locked by another program, changed or removed meanwhile).
SaveResult SaveToSourceFile(const SaveRequest& request);

}  // namespace ventor::authoring
