#include "db/table_file.h"

#include <unistd.h>

#include <cstdio>

#include "db/sqlite.h"
#include "util/U_String.h"
#include "util/temporaries.h"
#include "util/text_file.h"

namespace ventor::db {

namespace {

// "VNTR": marks our table files, so that a foreign SQLite file is not taken for a table.
constexpr int kApplicationId = 0x564E5452;
constexpr int kFormatVersion = 1;

// Tables are temporary data, rebuilt from the package at every load: no journal on disk,
// no waiting for the disk, a page cache of bounded size.
constexpr const char* kPragmas =
    "PRAGMA journal_mode=MEMORY;"
    "PRAGMA synchronous=OFF;"
    "PRAGMA temp_store=MEMORY;"
    "PRAGMA cache_size=-8192;";

const char* SqlType(FieldType t) {
  switch (KindOf(t)) {
    case ValueKind::Float: return "REAL";
    case ValueKind::Text: case ValueKind::Memo: return "TEXT";
    case ValueKind::Bytes: return "BLOB";
    default: return "INTEGER";
  }
}

std::string IndexSql(const Dictionary& dict, size_t no) {
  const IndexDesc& ix = dict.indexes()[no];
  std::string sql = ix.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
  sql += QuoteName("x" + std::to_string(no)) + " ON " + kRowsTable + "(";
  for (size_t k = 0; k < ix.fields.size(); ++k) {
    const int f = ix.fields[k];
    if (k) sql += ", ";
    sql += FieldColumn(f);
    if (ix.caseInsensitive && KindOf(dict.fields()[static_cast<size_t>(f)].type) == ValueKind::Text)
      sql += std::string(" COLLATE ") + QuoteName(kNoCaseCollation);
    sql += ix.ascending ? " ASC" : " DESC";
  }
  return sql + ")";
}

void WriteSchema(Connection& c, const Dictionary& dict) {
  c.exec(std::string("PRAGMA page_size=") + std::to_string(kBlockSize) + ";PRAGMA journal_mode=OFF;" +
         "PRAGMA synchronous=OFF;PRAGMA application_id=" + std::to_string(kApplicationId) +
         ";PRAGMA user_version=" + std::to_string(kFormatVersion) + ";");
  Transaction tx(c);
  c.exec(
      "CREATE TABLE \"ff_fields\"(\"no\" INTEGER PRIMARY KEY, \"name\" TEXT NOT NULL, \"description\" TEXT NOT NULL,"
      " \"type\" INTEGER NOT NULL, \"units\" INTEGER NOT NULL, \"decimals\" INTEGER NOT NULL,"
      " \"required\" INTEGER NOT NULL);"
      "CREATE TABLE \"ff_indexes\"(\"no\" INTEGER PRIMARY KEY, \"name\" TEXT NOT NULL, \"description\" TEXT NOT NULL,"
      " \"is_unique\" INTEGER NOT NULL, \"ascending\" INTEGER NOT NULL, \"case_insensitive\" INTEGER NOT NULL);"
      "CREATE TABLE \"ff_index_fields\"(\"index_no\" INTEGER NOT NULL, \"position\" INTEGER NOT NULL,"
      " \"field_no\" INTEGER NOT NULL, PRIMARY KEY(\"index_no\", \"position\"));");
  Statement field = c.prepare("INSERT INTO \"ff_fields\" VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  for (size_t i = 0; i < dict.fields().size(); ++i) {
    const FieldDesc& f = dict.fields()[i];
    field.bindInt(1, static_cast<int64_t>(i));
    field.bindText(2, f.name);
    field.bindText(3, f.description);
    field.bindInt(4, static_cast<int>(f.type));
    field.bindInt(5, f.units);
    field.bindInt(6, f.decimals);
    field.bindInt(7, f.required ? 1 : 0);
    field.run();
    field.reset();
  }
  Statement index = c.prepare("INSERT INTO \"ff_indexes\" VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  Statement indexField = c.prepare("INSERT INTO \"ff_index_fields\" VALUES(?1, ?2, ?3)");
  for (size_t i = 0; i < dict.indexes().size(); ++i) {
    const IndexDesc& ix = dict.indexes()[i];
    index.bindInt(1, static_cast<int64_t>(i));
    index.bindText(2, ix.name);
    index.bindText(3, ix.description);
    index.bindInt(4, ix.unique);
    index.bindInt(5, ix.ascending);
    index.bindInt(6, ix.caseInsensitive);
    index.run();
    index.reset();
    for (size_t k = 0; k < ix.fields.size(); ++k) {
      indexField.bindInt(1, static_cast<int64_t>(i));
      indexField.bindInt(2, static_cast<int64_t>(k));
      indexField.bindInt(3, ix.fields[k]);
      indexField.run();
      indexField.reset();
    }
  }
  std::string rows = std::string("CREATE TABLE ") + kRowsTable + "(" + kRowNoColumn + " INTEGER PRIMARY KEY";
  for (size_t i = 0; i < dict.fields().size(); ++i)
    rows += ", " + FieldColumn(static_cast<int>(i)) + " " + SqlType(dict.fields()[i].type);
  c.exec(rows + ")");
  for (size_t i = 0; i < dict.indexes().size(); ++i) c.exec(IndexSql(dict, i));
  tx.commit();
}

void ReadDictionary(Connection& c, Dictionary& dict, const std::string& path) {
  Statement check = c.prepare("PRAGMA application_id");
  if (!check.step() || check.columnInt(0) != kApplicationId)
    throw DbError("Soubor „" + path + "“ není soubor tabulky.");
  Statement fields = c.prepare(
      "SELECT \"name\", \"description\", \"type\", \"units\", \"decimals\", \"required\" FROM \"ff_fields\""
      " ORDER BY \"no\"");
  while (fields.step()) {
    const int64_t type = fields.columnInt(2);
    if (type < 0 || type > 50 || !IsFieldType(static_cast<int>(type)))
      throw DbError("Soubor „" + path + "“ je poškozen (neznámý typ pole).");
    FieldDesc f;
    f.name = std::string(fields.columnText(0));
    f.description = std::string(fields.columnText(1));
    f.type = static_cast<FieldType>(type);
    f.units = static_cast<int>(fields.columnInt(3));
    f.decimals = static_cast<int>(fields.columnInt(4));
    f.required = fields.columnInt(5) != 0;
    dict.addField(std::move(f));
  }
  Statement indexes = c.prepare(
      "SELECT \"no\", \"name\", \"description\", \"is_unique\", \"ascending\", \"case_insensitive\""
      " FROM \"ff_indexes\" ORDER BY \"no\"");
  Statement indexFields =
      c.prepare("SELECT \"field_no\" FROM \"ff_index_fields\" WHERE \"index_no\" = ?1 ORDER BY \"position\"");
  while (indexes.step()) {
    IndexDesc ix;
    ix.name = std::string(indexes.columnText(1));
    ix.description = std::string(indexes.columnText(2));
    ix.unique = indexes.columnInt(3) != 0;
    ix.ascending = indexes.columnInt(4) != 0;
    ix.caseInsensitive = indexes.columnInt(5) != 0;
    indexFields.bindInt(1, indexes.columnInt(0));
    while (indexFields.step()) ix.fields.push_back(static_cast<int>(indexFields.columnInt(0)));
    indexFields.reset();
    dict.addIndex(std::move(ix));
  }
}

}  // namespace

bool IsIdentifier(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

std::string TableBaseName(std::string_view tableName) {
  std::string name(tableName.substr(0, kMaxTableNameLength));
  if (size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot, 4);
  return name;
}

std::string TableFileName(std::string_view tableName) {
  const std::string base = TableBaseName(tableName);
  if (!IsIdentifier(base))
    throw DbError("Název tabulky „" + base +
                  "“ není platný identifikátor (jen písmena bez diakritiky, číslice a podtržítka, "
                  "na začátku ne číslice).");
  return util::UpperCaseAscii(base) + ".FF2";
}

std::string FieldColumn(int field) { return "\"c" + std::to_string(field) + "\""; }

void CreateTableFile(const std::string& folder, std::string_view tableName, const Dictionary& dict) {
  const std::string path = util::IncludeTrailingSlash(folder) + TableFileName(tableName);
  const std::string tmp = util::TemporaryNameBeside(path);
  try {
    Connection c(tmp, true);
    WriteSchema(c, dict);
    c.close();
    if (std::rename(tmp.c_str(), path.c_str()) != 0)
      throw DbError("Nelze nahradit soubor tabulky „" + path + "“.");
  } catch (...) {
    ::unlink(tmp.c_str());
    throw;
  }
}

Connection OpenTableFile(const std::string& path, Dictionary& dict) {
  if (!util::FileExists(path)) throw DbError("Tabulka „" + path + "“ neexistuje.");
  Connection c(path, false);
  try {
    c.exec(kPragmas);
    ReadDictionary(c, dict, path);
  } catch (const DbError& e) {
    if (e.code() == SQLITE_NOTADB || (e.code() & 0xFF) == SQLITE_CORRUPT)
      throw DbError("Soubor „" + path + "“ není soubor tabulky.");
    throw;
  }
  return c;
}

}  // namespace ventor::db
