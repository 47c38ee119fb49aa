#include "package/CreateFF.h"

#include <gtest/gtest.h>

#include "db/table_file.h"
#include "package_fixture.h"

using namespace ventor::package;
using ventor::util::Cp1250ToUtf8;
using ventor::util::Utf8ToCp1250;

TEST(ParseFieldLine, ReadsTheSixFields) {
  struct Case {
    const char* line;
    const char* name;
    int type, units, decimals;
    bool required;
    const char* description;
  } cases[] = {
      {"FIELD=Cislo,FFTINT32,10,0,T,Číslo dokladu", "Cislo", 8, 10, 0, true, "Číslo dokladu"},
      {"field=Txt,fftshortstring,20,0,F", "Txt", 46, 20, 0, false, "F"},
      {"FIELDxyz=A b,FFTCURRENCY,  12,2,1,a,b,c", "A b", 14, 12, 2, true, "a,b,c"},
      {"FIELD=X,FFTBOOLEAN,$A,-1,-,", "X", 0, 10, -1, true, ""},
      {"FIELD=" "abcdefghijklmnopqrstuvwxyz0123456789,FFTSTDATE,0,0,F," "0123456789012345678901234567890123456789"
       "0123456789012345678901234567890123456789",
       "abcdefghijklmnopqrstuvwxyz01234", 15, 0, 0, false,
       "012345678901234567890123456789012345678901234567890123456789012"},
  };
  for (const auto& c : cases) {
    auto f = ParseFieldLine(Utf8ToCp1250(c.line));
    ASSERT_TRUE(f) << c.line;
    EXPECT_EQ(f->name, c.name);
    EXPECT_EQ(f->type, c.type);
    EXPECT_EQ(f->units, c.units);
    EXPECT_EQ(f->decimals, c.decimals);
    EXPECT_EQ(f->required, c.required);
    EXPECT_EQ(Cp1250ToUtf8(f->description), c.description) << c.line;
  }
}

TEST(ParseFieldLine, KnowsThe32TypeNamesAndNothingElse) {
  ASSERT_EQ(kFieldTypeNames.size(), 32u);
  for (const auto& t : kFieldTypeNames) {
    std::string lower = t.name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto f = ParseFieldLine("FIELD=A," + lower + ",1,0,F,x");
    ASSERT_TRUE(f) << t.name;
    EXPECT_EQ(f->type, t.number);
    EXPECT_TRUE(ventor::db::IsFieldType(t.number));
  }
  for (const char* line : {"FIELD=Datum,FFTDATE,0,0,F,x", "FIELD=A, FFTINT32,1,0,F", "FIELD=A", "INDEX=A,T,T,T,x,A",
                           "FIEL=A,FFTINT32,1,0,F", ""})
    EXPECT_FALSE(ParseFieldLine(line)) << line;
}

TEST(ParseFieldLine, UnitsAndDecimalsMustBeIntegers) {
  for (const char* line : {"FIELD=A,FFTINT32,10 ,0,T,x", "FIELD=A,FFTINT32,,0,T,x", "FIELD=A,FFTINT32,1x,0,T,x",
                           "FIELD=A,FFTINT32,10,0.5,T,x", "FIELD=A,FFTINT32", "FIELD=A,FFTINT32,99999999999,0,T",
                           "FIELD=A,FFTINT32,-,0,T"})
    EXPECT_THROW(ParseFieldLine(line), StructureError) << line;
  try {
    ParseFieldLine("FIELD=A,FFTINT32,10 ,0,T,x");
  } catch (const StructureError& e) {
    EXPECT_STREQ(e.what(), "Délka „10 “ není celé číslo.");
  }
}

TEST(ParseIndexLine, MapsColumnsToTheKnownOnes) {
  const std::vector<std::string> known = {"ID", "Cislo", Utf8ToCp1250("Částka")};
  struct Case {
    const char* line;
    const char* name;
    bool unique, ascending, caseSensitive;
    std::vector<int> columns;
  } cases[] = {
      {"INDEX=byID,T,T,F,podle čísla,cislo", "byID", true, true, false, {1}},
      {"INDEX=byID_IDx,F,T,F,,ID;Cislo;", "byID_IDx", false, true, false, {0, 1}},
      {"index=d,0,F,1,x,;;ČÁSTKA;;id", "d", false, false, true, {2, 0}},
      {"INDEX=u,T,T,T,x,Neni;ID", "u", true, true, true, {3, 0}},
      {"INDEX=s,T,T,T,x, ID", "s", true, true, true, {3}},
      {"INDEX=e,T,T,T", "e", true, true, true, {}},
  };
  for (const auto& c : cases) {
    auto ix = ParseIndexLine(Utf8ToCp1250(c.line), known);
    ASSERT_TRUE(ix) << c.line;
    EXPECT_EQ(ix->name, c.name);
    EXPECT_EQ(ix->unique, c.unique) << c.line;
    EXPECT_EQ(ix->ascending, c.ascending) << c.line;
    EXPECT_EQ(ix->caseSensitive, c.caseSensitive) << c.line;
    EXPECT_EQ(ix->columns, c.columns) << c.line;
  }
  EXPECT_FALSE(ParseIndexLine("FIELD=A,FFTINT32,1,0,F", known));
}

class CreateTableTest : public PackageTest {
 protected:
  std::unique_ptr<ventor::db::Table> Create(std::initializer_list<const char*> lines, const std::string& name) {
    auto& g = Globals();
    return CreateTable(Cp(lines), g.currentAlias, g.sessionName, name);
  }
  std::string Failure(std::initializer_list<const char*> lines, const std::string& name) {
    try {
      Create(lines, name);
    } catch (const StructureError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(CreateTableTest, CreatesTheTableFromItsBlock) {
  auto t = Create({"FIELD=ID,FFTINT32,10,0,T,Identifikace", "", "FIELD=Cislo,FFTSHORTSTRING,20,0,F,Číslo dokladu",
                   "FIELD=Datum,FFTSTDATE,0,0,F,Datum vystavení", "FIELD=Divny,FFTDATE,0,0,F,x", "neco jineho",
                   "INDEX=byID,T,T,F,podle ID,id"},
                  "HLAVICKA");
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->active());
  EXPECT_EQ(t->tableName(), "HLAVICKA");
  EXPECT_EQ(t->sessionName(), "SESSIONDUNO");
  t->open();
  const auto& d = t->dictionary();
  ASSERT_EQ(d.fields().size(), 3u);
  EXPECT_EQ(d.fields()[1].name, "Cislo");
  EXPECT_EQ(d.fields()[1].description, "Číslo dokladu");
  EXPECT_EQ(d.fields()[1].type, ventor::db::FieldType::ShortString);
  EXPECT_TRUE(d.fields()[0].required);
  ASSERT_EQ(d.indexes().size(), 1u);
  EXPECT_EQ(d.indexes()[0].fields, std::vector<int>{0});
  EXPECT_TRUE(d.indexes()[0].unique);
  EXPECT_TRUE(d.indexes()[0].caseInsensitive);
  EXPECT_EQ(CreateTable({}, "x", "y", "z"), nullptr);
}

TEST_F(CreateTableTest, NamesAreCutAndStrippedOfTheirExtension) {
  const std::string forty = "Tabulka_s_velmi_dlouhym_nazvem_012345678";
  ASSERT_EQ(forty.size(), 40u);
  auto t = Create({"FIELD=A,FFTINT32,10,0,F,x"}, forty);
  EXPECT_EQ(t->tableName(), forty.substr(0, 31));
  EXPECT_TRUE(ventor::util::FileExists(dir_.path() + ventor::util::UpperCaseAscii(forty.substr(0, 31)) + ".FF2"));
  EXPECT_EQ(Create({"FIELD=A,FFTINT32,10,0,F,x"}, "Polozky.FF2")->tableName(), "Polozky");
  EXPECT_TRUE(ventor::util::FileExists(dir_.path() + "POLOZKY.FF2"));
}

TEST_F(CreateTableTest, StopsWithAClearError) {
  EXPECT_EQ(Failure({"FIELD=A,FFTINT32,10 ,0,T,x"}, "T"),
            "Tabulka „T“, řádek „FIELD=A,FFTINT32,10 ,0,T,x“: Délka „10 “ není celé číslo.");
  EXPECT_EQ(Failure({"FIELD=A,FFTINT32,10,0,F,x"}, "Moje-tabulka"),
            "Název tabulky „Moje-tabulka“ není identifikátor: smí obsahovat jen písmena bez diakritiky, číslice "
            "a podtržítka a nesmí začínat číslicí.");
  EXPECT_EQ(Failure({"FIELD=A,FFTINT32,10,0,F,x", "FIELD=a,FFTINT16,5,0,F,y"}, "T"),
            "Tabulka „T“, řádek „FIELD=a,FFTINT16,5,0,F,y“: Pole „a“ je v tabulce definováno dvakrát.");
  EXPECT_NE(Failure({"INDEX=byA,T,T,T,x,A", "FIELD=A,FFTINT32,10,0,F,x"}, "T"), "");  // no known columns yet
  EXPECT_NE(Failure({"FIELD=A,FFTINT32,10,0,F,x", "INDEX=i,T,T,T,x,B"}, "T"), "");
  EXPECT_NE(Failure({"FIELD=A,FFTINT32,10,0,F,x", "INDEX=i,T,T,T,x,A", "INDEX=I,F,F,F,y,A"}, "T"), "");
  EXPECT_NE(Failure({"FIELD=A,FFTINT32,10,0,F,x"}, "1abc"), "");
  // The tables created before a failure stay.
  Create({"FIELD=A,FFTINT32,10,0,F,x"}, "Zustane");
  EXPECT_NE(Failure({"FIELD=A,FFTINT32,x,0,F,x"}, "Zustane"), "");
  EXPECT_TRUE(ventor::util::FileExists(dir_.path() + "ZUSTANE.FF2"));
}

TEST_F(CreateTableTest, HugeStructuresEndQuickly) {
  std::vector<std::string> lines;
  for (int i = 0; i < 2100; ++i) lines.push_back("FIELD=F" + std::to_string(i) + ",FFTINT32,10,0,F,x");
  EXPECT_THROW(CreateTable(lines, Globals().currentAlias, Globals().sessionName, "Siroka"), StructureError);
  lines.resize(3);
  lines.push_back("INDEX=i,F,T,F,x," + std::string(1 << 20, ';') + "F1");
  auto t = CreateTable(lines, Globals().currentAlias, Globals().sessionName, "Dlouha");
  t->open();
  EXPECT_EQ(t->dictionary().indexes()[0].fields, std::vector<int>{1});
  lines.back() = "INDEX=i,F,T,F,x,";
  for (int i = 0; i < 100000; ++i) lines.back() += "F1;";
  EXPECT_THROW(CreateTable(lines, Globals().currentAlias, Globals().sessionName, "Dlouha"), StructureError);
}
