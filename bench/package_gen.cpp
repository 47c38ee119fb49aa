#include "package_gen.h"

#include <cstdio>
#include <random>
#include <vector>

#include "util/cp1250.h"
#include "util/datetime.h"
#include "util/text_file.h"

namespace ventor::bench {

namespace {

const char* const kMinimalTemplate =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<TfrxReport Version=\"4.7.71\">\n"
    "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">\n"
    "    <TfrxMasterData Name=\"MasterData1\" Height=\"18.9\" Top=\"18.9\" Width=\"718.1\" DataSetName=\"HLAVICKA\">\n"
    "      <TfrxMemoView Name=\"Memo1\" Width=\"200\" Height=\"18.9\" Text=\"[HLAVICKA.&#34;Cislo&#34;]\"/>\n"
    "    </TfrxMasterData>\n"
    "    <TfrxDetailData Name=\"DetailData1\" Height=\"18.9\" Top=\"60\" Width=\"718.1\" DataSetName=\"POLOZKY\">\n"
    "      <TfrxMemoView Name=\"Memo2\" Width=\"400\" Height=\"18.9\" Text=\"[POLOZKY.&#34;Text&#34;]\"/>\n"
    "    </TfrxDetailData>\n"
    "  </TfrxReportPage>\n"
    "</TfrxReport>";

const char* const kCustomers[] = {"Stavební firma Novák s.r.o.", "Ing. Jiří Dvořák", "Pekařství U Kočků",
                                  "Zámečnictví Černý a syn", "Obec Třešť", "Škola Úvaly, příspěvková organizace",
                                  "Autoservis Řepa", "Květinářství Růžička"};
const char* const kStreets[] = {"Náměstí Míru 12", "Husova 1587/3", "Žižkova 44", "Pražská třída 2201",
                                "U Hřiště 7", "Šumavská 19"};
const char* const kCities[] = {"Praha 2", "České Budějovice", "Jihlava", "Třešť", "Úvaly", "Říčany"};
const char* const kItems[] = {"Konzultace‡(2 hodiny)", "Cestovné", "Montáž zařízení", "Oprava čerpadla",
                              "Servisní prohlídka kotle", "Dodávka materiálu – šrouby M8", "Doprava",
                              "Práce technika", "Revize elektroinstalace", "Žárovka LED 9 W",
                              "Kabel CYKY 3×1,5", "Úklid pracoviště"};
const char* const kUnits[] = {"ks", "hod", "km", "m", "bal"};

std::string Money(int64_t hundredths) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%lld,%02lld", hundredths < 0 ? "-" : "", static_cast<long long>(std::llabs(hundredths) / 100),
                static_cast<long long>(std::llabs(hundredths) % 100));
  return buf;
}

std::string Day(int32_t days) {
  const util::CivilDate d = util::DecodeDate(days);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d.day, d.month, d.year);
  return buf;
}

}  // namespace

std::string GeneratePackage(const PackageSpec& spec) {
  std::mt19937 rng(spec.seed);
  auto pick = [&](const auto& list) { return list[rng() % (sizeof(list) / sizeof(list[0]))]; };
  std::string out;
  out.reserve(static_cast<size_t>(spec.invoices) * (400 + static_cast<size_t>(spec.itemsPerInvoice) * 140) + 4096);
  auto line = [&](const std::string& utf8) {
    out += util::Utf8ToCp1250(utf8);
    out += "\r\n";
  };
  line("[EXTPROGRAM]DAVoda");
  line("[TableName]HLAVICKA,POLOZKY");
  line("[Master]HLAVICKA‡POLOZKY‡IDH‡ID");
  line("[FR3]");
  for (const std::string& l : util::SplitLines(spec.templateText.empty() ? kMinimalTemplate : spec.templateText))
    line(l);
  line("[end_fr3]");
  for (const char* l : {"[STRUCTURETABLE]HLAVICKA", "FIELD=ID,FFTINT32,10,0,T,Identifikace",
                        "FIELD=Cislo,FFTSHORTSTRING,20,0,F,Číslo dokladu", "FIELD=Datum,FFTSTDATE,0,0,F,Datum vystavení",
                        "FIELD=Splatnost,FFTSTDATE,0,0,F,Datum splatnosti",
                        "FIELD=Odberatel,FFTSHORTSTRING,60,0,F,Odběratel", "FIELD=Ulice,FFTSHORTSTRING,40,0,F,Ulice",
                        "FIELD=Mesto,FFTSHORTSTRING,40,0,F,Město", "FIELD=ICO,FFTSHORTSTRING,10,0,F,IČO",
                        "FIELD=Celkem,FFTCURRENCY,12,2,F,Celkem k úhradě", "FIELD=Uhrazeno,FFTBOOLEAN,0,0,F,Uhrazeno",
                        "INDEX=byID,T,T,F,podle ID,ID", "[STRUCTURETABLE]POLOZKY",
                        "FIELD=IDH,FFTINT32,10,0,T,Odkaz na hlavičku", "FIELD=Poradi,FFTINT16,5,0,F,Pořadí",
                        "FIELD=Text,FFTSHORTSTRING,60,0,F,Text položky", "FIELD=Mnozstvi,FFTDOUBLE,12,3,F,Množství",
                        "FIELD=Jednotka,FFTSHORTSTRING,5,0,F,Jednotka", "FIELD=Cena,FFTCURRENCY,12,2,F,Cena za jednotku",
                        "FIELD=Sazba,FFTINT8,3,0,F,Sazba DPH", "FIELD=Celkem,FFTCURRENCY,12,2,F,Celkem",
                        "INDEX=byIDH,F,T,F,podle hlavičky,IDH;Poradi", "[DATAAREA]"})
    line(l);

  const int32_t firstDay = util::EncodeDate(2024, 1, 2);
  std::vector<std::string> items;
  for (int id = 1; id <= spec.invoices; ++id) {
    const int32_t day = firstDay + static_cast<int32_t>(rng() % 360);
    int64_t total = 0;
    items.clear();
    for (int k = 1; k <= spec.itemsPerInvoice; ++k) {
      const int64_t price = 1000 + static_cast<int64_t>(rng() % 2000000);  // hundredths
      const int quantityThousandths = 500 + static_cast<int>(rng() % 20000);
      const int64_t amount = price * quantityThousandths / 1000;
      total += amount;
      char qty[32];
      std::snprintf(qty, sizeof qty, "%d,%03d", quantityThousandths / 1000, quantityThousandths % 1000);
      items.push_back("[TABLE]<POLOZKY>\r\n<IDH>" + std::to_string(id) + "\r\n<Poradi>" + std::to_string(k) +
                      "\r\n<Text>" + pick(kItems) + "\r\n<Mnozstvi>" + qty + "\r\n<Jednotka>" + pick(kUnits) +
                      "\r\n<Cena>" + Money(price) + "\r\n<Sazba>" + (rng() % 4 ? "21" : "12") + "\r\n<Celkem>" +
                      Money(amount));
    }
    line("[TABLE]<HLAVICKA>");
    line("<ID>" + std::to_string(id));
    line("<Cislo>" + std::to_string(2024000000 + id));
    line("<Datum>" + Day(day));
    line("<Splatnost>" + Day(day + 14));
    line(std::string("<Odberatel>") + pick(kCustomers));
    line(std::string("<Ulice>") + pick(kStreets));
    line(std::string("<Mesto>") + pick(kCities));
    line("<ICO>" + std::to_string(10000000 + rng() % 89999999));
    line("<Celkem>" + Money(total));
    line(std::string("<Uhrazeno>") + (rng() % 2 ? "True" : "False"));
    for (const std::string& item : items) line(item);
  }
  return out;
}

}  // namespace ventor::bench
