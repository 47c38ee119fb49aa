// The invoice data of the peer benchmark (peers/gen_data.py), generated in memory: headers
// (ID, number, date, customer) and K items per header (text, quantity, price). The same
// shape as the peers' data: Czech texts of up to 40 characters, about 10 % of them on two
// lines, quantities with up to two decimals, prices with exactly two. Deterministic: a fixed
// seed gives the same rows on every run.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "util/datetime.h"
#include "util/value.h"

namespace ventor::bench {

struct InvoiceData {
  std::vector<std::vector<util::Value>> headers;  // ID, Cislo, Datum, Odberatel
  std::vector<std::vector<util::Value>> items;    // IDH, Text, Mnozstvi, Cena
};

inline std::string clip40(std::string s) {
  // At most 40 characters (not bytes), trailing spaces dropped.
  size_t chars = 0, i = 0;
  while (i < s.size() && chars < 40) {
    const auto c = static_cast<unsigned char>(s[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++chars;
  }
  s.resize(std::min(i, s.size()));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

inline InvoiceData GenerateInvoices(int headers, int itemsPerHeader) {
  static const char* kFirms[] = {"Pekařství", "Truhlářství", "Železářství", "Zámečnictví", "Účetní kancelář",
                                 "Stavební firma", "Čistírna", "Květinářství", "Řeznictví", "Autoservis",
                                 "Kadeřnictví", "Tiskárna", "Sklenářství", "Elektro", "Obchod"};
  static const char* kNames[] = {"Dvořák", "Novák", "Černý", "Procházková", "Kučera", "Veselý", "Horák", "Němec",
                                 "Pokorný", "Růžička", "Šťastný", "Žák", "Kříž", "Jelínek", "Bureš", "Hájek",
                                 "Čapek", "Říha", "Šimůnek", "Fiala", "Krejčí", "Svobodová", "Doležal"};
  static const char* kForms[] = {"s.r.o.", "a.s.", "v.o.s.", "spol. s r.o.", ""};
  static const char* kTowns[] = {"Čáslav", "Třebíč", "Žďár nad Sázavou", "Ústí nad Labem", "Plzeň", "Říčany",
                                 "Kroměříž", "Přerov", "Děčín", "České Budějovice", "Jičín", "Břeclav", "Náchod",
                                 "Hradec Králové", "Olomouc", "Liberec", "Šumperk", "Žatec"};
  static const char* kItems[] = {
      "Šroub M6x20 pozinkovaný", "Řezivo smrkové 50x100 mm", "Hřebík stavební 80 mm", "Dlažba keramická béžová",
      "Lepidlo na obklady", "Barva fasádní bílá", "Okapový žlab 125 mm", "Izolace minerální 100 mm",
      "Sádrokarton 12,5 mm", "Kabel CYKY 3x2,5", "Jistič 16 A", "Zásuvka dvojitá bílá", "Měděná trubka 15 mm",
      "Ventil kulový 1/2\"", "Silikon sanitární čirý", "Dřevotříska 18 mm", "Cement 25 kg", "Písek kopaný",
      "Štěrk 8-16 mm", "Ocelový úhelník 40x40", "Pant nábytkový", "Těsnění okenní", "Žárovka LED 9 W",
      "Šňůra prodlužovací 5 m", "Práce technika", "Doprava materiálu", "Montáž topení", "Revize elektroinstalace",
      "Úklid staveniště", "Čerpadlo oběhové"};
  static const char* kNotes[] = {"práce 2 h", "dle objednávky č. 118", "včetně dopravy", "záruka 24 měsíců",
                                 "dodáno 14. 3.", "skladem Říčany", "sleva 5 %", "balení po 10 ks"};
  auto pick = [](std::mt19937_64& r, const auto& list) {
    return std::string(list[r() % (sizeof(list) / sizeof(list[0]))]);
  };
  std::mt19937_64 rnd(20240612);
  std::uniform_real_distribution<double> unit(0, 1);
  InvoiceData d;
  d.headers.reserve(static_cast<size_t>(headers));
  d.items.reserve(static_cast<size_t>(headers) * static_cast<size_t>(itemsPerHeader));
  const int32_t day0 = util::EncodeDate(2024, 1, 1);
  for (int i = 1; i <= headers; ++i) {
    char number[32];
    std::snprintf(number, sizeof number, "%d/%04d", 2024 + (i - 1) / 10000, (i - 1) % 10000 + 1);
    const std::string form = pick(rnd, kForms);
    std::string customer = pick(rnd, kFirms) + " " + pick(rnd, kNames) + (form.empty() ? "" : " " + form) + ", " +
                           pick(rnd, kTowns);
    d.headers.push_back({util::Value(int64_t{i}), util::Value(std::string(number)),
                         util::Value(util::Date{day0 + static_cast<int32_t>((i * 365LL) / headers)}),
                         util::Value(clip40(customer))});
    for (int k = 0; k < itemsPerHeader; ++k) {
      std::string text = pick(rnd, kItems);
      const double r = unit(rnd);
      if (r < 0.10) text = clip40(text.substr(0, 24)) + "\n" + pick(rnd, kNotes);
      else if (r < 0.30) text = clip40(text + ", " + pick(rnd, kNotes));
      double quantity;
      if (unit(rnd) < 0.7) quantity = static_cast<double>(1 + rnd() % 50);
      else quantity = static_cast<double>(1 + rnd() % 9999) / 100.0;
      const int64_t cents = std::llround(std::exp(unit(rnd) * std::log(250000.0)) * 100);
      d.items.push_back({util::Value(int64_t{i}), util::Value(std::move(text)), util::Value(quantity),
                         util::Value(util::Currency{cents * 100})});
    }
  }
  return d;
}

// The report of csv_to_brex.py: page header with title and rule, per invoice a header line,
// the items with a column header repeated on new pages, the invoice total, "Strana N z M".
inline const char* kInvoiceTemplate = R"xml(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7.71" DotMatrixReport="False" IniFile="\Software\Fast Reports" PreviewOptions.Buttons="4095" PreviewOptions.Zoom="1" PrintOptions.Printer="Default" PrintOptions.PrintOnSheet="0" ReportOptions.CreateDate="45366" ReportOptions.LastChange="45366" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <Datasets>
    <item DataSetName="HLAVICKA"/>
    <item DataSetName="POLOZKY"/>
  </Datasets>
  <Variables/>
  <Style/>
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10" ColumnWidth="0" ColumnPositions.Text="" HGuides.Text="" VGuides.Text="">
    <TfrxPageHeader Name="PageHeader1" Height="37.8" Left="0" Top="18.9" Width="718.1107" >
      <TfrxMemoView Name="Titulek" Left="0" Top="0" Width="500" Height="22" Font.Charset="1" Font.Color="0" Font.Height="-19" Font.Name="Arial" Font.Style="1" ParentFont="False" Text="P&#345;ehled vydan&#253;ch faktur"/>
      <TfrxLineView Name="Linka1" Left="0" Top="34" Width="718.1107" Height="0" Frame.Typ="4" Frame.Width="0.5"/>
    </TfrxPageHeader>
    <TfrxMasterData Name="MasterData1" Height="20" Left="0" Top="80" Width="718.1107" DataSetName="HLAVICKA" RowCount="0">
      <TfrxMemoView Name="Faktura" Left="0" Top="2" Width="170" Height="17" Font.Charset="1" Font.Color="0" Font.Height="-13" Font.Name="Arial" Font.Style="1" ParentFont="False" Text="Faktura [HLAVICKA.&#34;Cislo&#34;]"/>
      <TfrxMemoView Name="Datum" Left="170" Top="2" Width="151" Height="17" Font.Charset="1" Font.Color="0" Font.Height="-12" Font.Name="Arial" Font.Style="0" ParentFont="False" Text="Datum: [HLAVICKA.&#34;Datum&#34;]"/>
      <TfrxMemoView Name="Odberatel" Left="321" Top="2" Width="397" Height="17" Font.Charset="1" Font.Color="0" Font.Height="-12" Font.Name="Arial" Font.Style="0" ParentFont="False" Text="Odb&#283;ratel: [HLAVICKA.&#34;Odberatel&#34;]"/>
    </TfrxMasterData>
    <TfrxHeader Name="Header2" Height="17" Left="0" Top="110" Width="718.1107" ReprintOnNewPage="True">
      <TfrxMemoView Name="HText" Left="0" Top="0" Width="453.5" Height="17" Font.Charset="1" Font.Color="0" Font.Height="-12" Font.Name="Arial" Font.Style="1" ParentFont="False" Text="Text" Fill.BackColor="14737632"/>
      <TfrxMemoView Name="HMn" Left="453.5" Top="0" Width="113.4" Height="17" Font.Charset="1" Font.Color="0" Font.Height="-12" Font.Name="Arial" Font.Style="1" ParentFont="False" HAlign="haRight" Text="Mno&#382;stv&#237;" Fill.BackColor="14737632"/>
      <TfrxMemoView Name="HCena" Left="566.9" Top="0" Width="151.2" Height="17" Font.Charset="1" Font.Color="0" Font.Height="-12" Font.Name="Arial" Font.Style="1" ParentFont="False" HAlign="haRight" Text="Cena" Fill.BackColor="14737632"/>
    </TfrxHeader>
    <TfrxDetailData Name="DetailData1" Height="17" Left="0" Top="140" Width="718.1107" DataSetName="POLOZKY" RowCount="0" Stretched="True">
      <TfrxMemoView Name="Text" Left="0" Top="0" Width="453.5" Height="17" Font.Charset="1" Font.Color="0" Font.Height="-12" Font.Name="Arial" Font.Style="0" ParentFont="False" StretchMode="smActualHeight" Text="[POLOZKY.&#34;Text&#34;]"/>
      <TfrxMemoView Name="Mn" Left="453.5" Top="0" Width="113.4" Height="17" Font.Charset="1" Font.Color="0" Font.Height="-12" Font.Name="Arial" Font.Style="0" ParentFont="False" HAlign="haRight" DisplayFormat.DecimalSeparator="," DisplayFormat.FormatStr="%2.2n" DisplayFormat.Kind="fkNumeric" Text="[POLOZKY.&#34;Mnozstvi&#34;]"/>
      <TfrxMemoView Name="Cena" Left="566.9" Top="0" Width="151.2" Height="17" Font.Charset="1" Font.Color="0" Font.Height="-12" Font.Name="Arial" Font.Style="0" ParentFont="False" HAlign="haRight" DisplayFormat.DecimalSeparator="," DisplayFormat.FormatStr="%2.2n" DisplayFormat.Kind="fkNumeric" Text="[POLOZKY.&#34;Cena&#34;]"/>
    </TfrxDetailData>
    <TfrxFooter Name="Footer2" Height="19" Left="0" Top="170" Width="718.1107" >
      <TfrxMemoView Name="Celkem" Left="0" Top="1" Width="453.5" Height="17" Font.Charset="1" Font.Color="0" Font.Height="-12" Font.Name="Arial" Font.Style="1" ParentFont="False" Text="Celkem za fakturu [HLAVICKA.&#34;Cislo&#34;]"/>
      <TfrxMemoView Name="Suma" Left="566.9" Top="1" Width="151.2" Height="17" Font.Charset="1" Font.Color="0" Font.Height="-12" Font.Name="Arial" Font.Style="1" ParentFont="False" HAlign="haRight" DisplayFormat.DecimalSeparator="," DisplayFormat.FormatStr="%2.2n" DisplayFormat.Kind="fkNumeric" Text="[SUM(&#60;POLOZKY.&#34;Cena&#34;&#62;,DetailData1)]"/>
    </TfrxFooter>
    <TfrxPageFooter Name="PageFooter1" Height="22" Left="0" Top="260" Width="718.1107" >
      <TfrxMemoView Name="Strana" Left="0" Top="4" Width="718.1107" Height="17" Font.Charset="1" Font.Color="0" Font.Height="-11" Font.Name="Arial" Font.Style="0" ParentFont="False" HAlign="haCenter" Text="Strana [Page#] z [TotalPages#]"/>
    </TfrxPageFooter>
  </TfrxReportPage>
</TfrxReport>
)xml";

}  // namespace ventor::bench
