// Copy and paste as template fragments: within a template, between two templates, bands
// with their objects, and clipboard text that is no fragment.
#include <gtest/gtest.h>

#include "designer/clipboard.h"
#include "designer/edits.h"
#include "designer_support.h"

namespace ventor::designer::test {
namespace {

Selection objects(const report::Template& t, std::initializer_list<const char*> names) {
  Selection s;
  for (const char* n : names) s.objects.push_back(objectRef(t, n));
  return s;
}

TEST(Clipboard, AFragmentIsATemplateOfTheCopiedObjects) {
  auto doc = invoice();
  const std::string text = copyFragment(doc->tmpl(), objects(doc->tmpl(), {"Odberatel", "Cislo"}));
  const report::Template frag = report::readTemplate(text);
  ASSERT_EQ(frag.pages.size(), 1u);
  ASSERT_EQ(frag.pages[0].objects.size(), 2u);
  EXPECT_EQ(frag.pages[0].objects[1].name, "Cislo");
  EXPECT_DOUBLE_EQ(frag.pages[0].objects[1].left, 400);  // as in the band of the first
  EXPECT_TRUE(copyFragment(doc->tmpl(), Selection{}).empty());
}

TEST(Clipboard, PastedObjectsGetFreeNamesAndFitTheBand) {
  auto doc = invoice();
  const std::string text = copyFragment(doc->tmpl(), objects(doc->tmpl(), {"Odberatel", "Linka"}));
  const int footer = bandIndex(doc->tmpl(), "Footer1");  // 22 px high: the pair is 31 px
  doc->execute(pasteFragment(doc->tmpl(), 0, footer, text));
  const auto& pasted = doc->tmpl().pages[0].bands[static_cast<size_t>(footer)].objects;
  ASSERT_EQ(pasted.size(), 3u);
  EXPECT_EQ(pasted[1].name, "Odberatel1");
  EXPECT_EQ(pasted[2].name, "Linka1");
  EXPECT_DOUBLE_EQ(pasted[1].top, 0);  // moved up as far as the band allows: no higher than its top
  EXPECT_EQ(doc->selection().objects.size(), 2u);
  EXPECT_EQ(doc->undoText(), "Vložit ze schránky");

  // Into a band tall enough the places stay.
  doc->execute(pasteFragment(doc->tmpl(), 0, bandIndex(doc->tmpl(), "MasterData1"), text));
  EXPECT_DOUBLE_EQ(doc->tmpl().pages[0].bands[static_cast<size_t>(bandIndex(doc->tmpl(), "MasterData1"))].objects.back().top, 30);
}

TEST(Clipboard, ObjectsGoFromOneTemplateToAnother) {
  auto from = invoice();
  report::Template empty;
  empty.pages.emplace_back();
  empty.pages[0].name = "Page1";
  Document to(empty);
  to.execute(addBand(to.tmpl(), 0, report::BandType::MasterData));
  to.execute(pasteFragment(to.tmpl(), 0, 0, copyFragment(from->tmpl(), objects(from->tmpl(), {"Cena", "Graf"}))));
  const auto& pasted = to.tmpl().pages[0].bands[0].objects;
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_EQ(pasted[0].name, "Cena");  // free in the other template
  EXPECT_EQ(pasted[0].memo()->displayFormat.formatStr, "%2.2n");
  EXPECT_EQ(pasted[1].kind, report::ObjectKind::Unknown);  // a locked kind travels as it is
  EXPECT_EQ(pasted[1].extra, findObject(from->tmpl(), objectRef(from->tmpl(), "Graf"))->extra);
}

TEST(Clipboard, ABandIsPastedWithItsObjectsWhereItsTypeGoes) {
  auto doc = invoice();
  Selection s;
  s.band = bandIndex(doc->tmpl(), "PageFooter1");
  const std::string text = copyFragment(doc->tmpl(), s);
  doc->execute(pasteFragment(doc->tmpl(), 0, -1, text));
  const report::Band& b = doc->tmpl().pages[0].bands.back();
  EXPECT_EQ(b.name, "PageFooter2");
  ASSERT_EQ(b.objects.size(), 1u);
  EXPECT_EQ(b.objects[0].name, "Strana1");
  EXPECT_EQ(doc->selection().band, static_cast<int>(doc->tmpl().pages[0].bands.size()) - 1);

}

TEST(Clipboard, APastedBandDropsChildReferencesOutsideTheFragment) {
  auto doc = invoice();
  Selection s;
  s.band = bandIndex(doc->tmpl(), "MasterData1");
  report::Template other = report::readTemplate(kInvoice);
  other.pages[0].bands.erase(other.pages[0].bands.begin() + bandIndex(other, "Child1"));
  Document to(other);
  to.execute(pasteFragment(to.tmpl(), 0, -1, copyFragment(doc->tmpl(), s)));
  const report::Band& b = to.tmpl().pages[0].bands.back();
  EXPECT_EQ(b.name, "MasterData2");
  EXPECT_TRUE(b.child.empty());
}

TEST(Clipboard, TextThatIsNoFragmentIsIgnored) {
  auto doc = invoice();
  for (const std::string& text : {std::string(), std::string("Dobrý den"), std::string("<html><body/></html>"),
                                 std::string("<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"X\"/></TfrxReport>"),
                                 std::string("<TfrxReport>"), std::string("\x1f\x8b\x08 garbage")})
    EXPECT_EQ(pasteFragment(doc->tmpl(), 0, 0, text), nullptr) << text;
  EXPECT_EQ(pasteFragment(doc->tmpl(), 7, 0, copyFragment(doc->tmpl(), objects(doc->tmpl(), {"Cislo"}))), nullptr);
}

}  // namespace
}  // namespace ventor::designer::test
