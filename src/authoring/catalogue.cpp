#include "authoring/catalogue.h"

#include <array>
#include <utility>

#include "package/folders.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/text_file.h"

namespace ventor::authoring {

namespace {

struct KeyName {
  Field field;
  const char* read;     // as a token must hold it, upper case
  const char* written;  // as the editor writes it; null: never written
};
constexpr std::array<KeyName, 9> kKeys = {{
    {Field::TableName, "[TABLENAME]", "[TableName]"},
    {Field::Master, "[MASTER]", "[Master]"},
    {Field::Fr3, "[FR3]", "[FR3]"},
    {Field::SaveName, "[SAVENAME]", "[SaveName]"},
    {Field::SaveFile, "[SAVEFILE]", "[SaveFile]"},
    {Field::SavePath, "[SAVEPATH]", "[SavePath]"},
    {Field::SaveName2, "[SAVENAME2]", nullptr},
    {Field::SaveFile2, "[SAVEFILE2]", nullptr},
    {Field::SavePath2, "[SAVEPATH2]", nullptr},
}};

// The six fields the editor writes, with their edited values.
std::array<std::pair<Field, const std::string*>, 6> EditedFields(const DefinitionEdit& e) {
  return {{{Field::TableName, &e.tableNames},
           {Field::Master, &e.master},
           {Field::Fr3, &e.fr3},
           {Field::SaveName, &e.saveName},
           {Field::SaveFile, &e.saveFile},
           {Field::SavePath, &e.savePath}}};
}

const char* WrittenKey(Field field) {
  for (const KeyName& k : kKeys)
    if (k.field == field) return k.written;
  return "";
}

template <class Definition>
auto& FieldOf(Definition& d, Field field) {
  switch (field) {
    case Field::TableName: return d.tableNames;
    case Field::Master: return d.master;
    case Field::Fr3: return d.fr3;
    case Field::SaveName: return d.saveName;
    case Field::SaveFile: return d.saveFile;
    case Field::SavePath: return d.savePath;
    case Field::SaveName2: return d.saveName2;
    case Field::SaveFile2: return d.saveFile2;
    case Field::SavePath2: return d.savePath2;
  }
  return d.note;  // not reached
}

bool IsHeader(const std::string& line) { return line.size() >= 2 && line[0] == '#' && line[1] == '#'; }

std::string HeaderLine(const std::string& description, const std::string& note) {
  return "##[" + description + "]" + note;
}

// The field a line of a record names, and its value.
std::optional<Field> ReadFieldLine(std::string& line) {
  const std::string token = util::ExtractBetween(line, '[', ']', 0, 1);
  return FieldOfToken(token);
}

}  // namespace

std::optional<Field> FieldOfToken(const std::string& token) {
  const std::string upper = util::UpperCaseAscii(token);
  for (const KeyName& k : kKeys)
    if (upper.find(k.read) != std::string::npos) return k.field;
  return std::nullopt;
}

std::string& FieldValue(package::TSelArray& d, Field field) { return FieldOf(d, field); }
const std::string& FieldValue(const package::TSelArray& d, Field field) { return FieldOf(d, field); }

std::vector<CatalogueRecord> ParseCatalogue(const std::vector<std::string>& lines) {
  std::vector<CatalogueRecord> records;
  bool inRecord = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (line.empty()) inRecord = false;
    if (inRecord) {
      // A header that follows a field line directly is read as a field line first, which
      // takes its bracketed description away. It is never one of the record's lines to
      // change: it is the next record's header.
      if (const std::optional<Field> field = ReadFieldLine(line)) FieldValue(records.back().definition, *field) = line;
      if (!IsHeader(lines[i])) {
        records.back().fieldLines.push_back(i);
        records.back().last = i;
      }
    }
    if (IsHeader(lines[i])) {
      CatalogueRecord r;
      r.definition.description = util::ExtractBetween(line, '[', ']', 0, 0);
      r.definition.note = line.size() >= 2 ? line.substr(2) : std::string();
      r.header = r.last = i;
      records.push_back(std::move(r));
      inRecord = true;
    }
  }
  return records;
}

std::vector<package::TSelArray> Definitions(const std::vector<CatalogueRecord>& records) {
  std::vector<package::TSelArray> definitions;
  definitions.reserve(records.size());
  for (const CatalogueRecord& r : records) definitions.push_back(r.definition);
  return definitions;
}

std::string CatalogueRow(const package::TSelArray& d) { return util::Excerpt(d.description) + "\t" + util::Excerpt(d.fr3); }

DefinitionEdit EditOf(const package::TSelArray& d) {
  return {d.description, d.note, d.tableNames, d.master, d.fr3, d.saveName, d.saveFile, d.savePath};
}

std::string DefinitionProblem(const DefinitionEdit& e) {
  if (e.description.empty()) return "Popis sestavy (Description) je povinný.";
  if (e.description.find(']') != std::string::npos)
    return "Popis sestavy nesmí obsahovat znak „]“: v katalogu by ukončil závorku popisu.";
  if (e.saveName.find('#') != std::string::npos)
    return "Jméno pro uložení (Save name) nesmí obsahovat znak „#“: ve zdrojových datech odděluje jména sestav.";
  if (!package::StaysInside(e.fr3)) return "Šablona (Name FR3) musí ležet ve složce katalogu.";
  std::string files = e.saveFile;
  while (!files.empty()) {
    const std::string name = util::CutToken(files, ",");
    if (!package::StaysInside(name))
      return "Soubor pro uložení (Save file) „" + name + "“ vede mimo složku pro uložení.";
  }
  return {};
}

void AppendDefinition(LineFile& file, const DefinitionEdit& e) {
  if (!file.lines.empty() && !file.lines.back().text.empty()) file.Append("");
  const std::string lines[] = {
      HeaderLine(e.description, e.note),  "[TableName]" + e.tableNames, "[Master]" + e.master,
      "[FR3]" + e.fr3,                    "[SaveName]" + e.saveName,
  };
  for (const std::string& l : lines) file.Append(file.Encode(l));
  if (!e.saveFile.empty()) file.Append(file.Encode("[SaveFile]" + e.saveFile));
  if (!e.savePath.empty()) file.Append(file.Encode("[SavePath]" + e.savePath));
  file.Append("");
}

bool ChangeDefinition(LineFile& file, size_t index, const DefinitionEdit& e) {
  const std::vector<std::string> texts = file.Texts();
  const std::vector<CatalogueRecord> records = ParseCatalogue(texts);
  if (index >= records.size()) return false;
  const CatalogueRecord& r = records[index];
  const package::TSelArray& old = r.definition;
  if (old.description != e.description || old.note != e.note)
    file.lines[r.header].text = file.Encode(HeaderLine(e.description, e.note));
  std::vector<std::string> added;
  for (const auto& [field, value] : EditedFields(e)) {
    if (FieldValue(old, field) == *value) continue;
    bool found = false;
    for (size_t i : r.fieldLines) {
      std::string line = texts[i];
      if (ReadFieldLine(line) != field) continue;
      file.lines[i].text = file.Encode(WrittenKey(field) + *value);
      found = true;
    }
    // A value typed for a field the record lacks is not dropped.
    if (!found && !value->empty()) added.push_back(file.Encode(WrittenKey(field) + *value));
  }
  for (size_t k = 0; k < added.size(); ++k) file.Insert(r.last + 1 + k, added[k]);
  return true;
}

std::string CatalogueFolder(const std::string& programDir, const std::string& catalogueDir) {
  return util::IncludeTrailingSlash(programDir + catalogueDir);
}

std::optional<std::string> TemplatePath(const std::string& catalogueFolder, const std::string& fr3) {
  if (fr3.empty() || !package::StaysInside(fr3)) return std::nullopt;
  std::string name = util::Cp1250ToUtf8(fr3);
  util::ReplaceAll(name, "\\", "/");
  const std::string path = catalogueFolder + name;
  if (!package::ResolvesInside(path, catalogueFolder)) return std::nullopt;
  return path;
}

}  // namespace ventor::authoring
