// Helpers of the designer tests: a small invoice template with every kind of band the tests
// edit, and the real templates the round trip reads.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "designer/document.h"
#include "report/fr3/fr3.h"

namespace ventor::designer::test {

// An invoice: page header, a master with its data header and footer, a detail, a child of
// the master, a page footer, an object placed on the page and one of a kind the engine does
// not know; vertical guides.
inline const char* kInvoice = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="4.7.71" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <Datasets>
    <item DataSet="frxDBDataset1" DataSetName="HLAVICKA"/>
    <item DataSet="frxDBDataset2" DataSetName="POLOZKY"/>
  </Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10" VGuides.Text="100,5&#13;&#10;200" HGuides.Text="">
    <TfrxPageHeader Name="PageHeader1" Height="30" Left="0" Top="18.89765" Width="718.1107">
      <TfrxMemoView Name="Title" Left="0" Top="0" Width="400" Height="20" Font.Height="-15" Font.Name="Arial" Font.Style="1" ParentFont="False" Text="Faktura č. [HLAVICKA.&#34;Cislo&#34;]"/>
    </TfrxPageHeader>
    <TfrxHeader Name="Header1" Height="20" Left="0" Top="80" Width="718.1107">
      <TfrxMemoView Name="HText" Left="0" Top="0" Width="300" Height="20" Text="Položka"/>
    </TfrxHeader>
    <TfrxMasterData Name="MasterData1" Height="40" Left="0" Top="120" Width="718.1107" DataSet="frxDBDataset1" DataSetName="HLAVICKA" Child="Child1">
      <TfrxMemoView Name="Odberatel" Left="0" Top="0" Width="300" Height="20" Text="[HLAVICKA.&#34;Odberatel&#34;]"/>
      <TfrxMemoView Name="Cislo" Left="400" Top="0" Width="100" Height="20" HAlign="haRight" Text="[HLAVICKA.&#34;Cislo&#34;]"/>
      <TfrxLineView Name="Linka" Left="0" Top="30" Width="718" Height="0" Frame.Typ="4"/>
      <TfrxChartView Name="Graf" Left="500" Top="0" Width="100" Height="40" SeriesData="1,2,3"/>
    </TfrxMasterData>
    <TfrxChild Name="Child1" Height="20" Left="0" Top="180" Width="718.1107">
      <TfrxMemoView Name="Pozn" Left="0" Top="0" Width="300" Height="20" Text="Poznámka"/>
    </TfrxChild>
    <TfrxDetailData Name="DetailData1" Height="18" Left="0" Top="220" Width="718.1107" DataSet="frxDBDataset2" DataSetName="POLOZKY">
      <TfrxMemoView Name="Text" Left="0" Top="0" Width="300" Height="18" Text="[POLOZKY.&#34;Text&#34;]"/>
      <TfrxMemoView Name="Cena" Left="400" Top="0" Width="100" Height="18" HAlign="haRight" DisplayFormat.FormatStr="%2.2n" DisplayFormat.Kind="fkNumeric" Text="[POLOZKY.&#34;Cena&#34;]"/>
    </TfrxDetailData>
    <TfrxFooter Name="Footer1" Height="22" Left="0" Top="260" Width="718.1107">
      <TfrxMemoView Name="Suma" Left="400" Top="0" Width="100" Height="20" Text="[SUM(&#60;POLOZKY.&#34;Cena&#34;&#62;, DetailData1)]"/>
    </TfrxFooter>
    <TfrxPageFooter Name="PageFooter1" Height="22" Left="0" Top="320" Width="718.1107">
      <TfrxMemoView Name="Strana" Left="600" Top="0" Width="118" Height="20" Text="Strana [Page#]"/>
    </TfrxPageFooter>
    <TfrxMemoView Name="Razitko" Left="500" Top="900" Width="150" Height="40" Frame.Typ="15" Text="Razítko"/>
  </TfrxReportPage>
</TfrxReport>
)";

inline std::unique_ptr<Document> invoice() {
  return std::make_unique<Document>(report::readTemplate(kInvoice));
}

// The band of the page with that name; -1 when none.
inline int bandIndex(const report::Template& t, const std::string& name, int page = 0) {
  const auto& bands = t.pages[static_cast<size_t>(page)].bands;
  for (size_t i = 0; i < bands.size(); ++i)
    if (bands[i].name == name) return static_cast<int>(i);
  return -1;
}

// The place of the object with that name; the page's first when there is none.
inline ObjectRef objectRef(const report::Template& t, const std::string& name, int page = 0) {
  const report::ReportPage& p = t.pages[static_cast<size_t>(page)];
  for (size_t b = 0; b < p.bands.size(); ++b)
    for (size_t i = 0; i < p.bands[b].objects.size(); ++i)
      if (p.bands[b].objects[i].name == name) return {page, static_cast<int>(b), static_cast<int>(i)};
  for (size_t i = 0; i < p.objects.size(); ++i)
    if (p.objects[i].name == name) return {page, -1, static_cast<int>(i)};
  ADD_FAILURE() << "no object " << name;
  return {};
}

inline std::vector<std::string> fixtureTemplates() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(std::string(VENTOR_SHARED_DIR) + "/fixtures/fr3"))
    if (e.path().extension() == ".fr3") out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

inline std::vector<std::string> demoPackages() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(std::string(VENTOR_SOURCE_DIR) + "/home/brex"))
    if (e.path().extension() == ".brex") out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace ventor::designer::test
