#include "designer/data_catalog.h"

#include "util/U_String.h"

namespace ventor::designer {

DataCatalog DataCatalog::build(const report::Template& t, report::DataSetProvider* data,
                               const std::vector<std::string>& more) {
  DataCatalog c;
  c.hasData = data != nullptr;
  auto add = [&](const std::string& name) {
    if (name.empty() || c.find(name)) return;
    DataSetInfo info;
    info.name = name;
    if (report::DataSet* ds = data ? data->find(name) : nullptr) {
      info.available = true;
      info.name = ds->userName().empty() ? name : ds->userName();
      for (const report::FieldDef& f : ds->fields()) info.fields.push_back({f.name, f.kind});
    }
    c.datasets.push_back(std::move(info));
  };
  for (const report::DataSetRef& d : t.datasets) add(d.dataSetName.empty() ? d.dataSet : d.dataSetName);
  for (const report::ReportPage& p : t.pages) {
    add(t.dataSetAlias(p.dataSet, p.dataSetName));
    for (const report::Band& b : p.bands) add(t.dataSetAlias(b.dataSet, b.dataSetName));
  }
  for (const std::string& name : more) add(name);
  return c;
}

const DataSetInfo* DataCatalog::find(std::string_view name) const {
  for (const DataSetInfo& d : datasets)
    if (util::SameTextAscii(d.name, name)) return &d;
  return nullptr;
}

const std::vector<Entry>& systemVariables() {
  static const std::vector<Entry> kEntries = {
      {"Date", "Date", "datum spuštění sestavy"},
      {"Time", "Time", "čas spuštění sestavy"},
      {"Page", "Page", "číslo stránky"},
      {"Page#", "Page#", "číslo stránky, doplněné po stránkování"},
      {"TotalPages", "TotalPages", "počet stránek (jen při dvou průchodech)"},
      {"TotalPages#", "TotalPages#", "počet stránek, doplněný po stránkování"},
      {"Line", "Line", "pořadí záznamu v datovém pásu"},
      {"Line#", "Line#", "pořadí záznamu napříč skupinami"},
      {"CopyName#", "CopyName#", "název tištěné kopie"},
      {"Value", "Value", "hodnota objektu (v podmínkách zvýraznění)"},
  };
  return kEntries;
}

const std::vector<Entry>& functions() {
  static const std::vector<Entry> kEntries = {
      {"SUM", "SUM(<hodnota>, MasterData1)", "součet hodnoty přes záznamy datového pásu"},
      {"AVG", "AVG(<hodnota>, MasterData1)", "průměr hodnoty přes záznamy datového pásu"},
      {"MIN", "MIN(<hodnota>, MasterData1)", "nejmenší hodnota přes záznamy datového pásu"},
      {"MAX", "MAX(<hodnota>, MasterData1)", "největší hodnota přes záznamy datového pásu"},
      {"COUNT", "COUNT(MasterData1)", "počet záznamů datového pásu"},
      {"IIF", "IIF(<podmínka>, <ano>, <ne>)", "hodnota podle podmínky"},
      {"FormatFloat", "FormatFloat('#,##0.00', <číslo>)", "číslo podle vzoru"},
      {"FormatDateTime", "FormatDateTime('dd.mm.yyyy', <datum>)", "datum a čas podle vzoru"},
      {"Format", "Format('%2.2f', [<číslo>])", "hodnoty podle vzoru s %"},
      {"FormatCurr", "FormatCurr('#,##0.00', <částka>)", "částka podle vzoru"},
      {"Copy", "Copy(<text>, 1, 10)", "část textu od pozice, dané délky"},
      {"Length", "Length(<text>)", "délka textu"},
      {"Pos", "Pos('hledaný', <text>)", "pozice části v textu (0 = není)"},
      {"Trim", "Trim(<text>)", "text bez mezer na začátku a konci"},
      {"TrimLeft", "TrimLeft(<text>)", "text bez mezer na začátku"},
      {"TrimRight", "TrimRight(<text>)", "text bez mezer na konci"},
      {"UpperCase", "UpperCase(<text>)", "text velkými písmeny"},
      {"LowerCase", "LowerCase(<text>)", "text malými písmeny"},
      {"AnsiUpperCase", "AnsiUpperCase(<text>)", "text velkými písmeny (i s diakritikou)"},
      {"AnsiLowerCase", "AnsiLowerCase(<text>)", "text malými písmeny (i s diakritikou)"},
      {"NameCase", "NameCase(<text>)", "každé slovo s velkým počátečním písmenem"},
      {"CompareText", "CompareText(<text1>, <text2>)", "porovnání textů bez ohledu na velikost písmen"},
      {"QuotedStr", "QuotedStr(<text>)", "text v apostrofech"},
      {"IntToStr", "IntToStr(<číslo>)", "celé číslo jako text"},
      {"IntToHex", "IntToHex(<číslo>, 4)", "celé číslo šestnáctkově"},
      {"FloatToStr", "FloatToStr(<číslo>)", "číslo jako text"},
      {"CurrToStr", "CurrToStr(<částka>)", "částka jako text"},
      {"BoolToStr", "BoolToStr(<podmínka>)", "logická hodnota jako text"},
      {"StrToFloat", "StrToFloat(<text>)", "text jako číslo"},
      {"StrToInt", "StrToInt(<text>)", "text jako celé číslo"},
      {"StrToDate", "StrToDate(<text>)", "text jako datum"},
      {"StrToTime", "StrToTime(<text>)", "text jako čas"},
      {"StrToDateTime", "StrToDateTime(<text>)", "text jako datum a čas"},
      {"DateToStr", "DateToStr(<datum>)", "datum jako text"},
      {"TimeToStr", "TimeToStr(<čas>)", "čas jako text"},
      {"DateTimeToStr", "DateTimeToStr(<datum>)", "datum a čas jako text"},
      {"VarToStr", "VarToStr(<hodnota>)", "hodnota jako text (prázdná jako prázdný text)"},
      {"Round", "Round(<číslo>)", "zaokrouhlení na celé číslo"},
      {"Trunc", "Trunc(<číslo>)", "celá část čísla"},
      {"Int", "Int(<číslo>)", "celá část čísla (jako číslo)"},
      {"Frac", "Frac(<číslo>)", "desetinná část čísla"},
      {"Abs", "Abs(<číslo>)", "absolutní hodnota"},
      {"Min", "Min(<a>, <b>)", "menší ze dvou hodnot"},
      {"Max", "Max(<a>, <b>)", "větší ze dvou hodnot"},
      {"Sqrt", "Sqrt(<číslo>)", "druhá odmocnina"},
      {"DayOf", "DayOf(<datum>)", "den v měsíci"},
      {"MonthOf", "MonthOf(<datum>)", "měsíc"},
      {"YearOf", "YearOf(<datum>)", "rok"},
      {"DayOfWeek", "DayOfWeek(<datum>)", "den v týdnu (1 = neděle)"},
      {"EncodeDate", "EncodeDate(2024, 1, 31)", "datum z roku, měsíce a dne"},
      {"IncMonth", "IncMonth(<datum>, 1)", "datum posunuté o měsíce"},
      {"DaysInMonth", "DaysInMonth(2024, 2)", "počet dní v měsíci"},
      {"Chr", "Chr(65)", "znak daného kódu"},
      {"Ord", "Ord('A')", "kód znaku"},
      {"ValidInt", "ValidInt(<text>)", "zda je text celé číslo"},
      {"ValidFloat", "ValidFloat(<text>)", "zda je text číslo"},
      {"ValidDate", "ValidDate(<text>)", "zda je text datum"},
  };
  return kEntries;
}

std::string fieldKindName(report::FieldKind kind) {
  switch (kind) {
    case report::FieldKind::String: return "text";
    case report::FieldKind::Integer: return "celé číslo";
    case report::FieldKind::Float: return "číslo";
    case report::FieldKind::Currency: return "částka";
    case report::FieldKind::Boolean: return "ano/ne";
    case report::FieldKind::Date: return "datum";
    case report::FieldKind::Time: return "čas";
    case report::FieldKind::DateTime: return "datum a čas";
    case report::FieldKind::Memo: return "dlouhý text";
    case report::FieldKind::Blob: return "binární data";
  }
  return "text";
}

}  // namespace ventor::designer
