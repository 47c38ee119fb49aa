#include "package/dm_FF.h"

#include <algorithm>
#include <exception>
#include <future>

#include "db/sqlite.h"
#include "db/table_file.h"
#include "package/CreateFF.h"
#include "package/data_area.h"
#include "package/dm_FF_database.h"
#include "package/globals.h"
#include "resources/U_Mess.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/datetime.h"
#include "util/text_file.h"

namespace ventor::package {

namespace {

constexpr uint32_t kProgressColor = 0x187BAB;

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

// upper equals text with its ASCII letters in upper case.
bool IsUpperCaseOf(std::string_view upper, std::string_view text) {
  if (upper.size() != text.size()) return false;
  for (size_t i = 0; i < upper.size(); ++i)
    if (upper[i] != UpperAscii(text[i])) return false;
  return true;
}

// The text is the beginning of word (as long as the text), letter case aside.
bool IsPrefixNoCase(std::string_view text, std::string_view word) {
  return text.size() <= word.size() && SameAscii(text, word.substr(0, text.size()));
}

// An integer: decimal with an optional sign, or hexadecimal after "$". Anything else, a
// blank included, does not convert; the field's range is checked when it is assigned.
std::optional<int64_t> ParseInteger(std::string_view t) {
  size_t i = 0;
  bool negative = false, hex = false;
  if (t[0] == '$') {
    hex = true;
    i = 1;
  } else if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    i = 1;
  }
  if (i == t.size()) return std::nullopt;
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (hex && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
    if (v > (UINT64_MAX >> 4)) return std::nullopt;  // far beyond every field's range
    v = v * (hex ? 16 : 10) + d;
  }
  if (v > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

void AddLoadError(std::string line) { Globals().LoadErrors.push_back(std::move(line)); }

}  // namespace

std::string LoadErrorLine(std::string_view tableName, std::string_view columnName) {
  static const std::string variable = util::Utf8ToCp1250("  proměnná: \"");
  std::string line = "Table: \"";
  line += util::Excerpt(tableName);
  line += '"';
  line += variable;
  line += util::Excerpt(columnName);
  line += "\"  ...neexistuje";
  return line;
}

std::optional<report::Value> FieldTextValue(db::FieldType type, std::string_view text, const util::FormatSettings& fs) {
  using db::ValueKind;
  const ValueKind kind = db::KindOf(type);
  if (text.empty() && kind != ValueKind::Text && kind != ValueKind::Memo && kind != ValueKind::Bytes)
    return report::Value();
  switch (kind) {
    case ValueKind::Text: case ValueKind::Memo:
      return util::Cp1250ToUtf8(text);
    case ValueKind::Bytes:
      return report::Bytes{std::string(text)};
    case ValueKind::Integer:
      if (auto v = ParseInteger(text)) return *v;
      return std::nullopt;
    case ValueKind::Float:
      if (auto v = util::ParseFloat(text, fs)) return *v;
      return std::nullopt;
    case ValueKind::Currency:
      if (auto v = util::ParseCurrency(text, fs)) return report::Currency{*v};
      return std::nullopt;
    case ValueKind::Date:
      if (auto v = util::StrToDate(text, fs)) return report::Date{*v};
      return std::nullopt;
    case ValueKind::Time:
      if (auto v = util::StrToTime(text, fs)) return report::Time{*v};
      return std::nullopt;
    case ValueKind::DateTime:
      if (auto v = util::StrToDateTime(text, fs)) return report::DateTime{*v};
      return std::nullopt;
    case ValueKind::Boolean:
      if (IsPrefixNoCase(text, "False")) return false;
      if (IsPrefixNoCase(text, "True")) return true;
      return std::nullopt;
  }
  return std::nullopt;
}

TdmFF::TdmFF(const TdmFFdatabase& database) : database_(database) {
  for (int n = 1; n <= kPoolSize; ++n) {
    ffTable(n).setName("ffTable" + std::to_string(n));
    frxDBDataset(n).setTable(&ffTable(n));
    frxDBDataset(n).setName("frxDBDataset" + std::to_string(n));
  }
}

void TdmFF::ResetDatasets() {
  for (db::Table& t : tables_) {
    try {
      t.close();
    } catch (const std::exception&) {
    }
    t.setTableName("");
    t.setMasterLink(nullptr, "", "");
  }
  for (std::string& name : assigned_) name.clear();
  const std::string stamp = util::FormatDateTime("hhmmsszzz", util::Now(), util::Formats());
  for (int n = 1; n <= kPoolSize; ++n) {
    frxDBDataset(n).setName("none" + stamp + std::to_string(n));
    frxDBDataset(n).setEnabled(false);
  }
}

void TdmFF::AssignDataset(const std::string& tableName, const std::string& storageName) {
  for (int n = 1; n <= kPoolSize; ++n) {
    if (!ffTable(n).tableName().empty()) continue;
    ffTable(n).setTableName(storageName.empty() ? tableName : storageName);
    assigned_[static_cast<size_t>(n - 1)] = tableName;
    const std::string name = util::Cp1250ToUtf8(tableName);
    // Two datasets of one name could not be told apart: the second stays hidden. Names that
    // differ in letter case are told apart by find().
    for (const TableDataSet& other : datasets_)
      if (other.name() == name) return;
    frxDBDataset(n).setName(name);
    frxDBDataset(n).setEnabled(true);
    return;
  }
}

int TdmFF::slotOf(const std::string& tableName) const {
  for (int n = 1; n <= kPoolSize; ++n)
    if (!tableName.empty() && assigned_[static_cast<size_t>(n - 1)] == tableName) return n;
  return 0;
}

std::string TdmFF::LinkMasterDetail(const std::string& master, const std::string& detail,
                                    const std::string& indexFieldNames, const std::string& masterFields) {
  const int m = slotOf(master), d = slotOf(detail);
  if (d == 0) return {};
  if (m != 0 && ffTable(d).wouldCloseRing(&ffTable(m)))
    return m == d ? "tabulka by byla podřízená sama sobě" : "tabulky by na sebe odkazovaly v kruhu";
  try {
    ffTable(d).setMasterLink(m ? &ffTable(m) : nullptr, util::Cp1250ToUtf8(indexFieldNames),
                             util::Cp1250ToUtf8(masterFields));
  } catch (const std::exception&) {
  }
  return {};
}

void TdmFF::HoldReads() {
  for (db::Table& t : tables_) {
    try {
      t.holdReads();
    } catch (const std::exception&) {
    }
  }
}

void TdmFF::OpenDatasets(bool open) {
  for (db::Table& t : tables_) {
    if (t.tableName().empty()) continue;
    try {
      if (open) {
        t.setSessionName(database_.ffD.sessionName());
        t.setDatabaseName(database_.ffD.databaseName());
        t.open();
      } else {
        t.close();
      }
    } catch (const std::exception&) {
    }
  }
  if (!open) return;
  // An opened table stands on its first row, so that a report reading a dataset no band
  // walks shows that row; masters first, so that details stand on the first master's rows.
  for (bool details : {false, true})
    for (db::Table& t : tables_) {
      if (!t.active() || (t.master() != nullptr) != details) continue;
      try {
        t.first();
      } catch (const std::exception&) {
      }
    }
}

bool TdmFF::AddPackageTable(const std::vector<std::string>& structureLines, const std::string& tableName) {
  ProgramState& g = Globals();
  std::string storage = tableName;
  const std::string base = db::TableBaseName(tableName);
  if (db::IsIdentifier(base)) {
    auto taken = [&](const std::string& name) {
      for (const TSelTable& t : g.selTables)
        if (SameAscii(t.table->tableName(), name)) return true;
      return false;
    };
    for (int k = 2; taken(db::TableBaseName(storage)); ++k) {
      const std::string suffix = "_" + std::to_string(k);
      storage = base.substr(0, std::min(base.size(), static_cast<size_t>(db::kMaxTableNameLength) - suffix.size())) + suffix;
    }
  }
  std::unique_ptr<db::Table> table = CreateTable(structureLines, g.currentAlias, g.sessionName, storage);
  if (!table) return false;
  table->setName(util::UpperCaseCp1250(tableName));
  g.selTables.push_back(TSelTable{std::move(table), false, tableName});
  AssignDataset(tableName, storage == tableName ? std::string() : storage);
  return true;
}

bool TdmFF::StartRow(db::Table& table) {
  try {
    table.append();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TdmFF::PostRow(db::Table& table, std::string* why) {
  try {
    table.post();
    return true;
  } catch (const std::exception& e) {
    if (why) *why = e.what();
    return false;
  }
}

namespace {

// The field of a column named in the package (code page 1250); -1 when the table is closed
// or has no such field. Names are nearly always ASCII, the same in both code pages.
int FieldOf(const db::Table& table, std::string_view columnName) {
  if (!table.active()) return -1;
  return util::IsAscii(columnName) ? table.fieldIndex(columnName) : table.fieldIndex(util::Cp1250ToUtf8(columnName));
}

}  // namespace

bool TdmFF::SetFieldText(db::Table& table, std::string_view columnName, std::string_view value,
                         std::string_view tableName) {
  // Every "‡" becomes a line break (ReplaceAll's result for this pair, in one pass).
  std::string replaced;
  if (value.find(util::kFieldSep) != std::string_view::npos) {
    replaced.reserve(value.size() * 2);
    for (char c : value) {
      if (c == util::kFieldSep) replaced += "\r\n";
      else replaced += c;
    }
    value = replaced;
  }
  const int field = FieldOf(table, columnName);
  if (field >= 0 && table.inserting()) {
    const db::FieldType type = table.dictionary().fields()[static_cast<size_t>(field)].type;
    if (auto v = FieldTextValue(type, value, util::PackageFormats())) {
      try {
        table.setValue(field, std::move(*v));
        return true;
      } catch (const db::DbError&) {
      }
    }
  }
  AddLoadError(LoadErrorLine(tableName, columnName));
  return false;
}

void TdmFF::LoadFieldFromFile(db::Table& table, std::string_view columnName, std::string_view text,
                              std::string_view tableName, const FileReferenceRoots& roots) {
  std::string name(text);
  util::ExtractBetween(name, '(', ')', 0, 1);
  util::ExtractBetween(name, '(', ')', 0, 1);
  std::erase(name, '"');
  // A column the table lacks takes no file, whatever the file.
  const int field = FieldOf(table, columnName);
  if (field < 0) return;
  ReferencedFile file = ReadReferencedFile(util::Cp1250ToUtf8(name), roots);
  using R = ReferencedFile::Result;
  if (file.result == R::NotFound) return;
  if (file.result != R::Read) {
    // Say which file and why, so that the package's author can put it where it may be read.
    std::string why = "soubor „" + util::Cp1250ToUtf8(util::Excerpt(name)) + "“ ";
    if (file.result == R::Outside) why += "leží mimo složky, ze kterých se smějí číst soubory (nastavení FileFolders)";
    else if (file.result == R::NotRegular) why += "není obyčejný soubor";
    else why += "nelze číst: " + file.reason;
    AddLoadError("Table: \"" + util::Excerpt(tableName) + "\"  " + util::Utf8ToCp1250("proměnná: \"") +
                 util::Excerpt(columnName) + "\"  ..." + util::Utf8ToCp1250(why));
    return;
  }
  try {
    if (!table.inserting()) throw db::DbError("no row");
    const db::FieldType type = table.dictionary().fields()[static_cast<size_t>(field)].type;
    switch (db::KindOf(type)) {
      case db::ValueKind::Memo: table.setValue(field, util::Cp1250ToUtf8(file.bytes)); break;
      case db::ValueKind::Bytes:
        if (type == db::FieldType::ByteArray) throw db::DbError("not a blob");
        table.setValue(field, report::Bytes{std::move(file.bytes)});
        break;
      default: throw db::DbError("not a blob");
    }
  } catch (const std::exception&) {
    AddLoadError(LoadErrorLine(tableName, columnName));
  }
}

void TdmFF::LoadDataArea(const std::vector<std::string_view>& lines, const std::string& packageDir) {
  util::ViewLineSource source(lines);
  LoadDataArea(source, packageDir);
}

void TdmFF::LoadDataArea(util::LineSource& lines, const std::string& packageDir) {
  // The bar goes by what the source counts (lines or bytes), in at most kProgressSteps steps.
  constexpr uint64_t kProgressSteps = 1000;
  const uint64_t total = lines.total();
  const uint64_t steps = std::min(total, kProgressSteps);
  resources::ShowMess("Vytvoření náhledu", static_cast<int>(steps));
  resources::SetMessColor(kProgressColor);
  ProgramState& g = Globals();
  g.LoadErrors.clear();
  const FileReferenceRoots roots = MakeFileReferenceRoots(g.programDir, packageDir, g.loadSettings);

  bool inData = false, rowOpen = false;
  TSelTable* current = nullptr;
  std::string tableName;  // as written in the [TABLE] line
  std::string reason;
  auto postRow = [&]() {
    if (current && current->table->inserting() && !PostRow(*current->table, &reason))
      AddLoadError("Table: \"" + util::Excerpt(tableName) + "\"  " + util::Utf8ToCp1250(reason));
  };

  ColumnLine column;
  std::string_view line;
  for (uint32_t count = 0; lines.next(line); ++count) {
    if (steps > 0 && count % 256 == 0) resources::SetMessPosition(static_cast<int>(lines.done() * steps / total));
    const DataAreaMarker marker = MarkerOf(line);
    if (marker.dataArea) inData = true;
    if (marker.table) {
      if (rowOpen) postRow();
      rowOpen = false;
    }
    if (inData && rowOpen) {
      switch (column.parse(line)) {
        case ColumnLine::Value: SetFieldText(*current->table, column.name(), column.rest(), tableName); break;
        case ColumnLine::File:
          LoadFieldFromFile(*current->table, column.name(), column.rest(), tableName, roots);
          break;
        case ColumnLine::None: break;
      }
    }
    if (inData && marker.table) {
      tableName = TableNameOf(line, marker);
      current = nullptr;
      // Tables whose names differ only in letter case are told apart by the exact name.
      for (TSelTable& entry : g.selTables)
        if (entry.name == tableName) {
          current = &entry;
          break;
        }
      for (size_t i = 0; !current && i < g.selTables.size(); ++i)
        if (IsUpperCaseOf(g.selTables[i].table->name(), tableName)) current = &g.selTables[i];
      if (current) {
        rowOpen = true;
        current->rowStarted = StartRow(*current->table);
      }
    }
  }
  if (rowOpen) postRow();
  resources::SetMessPosition(static_cast<int>(steps));

  // The rows stored so far become visible to other readers of the files; then every table
  // that got no row receives one empty row, and the tables close.
  // Rows that could not be stored are a load error, told once per table.
  std::vector<bool> failed(g.selTables.size(), false);
  auto storeFailed = [&](size_t i, const std::exception& e) {
    if (failed[i]) return;
    failed[i] = true;
    AddLoadError("Table: \"" + g.selTables[i].table->name() + "\"  " + util::Utf8ToCp1250(e.what()));
  };
  // Each table has its own file and connection, so they store their last rows and commit
  // side by side; this thread takes the last table itself (all of them when SQLite has no
  // threads). Failures are told in the order of the tables.
  std::vector<std::future<void>> flushed;
  flushed.reserve(g.selTables.size());
  for (size_t i = 0; db::ThreadsAllowed() && i + 1 < g.selTables.size(); ++i)
    flushed.push_back(std::async(std::launch::async, [table = g.selTables[i].table.get()] { table->flush(); }));
  std::vector<std::exception_ptr> flushFailure(g.selTables.size());
  for (size_t i = flushed.size(); i < g.selTables.size(); ++i) {
    try {
      g.selTables[i].table->flush();
    } catch (const std::exception&) {
      flushFailure[i] = std::current_exception();
    }
  }
  for (size_t i = 0; i < g.selTables.size(); ++i) {
    try {
      if (i < flushed.size()) flushed[i].get();
      if (flushFailure[i]) std::rethrow_exception(flushFailure[i]);
    } catch (const std::exception& e) {
      storeFailed(i, e);
    }
  }
  for (TSelTable& entry : g.selTables) {
    if (entry.rowStarted) continue;
    if (StartRow(*entry.table)) PostRow(*entry.table);
  }
  for (size_t i = 0; i < g.selTables.size(); ++i) {
    try {
      g.selTables[i].table->close();
    } catch (const std::exception& e) {
      storeFailed(i, e);
    }
  }
  resources::CloseMess();
}

report::DataSet* TdmFF::find(std::string_view userName) {
  for (TableDataSet& d : datasets_)
    if (d.enabled() && d.name() == userName) return &d;
  for (TableDataSet& d : datasets_)
    if (d.enabled() && SameAscii(d.name(), userName)) return &d;
  return nullptr;
}

std::vector<std::string> TdmFF::names() const {
  std::vector<std::string> out;
  for (const TableDataSet& d : datasets_)
    if (d.enabled()) out.push_back(d.name());
  return out;
}

}  // namespace ventor::package
