// ventorctl inspect: the JSON document of a package, for each way a load can end.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli_support.h"

namespace {

QJsonObject Parse(const std::string& text) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text;
  return doc.object();
}

std::string S(const QJsonValue& v) { return v.toString().toStdString(); }

const char* const kAllKinds = R"([EXTPROGRAM]DAVoda
[TableName]VSE
[FR3]
<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7.71"><TfrxReportPage Name="Page1"/></TfrxReport>
[end_fr3]
[STRUCTURETABLE]VSE
FIELD=Cislo,FFTINT32,10,0,T,Číslo
FIELD=Ano,FFTBOOLEAN,0,0,F,Příznak
FIELD=Mira,FFTDOUBLE,12,3,F,Míra
FIELD=Castka,FFTCURRENCY,18,4,F,Částka
FIELD=Den,FFTSTDATE,0,0,F,Den
FIELD=Cas,FFTSTTIME,0,0,F,Čas
FIELD=Okamzik,FFTDATETIME,0,0,F,Okamžik
FIELD=Poznamka,FFTBLOBMEMO,0,0,F,Poznámka
FIELD=Obrazek,FFTBLOB,0,0,F,Obrázek
FIELD=Prazdne,FFTSHORTSTRING,10,0,F,Nic
INDEX=podleCisla,T,F,T,sestupně,Cislo
[DATAAREA]
[TABLE]<VSE>
<Cislo>-42
<Ano>t
<Mira>0,125
<Castka>-922337203685477,5807
<Den>29.02.2024
<Cas>07:05:09
<Okamzik>29.12.1899 06:00:00
<Poznamka>Řádek 1‡"Řádek" 2\
{Obrazek}obrazek.bin(X=1)(Y=2)
)";

}  // namespace

class InspectTest : public CliTest {};

TEST_F(InspectTest, WorkedExampleUnderCzechFormats) {
  CopyFixture("worked_example.brex", "faktura.brex");
  const RunResult r = Run({"inspect", "faktura.brex"});
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonObject d = Parse(r.out);
  EXPECT_EQ(S(d["package"]), "faktura.brex");
  EXPECT_EQ(S(d["result"]), "ok");
  EXPECT_TRUE(d["message"].isNull());
  const QJsonArray tables = d["tables"].toArray();
  ASSERT_EQ(tables.size(), 2);
  EXPECT_EQ(S(tables[0].toObject()["name"]), "HLAVICKA");
  EXPECT_EQ(tables[0].toObject()["slot"].toInt(), 1);
  EXPECT_EQ(tables[1].toObject()["slot"].toInt(), 2);
  const QJsonObject cislo = tables[0].toObject()["columns"].toArray()[1].toObject();
  EXPECT_EQ(S(cislo["name"]), "Cislo");
  EXPECT_EQ(S(cislo["type"]), "FFTSHORTSTRING");
  EXPECT_EQ(cislo["units"].toInt(), 20);
  EXPECT_EQ(S(cislo["description"]), "Číslo dokladu");
  EXPECT_FALSE(cislo["required"].toBool());
  const QJsonObject index = tables[1].toObject()["indexes"].toArray()[0].toObject();
  EXPECT_EQ(S(index["name"]), "byIDH");
  EXPECT_FALSE(index["unique"].toBool());
  EXPECT_TRUE(index["ascending"].toBool());
  EXPECT_FALSE(index["caseSensitive"].toBool());
  EXPECT_EQ(S(index["columns"].toArray()[0]), "IDH");

  const QJsonObject head = tables[0].toObject()["rows"].toArray()[0].toObject();
  EXPECT_EQ(head["ID"].toInt(), 1);
  EXPECT_EQ(S(head["Cislo"]), "2024/0012");
  EXPECT_EQ(S(head["Datum"]), "2024-03-15");
  const QJsonArray items = tables[1].toObject()["rows"].toArray();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(S(items[0].toObject()["Text"]), "Konzultace\r\n(2 hodiny)");
  EXPECT_EQ(items[1].toObject()["Cena"].toDouble(), 350.5);
  EXPECT_NE(r.out.find("\"Cena\": 350.5\n"), std::string::npos);

  const QJsonObject link = d["links"].toArray()[0].toObject();
  EXPECT_EQ(S(link["master"]), "HLAVICKA");
  EXPECT_EQ(S(link["detail"]), "POLOZKY");
  EXPECT_EQ(S(link["indexFields"]), "IDH");
  EXPECT_EQ(S(link["masterFields"]), "ID");
  EXPECT_TRUE(d["loadErrors"].toArray().isEmpty());
  EXPECT_EQ(S(d["template"].toObject()["file"]), "faktura.fr3");
  EXPECT_EQ(d["template"].toObject()["lines"].toInt(), 27);
}

TEST_F(InspectTest, EveryKindOfValue) {
  home_.Write("brex/obrazek.bin", std::string("\x89PNG\0\x01", 6));
  WritePackage("vse.brex", kAllKinds);
  const RunResult r = Run({"inspect", "vse.brex"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  // Currency exactly to four decimals, also where a double could not hold it.
  EXPECT_NE(r.out.find("\"Castka\": -922337203685477.5807"), std::string::npos) << r.out;
  const QJsonObject d = Parse(r.out);
  const QJsonObject table = d["tables"].toArray()[0].toObject();
  const QJsonObject row = table["rows"].toArray()[0].toObject();
  EXPECT_EQ(row["Cislo"].toInt(), -42);
  EXPECT_EQ(row["Ano"], QJsonValue(true));
  EXPECT_EQ(row["Mira"].toDouble(), 0.125);
  EXPECT_EQ(S(row["Den"]), "2024-02-29");
  EXPECT_EQ(S(row["Cas"]), "07:05:09");
  EXPECT_EQ(S(row["Okamzik"]), "1899-12-29T06:00:00");
  EXPECT_EQ(S(row["Poznamka"]), "Řádek 1\r\n\"Řádek\" 2\\");
  EXPECT_EQ(row["Obrazek"].toObject()["bytes"].toInt(), 6);
  EXPECT_TRUE(row["Prazdne"].isNull());
  const QJsonObject index = table["indexes"].toArray()[0].toObject();
  EXPECT_TRUE(index["unique"].toBool());
  EXPECT_FALSE(index["ascending"].toBool());
  EXPECT_TRUE(index["caseSensitive"].toBool());
}

TEST_F(InspectTest, LoadErrorsAreListed) {
  CopyFixture("worked_example.brex", "p.brex");
  // Read in American formats "15.03.2024" is no date and "1500,00" no number. (The desk's
  // own formats do not matter: see ConvertPdfTest.AnAmericanDeskReadsCzechPackages.)
  const RunResult r = Run({"--package-locale", "en_US", "inspect", "p.brex"});
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonArray errors = Parse(r.out)["loadErrors"].toArray();
  ASSERT_EQ(errors.size(), 3);
  EXPECT_EQ(S(errors[0]), "Table: \"HLAVICKA\"  proměnná: \"Datum\"  ...neexistuje");
  EXPECT_EQ(S(errors[2]), "Table: \"POLOZKY\"  proměnná: \"Cena\"  ...neexistuje");
}

struct FailureCase {
  const char* name;
  const char* package;  // UTF-8, LF
  const char* result;
  const char* message;  // a part of the message
};

class InspectFailureTest : public CliTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(InspectFailureTest, ReportsHowTheLoadEnded) {
  const FailureCase& c = GetParam();
  if (*c.package) WritePackage("p.brex", c.package);
  const RunResult r = Run({"inspect", "p.brex"});
  EXPECT_EQ(r.status, 1);
  const QJsonObject d = Parse(r.out);
  EXPECT_EQ(S(d["result"]), c.result) << r.out;
  EXPECT_NE(S(d["message"]).find(c.message), std::string::npos) << S(d["message"]);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, InspectFailureTest,
    ::testing::Values(
        FailureCase{"missing", "", "NoFile", "p.brex"},
        FailureCase{"no template", "[TableName]A\n[STRUCTURETABLE]A\nFIELD=X,FFTINT32,10,0,F,x\n", "NoFr3", "fr3"},
        FailureCase{"not named", "[TableName]A\n[FR3]\n[end_fr3]\n[STRUCTURETABLE]A\nFIELD=X,FFTINT32,10,0,F,x\n"
                                 "[STRUCTURETABLE]b\nFIELD=X,FFTINT32,10,0,F,x\n",
                    "NoStructure", "\n   \"B\"\n"},
        FailureCase{"no identifier", "[TableName]1A\n[FR3]\n[end_fr3]\n[STRUCTURETABLE]1A\nFIELD=X,FFTINT32,10,0,F,x\n",
                    "error", "„1A“ není identifikátor"}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return "Case" + std::to_string(p.index); });

TEST_F(InspectTest, TablesWhoseNamesDifferOnlyInCase) {
  WritePackage("p.brex",
               "[TableName]Firma,firma\n[FR3]\n<?xml version=\"1.0\"?>\n<TfrxReport/>\n[end_fr3]\n"
               "[STRUCTURETABLE]Firma\nFIELD=NAZEV,FFTSHORTSTRING,20,0,F,x\n"
               "[STRUCTURETABLE]firma\nFIELD=MESTO,FFTSHORTSTRING,20,0,F,x\n"
               "[DATAAREA]\n[TABLE]<Firma>\n<NAZEV>Alfa\n[TABLE]<firma>\n<MESTO>Brno\n");
  const RunResult r = Run({"inspect", "p.brex"});
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonArray tables = Parse(r.out)["tables"].toArray();
  ASSERT_EQ(tables.size(), 2);
  EXPECT_EQ(tables[0].toObject()["slot"].toInt(), 1);
  EXPECT_EQ(tables[1].toObject()["slot"].toInt(), 2);
  EXPECT_EQ(S(tables[0].toObject()["rows"].toArray()[0].toObject()["NAZEV"]), "Alfa");
  EXPECT_EQ(S(tables[1].toObject()["rows"].toArray()[0].toObject()["MESTO"]), "Brno");
}
