#include <gtest/gtest.h>

#include "report/model/template_bands.h"

namespace ventor::report {
namespace {

// A page from (type, name, top) triples, in the given file order.
struct B {
  BandType type;
  std::string name;
  double top;
  std::string child = "";
};

ReportPage Page(const std::vector<B>& bands) {
  ReportPage p;
  for (const B& b : bands) {
    Band band;
    band.type = b.type;
    band.name = b.name;
    band.top = b.top;
    band.child = b.child;
    p.bands.push_back(band);
  }
  return p;
}

std::string Name(const ReportPage& p, int index) { return index < 0 ? "-" : p.bands[static_cast<size_t>(index)].name; }

// The structure as text: "Name(level,master:header/footer,[gh/gf ...])" per data band.
std::string Describe(const ReportPage& p, const BandStructure& s) {
  std::string out;
  for (const DataBandNode& n : s.dataBands) {
    if (!out.empty()) out += " ";
    out += Name(p, n.band) + "(" + std::to_string(n.level) + "," +
           (n.master < 0 ? "-" : Name(p, s.dataBands[static_cast<size_t>(n.master)].band)) + ":" + Name(p, n.header) +
           "/" + Name(p, n.footer);
    for (const GroupBands& g : n.groups) out += "," + Name(p, g.header) + "/" + Name(p, g.footer);
    out += ")";
  }
  return out;
}

struct StructureCase {
  const char* what;
  std::vector<B> bands;
  std::string expected;
  std::vector<std::string> unbound;
};

void PrintTo(const StructureCase& c, std::ostream* os) { *os << c.what; }

class StructureTest : public ::testing::TestWithParam<StructureCase> {};

TEST_P(StructureTest, Derives) {
  const StructureCase& c = GetParam();
  ReportPage p = Page(c.bands);
  std::vector<Diagnostic> diags;
  BandStructure s = deriveBandStructure(p, &diags);
  EXPECT_EQ(Describe(p, s), c.expected) << c.what;
  std::vector<std::string> unbound;
  for (int i : s.unbound) unbound.push_back(Name(p, i));
  EXPECT_EQ(unbound, c.unbound) << c.what;
  EXPECT_EQ(diags.size() >= unbound.size(), true);
}

using T = BandType;

INSTANTIATE_TEST_SUITE_P(
    Rules, StructureTest,
    ::testing::Values(
        StructureCase{"file order is not print order: bands are sorted by top",
                      {{T::Footer, "F", 300}, {T::MasterData, "M", 100}, {T::Header, "H", 50}},
                      "M(1,-:H/F)",
                      {}},
        StructureCase{"three levels with a footer closing the detail before the subdetail's header",
                      {{T::MasterData, "M", 10},
                       {T::DetailData, "D", 20},
                       {T::Footer, "FD", 30},
                       {T::Header, "HS", 40},
                       {T::SubdetailData, "S", 50},
                       {T::Footer, "FS", 60}},
                      "M(1,-:-/-) D(2,M:-/FD) S(3,D:HS/FS)",
                      {}},
        StructureCase{"a second footer closes the next level up",
                      {{T::MasterData, "M", 10}, {T::DetailData, "D", 20}, {T::Footer, "FD", 30}, {T::Footer, "FM", 40}},
                      "M(1,-:-/FM) D(2,M:-/FD)",
                      {}},
        StructureCase{"header, groups, data: group footers innermost first, then the data footer",
                      {{T::Header, "H", 10},
                       {T::GroupHeader, "G1", 20},
                       {T::GroupHeader, "G2", 30},
                       {T::MasterData, "M", 40},
                       {T::GroupFooter, "GF2", 50},
                       {T::GroupFooter, "GF1", 60},
                       {T::Footer, "F", 70}},
                      "M(1,-:H/F,G1/GF1,G2/GF2)",
                      {}},
        StructureCase{"group footers come after the details; the detail keeps its own footer",
                      {{T::GroupHeader, "G", 10},
                       {T::MasterData, "M", 20},
                       {T::DetailData, "D", 30},
                       {T::Footer, "FD", 40},
                       {T::GroupFooter, "GF", 50},
                       {T::Footer, "FM", 60}},
                      "M(1,-:-/FM,G/GF) D(2,M:-/FD)",
                      {}},
        StructureCase{"groups of a detail band close before those of its master",
                      {{T::GroupHeader, "GM", 10},
                       {T::MasterData, "M", 20},
                       {T::GroupHeader, "GD", 30},
                       {T::DetailData, "D", 40},
                       {T::GroupFooter, "GFD", 50},
                       {T::GroupFooter, "GFM", 60}},
                      "M(1,-:-/-,GM/GFM) D(2,M:-/-,GD/GFD)",
                      {}},
        StructureCase{"independent masters each with header and footer",
                      {{T::Header, "H1", 10},
                       {T::MasterData, "M1", 20},
                       {T::Footer, "F1", 30},
                       {T::Header, "H2", 40},
                       {T::MasterData, "M2", 50},
                       {T::Footer, "F2", 60},
                       {T::MasterData, "M3", 70}},
                      "M1(1,-:H1/F1) M2(1,-:H2/F2) M3(1,-:-/-)",
                      {}},
        StructureCase{"a detail binds to the nearest master above it",
                      {{T::MasterData, "M1", 10},
                       {T::DetailData, "D1", 20},
                       {T::MasterData, "M2", 30},
                       {T::DetailData, "D2", 40}},
                      "M1(1,-:-/-) D1(2,M1:-/-) M2(1,-:-/-) D2(2,M2:-/-)",
                      {}},
        StructureCase{"a level missing in between binds to the next level up; a lone detail stands alone",
                      {{T::DetailData, "D0", 5}, {T::MasterData, "M", 10}, {T::SubdetailData, "S", 20}},
                      "D0(2,-:-/-) M(1,-:-/-) S(3,M:-/-)",
                      {}},
        StructureCase{"orphans are reported",
                      {{T::Footer, "F0", 5},
                       {T::GroupFooter, "GF0", 6},
                       {T::MasterData, "M", 10},
                       {T::Header, "H1", 20},
                       {T::Header, "H2", 30},
                       {T::GroupHeader, "G", 40}},
                      "M(1,-:-/-)",
                      {"F0", "GF0", "H1", "H2", "G"}},
        StructureCase{"page-level bands beyond the first of a type",
                      {{T::PageHeader, "PH1", 5}, {T::PageHeader, "PH2", 6}, {T::ReportTitle, "T", 1}},
                      "",
                      {"PH2"}}));

TEST(BandStructure, PageLevelBandsAndChildren) {
  ReportPage p = Page({{T::ReportTitle, "T", 1, "C1"},
                       {T::PageHeader, "PH", 2},
                       {T::MasterData, "M", 10, "C2"},
                       {T::Child, "C1", 500, "C3"},
                       {T::Child, "C2", 3},
                       {T::Child, "C3", 4},
                       {T::Child, "Lonely", 5},
                       {T::PageFooter, "PF", 600},
                       {T::ReportSummary, "RS", 90},
                       {T::ColumnHeader, "CH", 7},
                       {T::ColumnFooter, "CF", 8},
                       {T::Overlay, "O", 9}});
  BandStructure s = deriveBandStructure(p);
  EXPECT_EQ(Name(p, s.reportTitle), "T");
  EXPECT_EQ(Name(p, s.pageHeader), "PH");
  EXPECT_EQ(Name(p, s.pageFooter), "PF");
  EXPECT_EQ(Name(p, s.reportSummary), "RS");
  EXPECT_EQ(Name(p, s.columnHeader), "CH");
  EXPECT_EQ(Name(p, s.columnFooter), "CF");
  EXPECT_EQ(Name(p, s.overlay), "O");
  EXPECT_EQ(Name(p, s.childOf[0]), "C1");
  EXPECT_EQ(Name(p, s.childOf[3]), "C3");  // chains
  EXPECT_EQ(Name(p, s.childOf[2]), "C2");
  ASSERT_EQ(s.unbound.size(), 1u);
  EXPECT_EQ(Name(p, s.unbound[0]), "Lonely");
  EXPECT_EQ(s.nodeOfBand(2)->level, 1);
  EXPECT_EQ(s.nodeOfBand(0), nullptr);
}

TEST(BandStructure, ChildCyclesAndMissingChildrenAreCut) {
  ReportPage p = Page({{T::MasterData, "M", 10, "A"}, {T::Child, "A", 20, "B"}, {T::Child, "B", 30, "A"},
                       {T::Header, "H", 5, "Missing"}});
  std::vector<Diagnostic> diags;
  BandStructure s = deriveBandStructure(p, &diags);
  EXPECT_EQ(Name(p, s.childOf[0]), "A");
  EXPECT_EQ(Name(p, s.childOf[1]), "B");
  EXPECT_EQ(s.childOf[2], -1);  // B -> A would close the circle
  EXPECT_EQ(s.childOf[3], -1);
  bool cycle = false, missing = false;
  for (const Diagnostic& d : diags) {
    cycle |= d.message.find("kruh") != std::string::npos;
    missing |= d.message.find("Missing") != std::string::npos;
  }
  EXPECT_TRUE(cycle);
  EXPECT_TRUE(missing);
}

TEST(BandStructure, OwnerOfHeadersFootersAndGroups) {
  ReportPage p = Page({{T::Header, "H", 1}, {T::GroupHeader, "G", 2}, {T::MasterData, "M", 3},
                       {T::GroupFooter, "GF", 4}, {T::Footer, "F", 5}, {T::PageFooter, "PF", 6}});
  BandStructure s = deriveBandStructure(p);
  for (int i : {0, 1, 3, 4}) EXPECT_EQ(s.ownerOf(i), 0) << i;
  EXPECT_EQ(s.ownerOf(5), -1);
  EXPECT_EQ(s.ownerOf(2), -1);
}

TEST(BandStructure, TiesKeepFileOrder) {
  ReportPage p = Page({{T::MasterData, "M1", 10}, {T::MasterData, "M2", 10}, {T::Footer, "F", 10}});
  EXPECT_EQ(bandsInDesignOrder(p), (std::vector<int>{0, 1, 2}));
  BandStructure s = deriveBandStructure(p);
  EXPECT_EQ(Describe(p, s), "M1(1,-:-/-) M2(1,-:-/F)");
}

}  // namespace
}  // namespace ventor::report
