#include "db/table.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "db/database.h"
#include "db/table_file.h"
#include "temp_dir.h"
#include "util/text_file.h"

using ventor::test::TempDir;

using namespace ventor::db;
using ventor::util::Value;
namespace util = ventor::util;

namespace {

FieldDesc Field(const std::string& name, FieldType t, int units = 10, int decimals = 0) {
  return FieldDesc{name, "", t, units, decimals, false};
}

IndexDesc Index(const std::string& name, std::vector<int> fields, bool unique = false, bool ascending = true,
                bool caseInsensitive = false) {
  return IndexDesc{name, "", std::move(fields), unique, ascending, caseInsensitive};
}

class TableTest : public ::testing::Test {
 protected:
  TableTest() : session_("TestSession") { session_.addAlias("DATA", dir_.path()); }

  void open(Table& t, const std::string& name) {
    t.setSessionName("testsession");
    t.setDatabaseName("DATA");
    t.setTableName(name);
    t.open();
  }

  // Stores one row: (field, value) pairs.
  static void add(Table& t, std::vector<std::pair<int, Value>> values) {
    t.append();
    for (auto& [f, v] : values) t.setValue(f, std::move(v));
    t.post();
  }

  TempDir dir_;
  Session session_;
};

}  // namespace

TEST_F(TableTest, StoresEveryKindExactlyAndReadsItBack) {
  Dictionary d;
  d.addField(Field("Flag", FieldType::Boolean));
  d.addField(Field("Small", FieldType::Int8));
  d.addField(Field("Price", FieldType::Currency, 12, 2));
  d.addField(Field("Day", FieldType::StDate));
  d.addField(Field("At", FieldType::StTime));
  d.addField(Field("Stamp", FieldType::DateTime));
  d.addField(Field("Name", FieldType::ShortString, 3));
  d.addField(Field("Memo", FieldType::BlobMemo));
  d.addField(Field("Raw", FieldType::ByteArray, 2));
  d.addField(Field("Ratio", FieldType::Single, 8, 2));
  d.addField(Field("No", FieldType::AutoInc));
  CreateTableFile(dir_.path(), "Vsechno", d);
  EXPECT_TRUE(ventor::util::FileExists(dir_.path() + "VSECHNO.FF2"));

  Table t;
  open(t, "vsechno");
  add(t, {{0, true}, {1, int64_t{-128}}, {2, util::Currency{922337203685477LL}}, {3, util::Date{45366}},
          {4, util::Time{86399999}}, {5, util::DateTime{-1}}, {6, std::string("Příliš")},
          {7, std::string("Řádek 1\r\nŘádek 2")}, {8, util::Bytes{std::string("\0\1\2", 3)}}, {9, 0.1}});
  add(t, {});
  t.close();

  open(t, "VSECHNO");
  ASSERT_EQ(t.rowCount(), 2);
  t.first();
  EXPECT_EQ(t.value(0), Value(true));
  EXPECT_EQ(t.value(1), Value(int64_t{-128}));
  EXPECT_EQ(t.value(2), Value(util::Currency{922337203685477LL}));
  EXPECT_EQ(t.value(3), Value(util::Date{45366}));
  EXPECT_EQ(t.value(4), Value(util::Time{86399999}));
  EXPECT_EQ(t.value(5), Value(util::DateTime{-1}));
  EXPECT_EQ(t.value(6), Value(std::string("Pří")));  // cut to three characters, not bytes
  EXPECT_EQ(t.value(7), Value(std::string("Řádek 1\r\nŘádek 2")));
  EXPECT_EQ(t.value(8), Value(util::Bytes{std::string("\0\1", 2)}));
  EXPECT_EQ(t.value(9), Value(static_cast<double>(0.1f)));
  EXPECT_EQ(t.value(10), Value(int64_t{1}));
  t.next();
  for (int f = 0; f < 10; ++f) EXPECT_TRUE(util::IsNull(t.value(f))) << f;
  EXPECT_EQ(t.value(10), Value(int64_t{2}));  // the counter is filled by the engine
  t.next();
  EXPECT_TRUE(t.eof());
  EXPECT_TRUE(util::IsNull(t.value(0)));
}

TEST_F(TableTest, RefusesValuesTheFieldCannotHold) {
  Dictionary d;
  d.addField(Field("B", FieldType::Byte));
  d.addField(Field("I", FieldType::Int32));
  d.addField(Field("W", FieldType::Word32));
  d.addField(Field("T", FieldType::StTime));
  d.addField(Field("S", FieldType::Single));
  CreateTableFile(dir_.path(), "Rozsah", d);
  Table t;
  open(t, "Rozsah");
  EXPECT_THROW(t.setValue(0, int64_t{1}), DbError);  // no row started
  t.append();
  struct Case { int field; Value v; bool ok; } cases[] = {
      {0, int64_t{255}, true},         {0, int64_t{256}, false},          {0, int64_t{-1}, false},
      {1, int64_t{INT32_MIN}, true},   {1, int64_t{2147483648LL}, false}, {2, int64_t{4294967295LL}, true},
      {2, int64_t{4294967296LL}, false}, {3, util::Time{86400000}, false}, {4, 1e39, false},
      {1, std::string("1"), false},    {1, 1.0, false},                   {4, int64_t{3}, true},
  };
  for (auto& c : cases) {
    if (c.ok) EXPECT_NO_THROW(t.setValue(c.field, c.v)) << c.field;
    else EXPECT_THROW(t.setValue(c.field, c.v), DbError) << c.field;
  }
}

TEST_F(TableTest, ReplacingATableWritesANewFileOverTheOld) {
  Dictionary a;
  a.addField(Field("A", FieldType::Int32));
  CreateTableFile(dir_.path(), "T1", a);
  Table t;
  open(t, "T1");
  add(t, {{0, int64_t{1}}});
  t.close();

  Dictionary b;
  b.addField(Field("X", FieldType::ShortString, 5));
  b.addField(Field("Y", FieldType::Int16));
  CreateTableFile(dir_.path(), "t1.ff2", b);
  open(t, "T1");
  EXPECT_EQ(t.dictionary().fields().size(), 2u);
  EXPECT_EQ(t.rowCount(), 0);
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) files.push_back(e.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"T1.FF2"});
}

TEST_F(TableTest, TableNamesMustBeIdentifiers) {
  Dictionary d;
  d.addField(Field("A", FieldType::Int32));
  for (const char* bad : {"../../x", "a b", "1abc", "", "Tabulka-2", "x/y", "Číslo"})
    EXPECT_THROW(CreateTableFile(dir_.path(), bad, d), DbError) << bad;
  EXPECT_EQ(TableFileName("../etc"), "TC.FF2");  // the "extension" goes first: still one name in the folder
  EXPECT_EQ(TableFileName("Hlavicka.FF2"), "HLAVICKA.FF2");
  EXPECT_EQ(TableFileName("A.bcdE"), "AE.FF2");
  EXPECT_EQ(TableFileName(std::string(40, 'x')), std::string(31, 'X') + ".FF2");
}

TEST_F(TableTest, IndexesAreRealSqliteIndexes) {
  Dictionary d;
  d.addField(Field("Kod", FieldType::ShortString, 10));
  d.addField(Field("Cislo", FieldType::Int32));
  d.addIndex(Index("byKod", {0}, true, false, true));
  d.addIndex(Index("byCislo", {1, 0}));
  CreateTableFile(dir_.path(), "Idx", d);
  Connection c(dir_.path() + "IDX.FF2", false);
  Statement s = c.prepare("SELECT \"sql\" FROM \"sqlite_master\" WHERE \"type\" = 'index' AND \"tbl_name\" = 'rows' ORDER BY \"name\"");
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.columnText(0), "CREATE UNIQUE INDEX \"x0\" ON \"rows\"(\"c0\" COLLATE \"VENTOR_NOCASE\" DESC)");
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.columnText(0), "CREATE INDEX \"x1\" ON \"rows\"(\"c1\" ASC, \"c0\" ASC)");
}

TEST_F(TableTest, CaseInsensitiveUniqueIndexRefusesCzechCaseVariants) {
  Dictionary d;
  d.addField(Field("Kod", FieldType::ShortString, 10));
  d.addIndex(Index("byKod", {0}, true, true, true));
  CreateTableFile(dir_.path(), "Kody", d);
  Table t;
  open(t, "Kody");
  add(t, {{0, std::string("ČÁP")}});
  try {
    add(t, {{0, std::string("čáp")}});
    FAIL() << "a duplicate key was stored";
  } catch (const DbError& e) {
    EXPECT_STREQ(e.what(), "Řádek tabulky „Kody“ nelze uložit: klíč jedinečného indexu se opakuje.");
  }
  EXPECT_FALSE(t.inserting());
  add(t, {{0, std::string("cap")}});  // later rows are stored as before
  t.close();
  open(t, "Kody");
  EXPECT_EQ(t.rowCount(), 2);
}

TEST_F(TableTest, DetailShowsTheMastersRowsInIndexOrder) {
  Dictionary hd;
  hd.addField(Field("ID", FieldType::Int32));
  hd.addField(Field("Kod", FieldType::ShortString, 5));
  CreateTableFile(dir_.path(), "Hlavicka", hd);
  Dictionary pd;
  pd.addField(Field("IDH", FieldType::Int32));
  pd.addField(Field("Poradi", FieldType::Int16));
  pd.addField(Field("Kod", FieldType::ShortString, 5));
  pd.addIndex(Index("byIDH", {0, 1}, false, false));  // descending
  pd.addIndex(Index("byKod", {2}, false, true, true));
  CreateTableFile(dir_.path(), "Polozky", pd);

  Table h, p;
  open(h, "Hlavicka");
  open(p, "Polozky");
  add(h, {{0, int64_t{1}}, {1, std::string("ab")}});
  add(h, {{0, int64_t{2}}, {1, std::string("CD")}});
  add(h, {{0, int64_t{3}}});
  const int items[][2] = {{2, 1}, {1, 1}, {2, 3}, {1, 2}, {2, 2}, {9, 1}};
  const char* codes[] = {"cd", "AB", "Cd", "ab", "cD", "ab"};
  for (int i = 0; i < 6; ++i)
    add(p, {{0, int64_t{items[i][0]}}, {1, int64_t{items[i][1]}}, {2, std::string(codes[i])}});
  h.flush();
  p.flush();

  auto detailRows = [&](int field) {
    std::vector<std::vector<int64_t>> out;
    for (h.first(); !h.eof(); h.next()) {
      out.emplace_back();
      for (p.first(); !p.eof(); p.next()) out.back().push_back(std::get<int64_t>(p.value(field)));
    }
    return out;
  };
  p.setMasterLink(&h, "IDH", "ID");
  EXPECT_EQ(detailRows(1), (std::vector<std::vector<int64_t>>{{2, 1}, {3, 2, 1}, {}}));
  // Through a case-insensitive index on a text key.
  p.setMasterLink(&h, "Kod", "kod");
  EXPECT_EQ(detailRows(0), (std::vector<std::vector<int64_t>>{{1, 1, 9}, {2, 2, 2}, {}}));
  // The detail's row count follows the master without first().
  h.first();
  h.next();
  EXPECT_EQ(p.rowCount(), 3);
  // A detail field that does not exist is refused; a master field that does not exist matches nothing.
  EXPECT_THROW(p.setMasterLink(&h, "Neni", "ID"), DbError);
  p.setMasterLink(&h, "IDH", "Neni");
  h.first();
  p.first();
  EXPECT_TRUE(p.eof());
  // Without a master, index field names still give the order.
  p.setMasterLink(nullptr, "IDH", "");
  std::vector<int64_t> all;
  for (p.first(); !p.eof(); p.next()) all.push_back(std::get<int64_t>(p.value(0)) * 10 + std::get<int64_t>(p.value(1)));
  EXPECT_EQ(all, (std::vector<int64_t>{91, 23, 22, 21, 12, 11}));
}

TEST_F(TableTest, ALinkThatWouldCloseARingIsRefused) {
  Table a, b, c;
  a.setTableName("A");
  b.setTableName("B");
  c.setTableName("C");
  EXPECT_THROW(a.setMasterLink(&a, "ID", "ID"), DbError);
  EXPECT_EQ(a.master(), nullptr);
  b.setMasterLink(&a, "IDA", "ID");
  c.setMasterLink(&b, "IDB", "ID");
  EXPECT_TRUE(a.wouldCloseRing(&c));
  EXPECT_THROW(a.setMasterLink(&c, "IDC", "ID"), DbError);
  EXPECT_EQ(a.master(), nullptr);
  // Another master for a table of the chain that closes no ring is fine.
  EXPECT_FALSE(c.wouldCloseRing(&a));
  c.setMasterLink(&a, "IDA", "ID");
  EXPECT_EQ(c.master(), &a);
}

TEST_F(TableTest, TheDatabasesFailuresAreToldInCzech) {
  try {
    Connection c(dir_.path() + "chybi/T.FF2", true);
    FAIL();
  } catch (const DbError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Nelze otevřít soubor tabulky " + dir_.path() + "chybi/T.FF2: soubor nelze otevřít");
  }
}

TEST_F(TableTest, AliasCanBeRemappedAtAnyTime) {
  TempDir other;
  Dictionary d;
  d.addField(Field("A", FieldType::Int32));
  CreateTableFile(dir_.path(), "T", d);
  session_.deleteAlias("DATA");
  session_.deleteAlias("DATA");  // deleting an undefined alias is no error
  session_.addAlias("data", other.path());
  Table t;
  EXPECT_THROW(open(t, "T"), DbError);  // the new folder has no such table
  CreateTableFile(ResolveFolder("TestSession", "DATA"), "T", d);
  EXPECT_NO_THROW(open(t, "T"));

  Database db("DATABASEX");
  db.setSessionName("TestSession");
  db.setAliasName(dir_.path());  // not an alias: taken as a folder
  db.open();
  EXPECT_EQ(ResolveFolder("TestSession", "databasex"), dir_.path());
  db.setAliasName(dir_.path() + "missing");
  EXPECT_THROW(db.open(), DbError);
  db.setSessionName("NoSuchSession");
  EXPECT_THROW(db.open(), DbError);
  EXPECT_THROW(ResolveFolder("TestSession", "NEZNAMA"), DbError);
}

TEST_F(TableTest, AForeignFileIsNotATable) {
  ventor::util::WriteFileAtomic(dir_.path() + "CIZI.FF2", "this is no table file at all, not even SQLite......");
  Table t;
  try {
    open(t, "Cizi");
    FAIL();
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("není soubor tabulky"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(t.active());
}

TEST_F(TableTest, RowsStoredWhileMoreComeAreAllThereInOrder) {
  // Thousands of rows go to the file on a thread of their own while the next are posted; the
  // table itself, and another reader after flush(), see every row in order, counters included.
  Dictionary d;
  d.addField(Field("No", FieldType::AutoInc));
  d.addField(Field("Text", FieldType::ShortString, 20));
  CreateTableFile(dir_.path(), "Rows", d);
  Table writer, reader;
  open(writer, "Rows");
  const int kRows = 5000;
  for (int i = 0; i < kRows; ++i) {
    add(writer, {{1, std::string("row ") + std::to_string(i)}});
    if (i == 2999) {
      EXPECT_EQ(writer.rowCount(), 3000);  // reads what was posted, also mid-way
    }
  }
  writer.flush();
  open(reader, "Rows");
  int64_t n = 0;
  for (reader.first(); !reader.eof(); reader.next(), ++n) {
    ASSERT_EQ(std::get<int64_t>(reader.value(0)), n + 1);
    ASSERT_EQ(std::get<std::string>(reader.value(1)), "row " + std::to_string(n));
  }
  EXPECT_EQ(n, kRows);
  add(writer, {{1, std::string("last")}});
  writer.close();
  reader.close();
  open(reader, "Rows");
  EXPECT_EQ(reader.rowCount(), kRows + 1);
}

TEST_F(TableTest, RowsThatCouldNotBeStoredAreNotLostInSilence) {
  // Another program holds the file: the rows stored in the background fail, and flush() says so.
  Dictionary d;
  d.addField(Field("Text", FieldType::ShortString, 20));
  CreateTableFile(dir_.path(), "Locked", d);
  Table writer;
  open(writer, "Locked");
  Connection other(dir_ / TableFileName("Locked"), false);
  other.exec("BEGIN EXCLUSIVE");
  for (int i = 0; i < 1500; ++i) add(writer, {{0, std::string("row")}});
  EXPECT_THROW(writer.flush(), DbError);
  other.exec("ROLLBACK");
  add(writer, {{0, std::string("after")}});
  EXPECT_NO_THROW(writer.close());
}
