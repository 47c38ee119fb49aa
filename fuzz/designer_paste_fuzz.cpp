// Clipboard text of any bytes pasted into a template in the designer: text that is no
// template fragment changes nothing; a fragment pasted into a band or onto the page gives a
// template that writes and reads again, and undo takes the paste back exactly.
#include <cstddef>
#include <cstdint>
#include <string>

#include "designer/clipboard.h"
#include "designer/document.h"
#include "fuzz_support.h"
#include "report/fr3/fr3.h"

using namespace ventor;

namespace {

const char* kTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7.71">
  <TfrxReportPage Name="Page1">
    <TfrxPageHeader Name="PageHeader1" Height="30" Top="18.9" Width="718"><TfrxMemoView Name="Memo1" Width="100" Height="20" Text="A"/></TfrxPageHeader>
    <TfrxMasterData Name="MasterData1" Height="40" Top="80" Width="718" Child="Child1"><TfrxMemoView Name="Memo2" Width="100" Height="20" Text="[D.&#34;F&#34;]"/></TfrxMasterData>
    <TfrxChild Name="Child1" Height="20" Top="140" Width="718"/>
    <TfrxFooter Name="Footer1" Height="20" Top="180" Width="718"/>
  </TfrxReportPage>
</TfrxReport>
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const report::Template base = report::readTemplate(kTemplate);
  const std::string_view text = fuzz::AsText(data, size);
  for (int band : {-1, 1, 3}) {
    designer::Document doc(base);
    auto paste = designer::pasteFragment(doc.tmpl(), 0, band, text);
    if (!paste) continue;
    doc.execute(std::move(paste));
    const std::string written = report::writeTemplate(doc.tmpl());
    try {
      (void)report::readTemplate(written);
    } catch (const report::TemplateError& e) {
      std::fprintf(stderr, "the pasted template does not read: %s\n", e.what());
      std::abort();
    }
    doc.undo();
    FUZZ_CHECK(doc.tmpl() == base);
  }
  return 0;
}
