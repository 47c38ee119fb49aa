#include "package/CreateFF.h"

#include <algorithm>
#include <string_view>

#include "db/database.h"
#include "db/table_file.h"
#include "util/U_String.h"
#include "util/cp1250.h"

namespace ventor::package {

const std::array<FieldTypeName, 32> kFieldTypeNames = {{
    {"FFTBOOLEAN", 0},       {"FFTCHAR", 1},          {"FFTWIDECHAR", 2},     {"FFTBYTE", 3},
    {"FFTWORD16", 4},        {"FFTWORD32", 5},        {"FFTINT8", 6},         {"FFTINT16", 7},
    {"FFTINT32", 8},         {"FFTAUTOINC", 9},       {"FFTSINGLE", 10},      {"FFTDOUBLE", 11},
    {"FFTEXTENDED", 12},     {"FFTCOMP", 13},         {"FFTCURRENCY", 14},    {"FFTSTDATE", 15},
    {"FFTSTTIME", 16},       {"FFTDATETIME", 17},     {"FFTBLOB", 18},        {"FFTBLOBMEMO", 19},
    {"FFTBLOBFMTMEMO", 20},  {"FFTBLOBOLEOBJ", 21},   {"FFTBLOBGRAPHIC", 22}, {"FFTBLOBDBSOLEOBJ", 23},
    {"FFTBLOBTYPEDBIN", 24}, {"FFTBLOBFILE", 25},     {"FFTBYTEARRAY", 45},   {"FFTSHORTSTRING", 46},
    {"FFTSHORTANSISTR", 47}, {"FFTNULLSTRING", 48},   {"FFTNULLANSISTR", 49}, {"FFTWIDESTRING", 50},
}};

namespace {

std::string Utf8(const std::string& cp1250) { return util::Cp1250ToUtf8(cp1250); }

// An integer as the structure lines write it: leading blanks, an optional sign, decimal
// digits or hexadecimal ones after "$" or "0x"; nothing after the digits; 32 bits.
int ParseInteger(const std::string& text, const char* what) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  const size_t digits = i;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    v = v * base + d;
    if (v > 0xFFFFFFFFLL) break;
  }
  if (i == digits || i != text.size() || v > (negative ? 2147483648LL : 2147483647LL))
    throw StructureError(std::string(what) + " „" + Utf8(util::Excerpt(text)) + "“ není celé číslo.");
  return static_cast<int>(negative ? -v : v);
}

// The keyword test and the cut after the first "=" common to both kinds of line.
bool TakeKeyword(std::string& s, const char* keyword) {
  if (util::UpperCaseCp1250(s.substr(0, 5)) != keyword) return false;
  if (size_t eq = s.find('='); eq != std::string::npos) s.erase(0, eq + 1);
  return true;
}

std::string Cut(std::string s, size_t max) {
  if (s.size() > max) s.resize(max);
  return s;
}

}  // namespace

std::optional<FieldLine> ParseFieldLine(const std::string& line) {
  std::string s = line;
  if (!TakeKeyword(s, "FIELD")) return std::nullopt;
  FieldLine f;
  f.name = Cut(util::CutToken(s, ","), kMaxNameLength);
  const std::string type = util::UpperCaseCp1250(util::CutToken(s, ","));
  const FieldTypeName* known = nullptr;
  for (const auto& t : kFieldTypeNames)
    if (type == t.name) known = &t;
  if (!known) return std::nullopt;
  f.type = known->number;
  f.units = ParseInteger(util::CutToken(s, ","), "Délka");
  f.decimals = ParseInteger(util::CutToken(s, ","), "Počet desetinných míst");
  if (s.find(',') != std::string::npos) {
    f.required = util::TextToBool(util::CutToken(s, ","));
    f.description = Cut(s, kMaxDescriptionLength);
  } else {
    // No description: the Required text stands for it too.
    f.required = util::TextToBool(s);
    f.description = Cut(s, kMaxDescriptionLength);
  }
  return f;
}

std::optional<IndexLine> ParseIndexLine(const std::string& line, const std::vector<std::string>& knownColumns) {
  std::string s = line;
  if (!TakeKeyword(s, "INDEX")) return std::nullopt;
  IndexLine ix;
  ix.name = Cut(util::CutToken(s, ","), kMaxNameLength);
  ix.unique = util::TextToBool(util::CutToken(s, ","));
  ix.ascending = util::TextToBool(util::CutToken(s, ","));
  ix.caseSensitive = util::TextToBool(util::CutToken(s, ","));
  ix.description = Cut(util::CutToken(s, ","), kMaxDescriptionLength);
  // An index holds at most 16 columns; past the 17th (which makes the index refused) the
  // names are not looked up, so that a long list costs nothing.
  std::string_view list = s;
  while (!list.empty() && ix.columns.size() <= static_cast<size_t>(db::kMaxIndexFields)) {
    const size_t semi = std::min(list.find(';'), list.size());
    const std::string item(list.substr(0, semi));
    list.remove_prefix(std::min(semi + 1, list.size()));
    if (item.empty()) continue;
    size_t k = 0;
    while (k < knownColumns.size() && !util::SameTextCp1250(knownColumns[k], item)) ++k;
    ix.columns.push_back(static_cast<int>(k));
  }
  return ix;
}

std::unique_ptr<db::Table> CreateTable(const std::vector<std::string>& lines, const std::string& databaseName,
                                       const std::string& sessionName, const std::string& tableName) {
  if (lines.empty()) return nullptr;
  const std::string name = db::TableBaseName(tableName);
  if (!db::IsIdentifier(name))
    throw StructureError("Název tabulky „" + Utf8(name) +
                         "“ není identifikátor: smí obsahovat jen písmena bez diakritiky, číslice a podtržítka "
                         "a nesmí začínat číslicí.");
  auto table = std::make_unique<db::Table>();
  table->setDatabaseName(databaseName);
  table->setSessionName(sessionName);
  table->setTableName(name);

  db::Dictionary dict;
  std::vector<std::string> known;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    try {
      if (auto f = ParseFieldLine(line)) {
        dict.addField(db::FieldDesc{Utf8(f->name), Utf8(f->description), static_cast<db::FieldType>(f->type),
                                    f->units, f->decimals, f->required});
        known.push_back(f->name);
      } else if (auto ix = ParseIndexLine(line, known)) {
        dict.addIndex(
            db::IndexDesc{Utf8(ix->name), Utf8(ix->description), ix->columns, ix->unique, ix->ascending,
                          !ix->caseSensitive});
      }
    } catch (const std::runtime_error& e) {
      throw StructureError("Tabulka „" + name + "“, řádek „" + Utf8(util::Excerpt(line)) + "“: " + e.what());
    }
  }
  try {
    db::CreateTableFile(db::ResolveFolder(sessionName, databaseName), name, dict);
  } catch (const db::DbError& e) {
    throw StructureError("Tabulku „" + name + "“ nelze vytvořit: " + e.what());
  }
  return table;
}

}  // namespace ventor::package
