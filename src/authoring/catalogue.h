// The catalogue of report definitions, select.dta: its grammar, the definitions it gives and
// the changes the definition editor makes to it.
//
// A record begins with a header line "##[description]note" and runs over its field lines,
// "[Key]value", up to the first empty line. The first bracketed token of a field line names
// the field (letter case of the key ignored); the rest of the line, not trimmed, is the value.
// Everything else in the file (lines outside records, fields nobody knows, the order of the
// lines) is the author's and stays as it is: the editor changes the lines of the one record
// it edits and nothing else, and only the lines whose value changed. Texts are code page 1250.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "authoring/line_file.h"
#include "package/globals.h"

namespace ventor::authoring {

// The fields of a definition a field line can name, in the order their keys are tried.
enum class Field { TableName, Master, Fr3, SaveName, SaveFile, SavePath, SaveName2, SaveFile2, SavePath2 };

// The field a bracketed token names (upper-cased in ASCII, the first key that occurs in it).
std::optional<Field> FieldOfToken(const std::string& token);
// The definition's value of that field.
std::string& FieldValue(package::TSelArray& definition, Field field);
const std::string& FieldValue(const package::TSelArray& definition, Field field);

// One record of the file and where its lines are.
struct CatalogueRecord {
  package::TSelArray definition;
  size_t header = 0;                // the index of its header line
  std::vector<size_t> fieldLines;   // the lines read as its fields (named or not)
  size_t last = 0;                  // its last line: the header or its last field line
};

// Reads the lines of select.dta (code page 1250) as the catalogue's records.
std::vector<CatalogueRecord> ParseCatalogue(const std::vector<std::string>& lines);
// Only the definitions.
std::vector<package::TSelArray> Definitions(const std::vector<CatalogueRecord>& records);

// The line of the catalogue list: description, a tab and the template's file name; long
// values cut as a message quotes them.
std::string CatalogueRow(const package::TSelArray& definition);

// What the definition editor holds: the eight values it edits (code page 1250).
struct DefinitionEdit {
  std::string description, note, tableNames, master, fr3, saveName, saveFile, savePath;
  friend bool operator==(const DefinitionEdit&, const DefinitionEdit&) = default;
};
DefinitionEdit EditOf(const package::TSelArray& definition);

// The first reason (Czech, UTF-8) why the values cannot go into the catalogue as they are:
// an empty description, a description with "]" (it would end the header's brackets), a save
// name with "#" (it would break the source data's block names), a template or save file that
// leads out of its folder. Empty when they can.
std::string DefinitionProblem(const DefinitionEdit& edit);

// Appends a new record (new and copied definitions): an empty line first when the file's
// last line is not empty, the header and the fields, "[SaveFile]" and "[SavePath]" only when
// not empty, and an empty line.
void AppendDefinition(LineFile& file, const DefinitionEdit& edit);

// Changes the record at `index` (as ParseCatalogue counts them) to the edited values: the
// header when the description or the note changed, every field line of a changed field, and a
// new field line at the record's end for a changed field the record has no line for. Lines of
// fields that did not change, and every line of other records, stay as they are. False when
// the file has no such record.
bool ChangeDefinition(LineFile& file, size_t index, const DefinitionEdit& edit);

// The catalogue folder (native, with a trailing "/"): program folder + catalogue folder.
std::string CatalogueFolder(const std::string& programDir, const std::string& catalogueDir);
inline constexpr const char* kCatalogueFile = "select.dta";

// The file of a definition's template (its name in code page 1250) in the catalogue folder;
// nothing when there is no name or it would lead out of the folder.
std::optional<std::string> TemplatePath(const std::string& catalogueFolder, const std::string& fr3);

}  // namespace ventor::authoring
