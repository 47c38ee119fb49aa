#include "package/dm_FF.h"

#include <gtest/gtest.h>

#include <random>

#include "package/CreateFF.h"
#include "package_fixture.h"
#include "resources/U_Mess.h"
#include "resources/presenter.h"
#include "util/datetime.h"

using namespace ventor::package;
using ventor::report::Value;
namespace report = ventor::report;
namespace util = ventor::util;

namespace {

const char* const kWorkedExample = R"([EXTPROGRAM]DAVoda
[TableName]HLAVICKA,POLOZKY
[Master]HLAVICKA‡POLOZKY‡IDH‡ID
[FR3]
<?xml version="1.0" encoding="utf-8"?>
[end_fr3]
[STRUCTURETABLE]HLAVICKA
FIELD=ID,FFTINT32,10,0,T,Identifikace
FIELD=Cislo,FFTSHORTSTRING,20,0,F,Číslo dokladu
FIELD=Datum,FFTSTDATE,0,0,F,Datum vystavení
INDEX=byID,T,T,F,podle ID,ID
[STRUCTURETABLE]POLOZKY
FIELD=IDH,FFTINT32,10,0,T,Odkaz na hlavičku
FIELD=Text,FFTSHORTSTRING,40,0,F,Text položky
FIELD=Cena,FFTCURRENCY,12,2,F,Cena
INDEX=byIDH,F,T,F,podle hlavičky,IDH
[DATAAREA]
[TABLE]<HLAVICKA>
<ID>1
<Cislo>2024/0012
<Datum>15.03.2024
[TABLE]<POLOZKY>
<IDH>1
<Text>Konzultace‡(2 hodiny)
<Cena>1500,00
[TABLE]<POLOZKY>
<IDH>1
<Text>Cestovné
<Cena>350,50
)";

class RecordingProgress : public ventor::resources::ProgressPresenter {
 public:
  void Open(const std::string& c, int max, int) override {
    caption = c;
    maximum = max;
  }
  void SetPosition(int, int p) override { position = p; }
  void SetBarColor(int, uint32_t rgb) override { color = rgb; }
  void Close() override { closed = true; }
  std::string caption;
  int maximum = -1, position = -1;
  uint32_t color = 0;
  bool closed = false;
};

// All rows of a dataset: each row's values in field order.
std::vector<std::vector<Value>> Rows(report::DataSet& ds) {
  std::vector<std::vector<Value>> rows;
  for (ds.first(); !ds.eof(); ds.next()) {
    rows.emplace_back();
    for (size_t f = 0; f < ds.fields().size(); ++f) rows.back().push_back(ds.value(static_cast<int>(f)));
  }
  return rows;
}

}  // namespace

class DataAreaTest : public PackageTest {};

TEST_F(DataAreaTest, LoadsTheWorkedExampleUnderCzechFormats) {
  RecordingProgress progress;
  auto* old = ventor::resources::SetProgressPresenter(&progress);
  Load(kWorkedExample);
  ventor::resources::SetProgressPresenter(old);
  EXPECT_EQ(progress.caption, "Vytvoření náhledu");
  const int lines = static_cast<int>(util::SplitLines(kWorkedExample).size());
  EXPECT_EQ(progress.maximum, lines);
  EXPECT_EQ(progress.position, lines);
  EXPECT_EQ(progress.color, 0x187BABu);
  EXPECT_TRUE(progress.closed);
  EXPECT_TRUE(Globals().LoadErrors.empty());

  report::DataSet* h = pool_.find("hlavicka");
  report::DataSet* p = pool_.find("POLOZKY");
  ASSERT_TRUE(h && p);
  EXPECT_EQ(&pool_.frxDBDataset(1), h);
  EXPECT_EQ(&pool_.frxDBDataset(2), p);
  ASSERT_EQ(h->fields().size(), 3u);
  EXPECT_EQ(h->fields()[2].kind, report::FieldKind::Date);
  EXPECT_EQ(p->fields()[2].kind, report::FieldKind::Currency);
  EXPECT_EQ(p->fields()[2].size, 12);
  EXPECT_EQ(p->fields()[2].decimals, 2);
  EXPECT_EQ(p->fields()[1].size, 40);
  EXPECT_EQ(Rows(*h), (std::vector<std::vector<Value>>{
                          {int64_t{1}, std::string("2024/0012"), report::Date{util::EncodeDate(2024, 3, 15)}}}));
  h->first();
  EXPECT_EQ(Rows(*p), (std::vector<std::vector<Value>>{
                          {int64_t{1}, std::string("Konzultace\r\n(2 hodiny)"), report::Currency{15000000}},
                          {int64_t{1}, std::string("Cestovné"), report::Currency{3505000}}}));
}

TEST_F(DataAreaTest, DetailReadsBackExactlyItsRowsInIndexOrder) {
  std::string package = R"([STRUCTURETABLE]H
FIELD=ID,FFTINT32,10,0,T,x
[STRUCTURETABLE]P
FIELD=IDH,FFTINT32,10,0,T,x
FIELD=Poradi,FFTINT16,5,0,F,x
INDEX=byIDH,F,F,F,sestupne,IDH;Poradi
[MASTER]H‡P‡IDH;Poradi‡ID
[DATAAREA]
)";
  // Masters 1..4 (4 has no items), items in a scrambled order.
  const int items[][2] = {{3, 1}, {1, 2}, {2, 1}, {1, 1}, {3, 3}, {1, 3}, {3, 2}, {5, 1}};
  for (int id = 1; id <= 4; ++id) package += "[TABLE]<H>\n<ID>" + std::to_string(id) + "\n";
  for (const auto& it : items)
    package += "[TABLE]<P>\n<IDH>" + std::to_string(it[0]) + "\n<Poradi>" + std::to_string(it[1]) + "\n";
  Load(package);
  report::DataSet* h = pool_.find("H");
  report::DataSet* p = pool_.find("P");
  ASSERT_TRUE(h && p);
  std::vector<std::vector<int64_t>> perMaster;
  for (h->first(); !h->eof(); h->next()) {
    perMaster.emplace_back();
    EXPECT_EQ(p->rowCount(), static_cast<int64_t>(h->rowNo() == 0 ? 3 : h->rowNo() == 1 ? 1 : h->rowNo() == 2 ? 3 : 0));
    for (p->first(); !p->eof(); p->next()) {
      EXPECT_EQ(p->value(0), h->value(0));
      perMaster.back().push_back(std::get<int64_t>(p->value(1)));
    }
  }
  EXPECT_EQ(perMaster, (std::vector<std::vector<int64_t>>{{3, 2, 1}, {1}, {3, 2, 1}, {}}));
  // The engine returns to an earlier master row: the detail follows.
  h->seek(1);
  p->first();
  EXPECT_EQ(p->value(0), Value(int64_t{2}));
}

TEST_F(DataAreaTest, ConvertsTextsByTheColumnsType) {
  Load(R"([STRUCTURETABLE]T
FIELD=B,FFTBOOLEAN,0,0,F,x
FIELD=I8,FFTINT8,3,0,F,x
FIELD=I32,FFTINT32,10,0,F,x
FIELD=W,FFTWORD16,5,0,F,x
FIELD=C,FFTCURRENCY,12,2,F,x
FIELD=D,FFTDOUBLE,12,2,F,x
FIELD=Dat,FFTSTDATE,0,0,F,x
FIELD=Cas,FFTSTTIME,0,0,F,x
FIELD=DT,FFTDATETIME,0,0,F,x
FIELD=S,FFTSHORTSTRING,5,0,F,x
FIELD=Ch,FFTCHAR,1,0,F,x
FIELD=M,FFTBLOBMEMO,0,0,F,x
FIELD=Bl,FFTBLOB,0,0,F,x
FIELD=BA,FFTBYTEARRAY,2,0,F,x
[DATAAREA]
[TABLE]<T>
)");
  ventor::db::Table& t = *Globals().selTables[0].table;
  struct Case {
    const char* column;
    const char* text;
    std::optional<Value> expected;  // nothing: a load error
  } cases[] = {
      {"B", "f", false},  {"B", "FAL", false},  {"B", "false", false}, {"b", "t", true},   {"B", "True", true},
      {"B", "1", {}},     {"B", "0", {}},       {"B", "ano", {}},      {"B", "$1F", {}},   {"B", "falsee", {}},
      {"B", "", Value()}, {"I8", "127", int64_t{127}}, {"I8", "-128", int64_t{-128}}, {"I8", "128", {}},
      {"I8", "$1F", int64_t{31}}, {"I8", "$FF", {}}, {"I32", "+42", int64_t{42}}, {"I32", "2147483648", {}},
      {"I32", "-2147483648", int64_t{INT32_MIN}}, {"I32", "12 ", {}}, {"I32", " 12", {}}, {"I32", "1e3", {}},
      {"I32", "-$5", {}}, {"I32", "$", {}}, {"I32", "99999999999999999999999", {}}, {"W", "-1", {}},
      {"W", "65535", int64_t{65535}}, {"I32", "", Value()},
      {"C", "12,50", report::Currency{125000}}, {"C", "12.50", {}}, {"C", "-0,0001", report::Currency{-1}},
      {"D", "1,5E3", 1500.0}, {"D", "abc", {}},
      {"Dat", "15.03.2024", report::Date{util::EncodeDate(2024, 3, 15)}}, {"Dat", "31.02.2024", {}},
      {"Dat", "2024-03-15", {}}, {"Cas", "10:30", report::Time{37800000}},
      {"DT", "15.03.2024 10:30:15", report::DateTime{int64_t{util::EncodeDate(2024, 3, 15)} * util::kMsPerDay + 37815000}},
      {"S", "Příliš dlouhé", std::string("Příli")}, {"S", "", std::string()}, {"Ch", "ab", std::string("a")},
      {"M", "Řádek 1‡Řádek 2", std::string("Řádek 1\r\nŘádek 2")},
      {"Bl", "ž‡", report::Bytes{"\x9E\r\n"}}, {"BA", "abc", report::Bytes{"ab"}},
      {"Neni", "x", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " <- '" + c.text + "'");
    Globals().LoadErrors.clear();
    ASSERT_TRUE(TdmFF::StartRow(t));
    const bool ok = TdmFF::SetFieldText(t, util::Utf8ToCp1250(c.column), util::Utf8ToCp1250(c.text), "T");
    EXPECT_EQ(ok, c.expected.has_value());
    EXPECT_EQ(Globals().LoadErrors.size(), ok ? 0u : 1u);
    ASSERT_TRUE(TdmFF::PostRow(t));
    if (!c.expected) continue;
    t.flush();
    t.seek(t.rowCount() - 1);
    EXPECT_EQ(t.value(t.fieldIndex(c.column)), *c.expected);
  }
}

TEST_F(DataAreaTest, ValuesAreReadInThePackageFormatsWhateverTheDisplayFormats) {
  const char* package = R"([STRUCTURETABLE]T
FIELD=Cena,FFTCURRENCY,12,2,F,x
[DATAAREA]
[TABLE]<T>
<Cena>12,50
[TABLE]<T>
<Cena>12.50
)";
  Load(package);
  EXPECT_EQ(Errors(), std::vector<std::string>{"Table: \"T\"  proměnná: \"Cena\"  ...neexistuje"});
  EXPECT_EQ(Rows(*pool_.find("T")), (std::vector<std::vector<Value>>{{report::Currency{125000}}, {Value()}}));

  // An American desk reads the Czech package as a Czech one.
  util::Formats() = *util::BuiltinFormats("en_US");
  Load(package);
  EXPECT_EQ(Rows(*pool_.find("T")), (std::vector<std::vector<Value>>{{report::Currency{125000}}, {Value()}}));

  // A source that writes American formats, named in the settings.
  util::Formats() = util::CzechFormats();
  util::PackageFormats() = *util::BuiltinFormats("en_US");
  Load(package);
  EXPECT_EQ(Errors(), std::vector<std::string>{"Table: \"T\"  proměnná: \"Cena\"  ...neexistuje"});
  EXPECT_EQ(Rows(*pool_.find("T")), (std::vector<std::vector<Value>>{{Value()}, {report::Currency{125000}}}));
}

TEST_F(DataAreaTest, FollowsTheLinesOfTheDataArea) {
  Load(R"([STRUCTURETABLE]Hlavicka
FIELD=ID,FFTINT32,10,0,T,x
FIELD=No,FFTAUTOINC,0,0,F,x
[STRUCTURETABLE]Prazdna
FIELD=A,FFTSHORTSTRING,5,0,F,x
FIELD=N,FFTAUTOINC,0,0,F,x
[STRUCTURETABLE]Jina
FIELD=A,FFTINT32,10,0,F,x
<ID>99
[DATAAREA]
<ID>98
[TABLE]<hlavicka>
<ID>1
<Neni>x
poznámka bez značky
[TABLE]<Nezname>
<ID>2
<Neni>y
[table]<HLAVICKA>
<ID>3
[TABLE]<Jina>
<A>7
)");
  // The exact load error line, in code page 1250; an unknown table's lines make none.
  ASSERT_EQ(Globals().LoadErrors.size(), 1u);
  EXPECT_EQ(Globals().LoadErrors[0], util::Utf8ToCp1250("Table: \"hlavicka\"  proměnná: \"Neni\"  ...neexistuje"));
  EXPECT_EQ(LoadErrorLine("HLAVICKA", "Neni"),
            std::string("Table: \"HLAVICKA\"  prom\xEC" "nn\xE1: \"Neni\"  ...neexistuje"));
  EXPECT_EQ(Rows(*pool_.find("Hlavicka")),
            (std::vector<std::vector<Value>>{{int64_t{1}, int64_t{1}}, {int64_t{3}, int64_t{2}}}));
  // A table without rows holds one empty row; the engine fills its counter.
  EXPECT_EQ(Rows(*pool_.find("Prazdna")), (std::vector<std::vector<Value>>{{Value(), int64_t{1}}}));
  EXPECT_EQ(Rows(*pool_.find("Jina")), (std::vector<std::vector<Value>>{{int64_t{7}}}));
}

TEST_F(DataAreaTest, TheEleventhTableIsFilledButNotShown) {
  std::string package;
  for (int n = 1; n <= 11; ++n) package += "[STRUCTURETABLE]T" + std::to_string(n) + "\nFIELD=A,FFTINT32,10,0,F,x\n";
  package += "[DATAAREA]\n";
  for (int n = 11; n >= 1; --n) package += "[TABLE]<T" + std::to_string(n) + ">\n<A>" + std::to_string(n) + "\n";
  Load(package);
  EXPECT_TRUE(Globals().LoadErrors.empty());
  for (int n = 1; n <= 10; ++n) {
    report::DataSet* d = pool_.find("T" + std::to_string(n));
    ASSERT_TRUE(d) << n;
    EXPECT_EQ(d, &pool_.frxDBDataset(n));
    EXPECT_EQ(Rows(*d), (std::vector<std::vector<Value>>{{int64_t{n}}}));
  }
  EXPECT_EQ(pool_.find("T11"), nullptr);
  ventor::db::Table& t11 = *Globals().selTables[10].table;
  t11.open();
  EXPECT_EQ(t11.rowCount(), 1);
  t11.first();
  EXPECT_EQ(t11.value(0), Value(int64_t{11}));
}

TEST_F(DataAreaTest, LoadsColumnsFromFiles) {
  util::WriteFileAtomic(dir_.path() + "logo.bmp", std::string("BM\0\1\2", 5));
  util::WriteFileAtomic(dir_.path() + "text.txt", util::Utf8ToCp1250("Žluťoučký"));
  Load(R"([STRUCTURETABLE]T
FIELD=Logo,FFTBLOBGRAPHIC,0,0,F,x
FIELD=Pozn,FFTBLOBMEMO,0,0,F,x
FIELD=S,FFTSHORTSTRING,5,0,F,x
[DATAAREA]
[TABLE]<T>
{Logo}logo.bmp(X=10)(Y=20)
{Pozn}"text.txt"
[TABLE]<T>
{Logo}chybi.bmp
{Neni}logo.bmp
{S}logo.bmp
)");
  EXPECT_EQ(Errors(), std::vector<std::string>{"Table: \"T\"  proměnná: \"S\"  ...neexistuje"});
  EXPECT_EQ(Rows(*pool_.find("T")),
            (std::vector<std::vector<Value>>{{report::Bytes{std::string("BM\0\1\2", 5)}, std::string("Žluťoučký"), Value()},
                                              {Value(), Value(), Value()}}));
}

TEST_F(DataAreaTest, FilesOutsideTheAllowedFoldersAreLoadErrorsNamingColumnAndPath) {
  Load(R"([STRUCTURETABLE]T
FIELD=Pozn,FFTBLOBMEMO,0,0,F,x
[DATAAREA]
[TABLE]<T>
{Pozn}/etc/passwd
[TABLE]<T>
{Pozn}"..\..\..\etc\passwd"(X=1)
[TABLE]<T>
{Pozn}.
)");
  EXPECT_EQ(Errors(), (std::vector<std::string>{
                          "Table: \"T\"  proměnná: \"Pozn\"  ...soubor „/etc/passwd“ leží mimo složky, ze kterých se "
                          "smějí číst soubory (nastavení FileFolders)",
                          "Table: \"T\"  proměnná: \"Pozn\"  ...soubor „..\\..\\..\\etc\\passwd“ leží mimo složky, ze "
                          "kterých se smějí číst soubory (nastavení FileFolders)",
                          "Table: \"T\"  proměnná: \"Pozn\"  ...soubor „.“ není obyčejný soubor"}));
  EXPECT_EQ(Rows(*pool_.find("T")), (std::vector<std::vector<Value>>{{Value()}, {Value()}, {Value()}}));
}

TEST_F(DataAreaTest, ARefusedRowIsReportedAndLaterRowsAreStored) {
  Load(R"([STRUCTURETABLE]T
FIELD=K,FFTINT32,10,0,F,x
INDEX=byK,T,T,F,x,K
[DATAAREA]
[TABLE]<T>
<K>1
[TABLE]<T>
<K>1
[TABLE]<T>
<K>2
)");
  EXPECT_EQ(Errors(), std::vector<std::string>{
                          "Table: \"T\"  Řádek tabulky „T“ nelze uložit: klíč jedinečného indexu se opakuje."});
  EXPECT_EQ(Rows(*pool_.find("T")), (std::vector<std::vector<Value>>{{int64_t{1}}, {int64_t{2}}}));
}

TEST_F(DataAreaTest, PoolNamesFollowResetAndAssign) {
  pool_.ResetDatasets();
  for (int n = 1; n <= TdmFF::kPoolSize; ++n) {
    EXPECT_EQ(pool_.frxDBDataset(n).userName().substr(0, 4), "none");
    EXPECT_EQ(pool_.frxDBDataset(n).userName().back(), static_cast<char>('0' + n % 10));
    EXPECT_FALSE(pool_.frxDBDataset(n).enabled());
    EXPECT_EQ(pool_.ffTable(n).name(), "ffTable" + std::to_string(n));
  }
  EXPECT_EQ(pool_.frxDBDataset(1).userName().size(), 4u + 9u + 1u);
  pool_.AssignDataset("Faktura");
  pool_.AssignDataset("Faktura");  // the same name twice: the second stays hidden
  pool_.AssignDataset("Polozky");
  pool_.AssignDataset("FAKTURA", "FAKTURA_2");  // a name that differs in case is told apart
  EXPECT_EQ(pool_.frxDBDataset(1).userName(), "Faktura");
  EXPECT_TRUE(pool_.frxDBDataset(1).enabled());
  EXPECT_EQ(pool_.ffTable(2).tableName(), "Faktura");
  EXPECT_FALSE(pool_.frxDBDataset(2).enabled());
  EXPECT_EQ(pool_.find("polozky"), &pool_.frxDBDataset(3));
  EXPECT_EQ(pool_.ffTable(4).tableName(), "FAKTURA_2");
  EXPECT_EQ(pool_.find("FAKTURA"), &pool_.frxDBDataset(4));
  EXPECT_EQ(pool_.find("faktura"), &pool_.frxDBDataset(1));
  EXPECT_EQ(pool_.slotOf("FAKTURA"), 4);
  EXPECT_EQ(pool_.find("none"), nullptr);
  EXPECT_EQ(pool_.names(), (std::vector<std::string>{"Faktura", "Polozky", "FAKTURA"}));
}

TEST_F(DataAreaTest, BytesOfAnyKindNeverBreakTheLoad) {
  std::mt19937 rng(20240315);
  using namespace std::string_literals;
  const std::string alphabet = "[]<>{}()$,;=\x87\"\0\r.-TABLEtabledataFIELDINDEX01\xFF\x9A"s;
  auto randomLine = [&](const std::string& prefix) {
    std::string s = prefix;
    const size_t n = rng() % 40;
    for (size_t i = 0; i < n; ++i)
      s += rng() % 3 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() % 256);
    return s;
  };
  const char* prefixes[] = {"", "FIELD=", "INDEX=", "FIELD=A,FFTINT32,", "[TABLE]<T>", "<A>", "{A}", "<B>", "<"};
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> structure = {"FIELD=A,FFTINT32,10,0,F,x", "FIELD=B,FFTSHORTSTRING,5,0,F,x"};
    for (int k = 0; k < 3; ++k) structure.push_back(randomLine(prefixes[rng() % 4]));
    pool_.ResetDatasets();
    Globals().selTables.clear();
    try {
      pool_.AddPackageTable(structure, "T");
    } catch (const StructureError&) {
      continue;
    }
    std::vector<std::string> lines = {"[DATAAREA]", "[TABLE]<T>"};
    for (int k = 0; k < 30; ++k) lines.push_back(randomLine(prefixes[4 + rng() % 5]));
    pool_.LoadDataArea(ventor::util::Views(lines), dir_.path());
    pool_.OpenDatasets(true);
    report::DataSet* d = pool_.find("T");
    ASSERT_TRUE(d);
    EXPECT_GE(d->rowCount(), 1);
    Rows(*d);
  }
}

TEST_F(DataAreaTest, LongValuesLoadQuickly) {
  const std::string many(1 << 20, '\x87');
  std::vector<std::string> lines = Cp({"[DATAAREA]", "[TABLE]<T>"});
  lines.push_back("<M>" + many);
  lines.push_back("<S>" + many);
  Globals().selTables.clear();
  pool_.ResetDatasets();
  pool_.AddPackageTable(Cp({"FIELD=M,FFTBLOBMEMO,0,0,F,x", "FIELD=S,FFTSHORTSTRING,3,0,F,x"}), "T");
  pool_.LoadDataArea(ventor::util::Views(lines), dir_.path());
  pool_.OpenDatasets(true);
  report::DataSet* d = pool_.find("T");
  ASSERT_TRUE(d);
  d->first();
  EXPECT_EQ(std::get<std::string>(d->value(0)).size(), 2u << 20);
  EXPECT_EQ(d->value(1), Value(std::string("\r\n\r")));
}

TEST_F(DataAreaTest, ASubdetailFollowsItsDetail) {
  Load(R"([STRUCTURETABLE]H
FIELD=ID,FFTINT32,10,0,T,x
[STRUCTURETABLE]P
FIELD=IDH,FFTINT32,10,0,T,x
FIELD=ID,FFTINT32,10,0,T,x
INDEX=byIDH,F,T,F,x,IDH
[STRUCTURETABLE]S
FIELD=IDP,FFTINT32,10,0,T,x
FIELD=Text,FFTSHORTSTRING,10,0,F,x
INDEX=byIDP,F,T,F,x,IDP
[MASTER]H‡P‡IDH‡ID,P‡S‡IDP‡ID,
[DATAAREA]
[TABLE]<H>
<ID>1
[TABLE]<H>
<ID>2
[TABLE]<P>
<IDH>2
<ID>20
[TABLE]<P>
<IDH>1
<ID>10
[TABLE]<P>
<IDH>1
<ID>11
[TABLE]<S>
<IDP>11
<Text>b
[TABLE]<S>
<IDP>20
<Text>c
[TABLE]<S>
<IDP>10
<Text>a
[TABLE]<S>
<IDP>11
<Text>b2
)");
  report::DataSet* h = pool_.find("H");
  report::DataSet* p = pool_.find("P");
  report::DataSet* s = pool_.find("S");
  ASSERT_TRUE(h && p && s);
  std::string walk;
  for (h->first(); !h->eof(); h->next()) {
    walk += "H" + std::to_string(std::get<int64_t>(h->value(0))) + "(";
    for (p->first(); !p->eof(); p->next()) {
      walk += std::to_string(s->rowCount());
      for (s->first(); !s->eof(); s->next()) walk += std::get<std::string>(s->value(1));
      walk += ";";
    }
    walk += ")";
  }
  EXPECT_EQ(walk, "H1(1a;2bb2;)H2(1c;)");
}
