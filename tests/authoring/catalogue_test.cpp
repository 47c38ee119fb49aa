// The catalogue select.dta: how its lines are read, and how the editor's changes leave every
// line it did not change as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "authoring/catalogue.h"
#include "authoring/line_file.h"
#include "temp_dir.h"
#include "util/cp1250.h"

namespace ventor::authoring {
namespace {

using Lines = std::vector<std::string>;

std::string Cp(const char* utf8) { return util::Utf8ToCp1250(utf8); }

struct ReadCase {
  const char* name;
  Lines lines;
  std::vector<std::pair<std::string, std::string>> descriptionAndNote;
};

TEST(Catalogue, RecordsAndTheirHeaders) {
  const ReadCase cases[] = {
      {"plain", {Cp("##[Faktura]pro odběratele"), "[TableName]A"}, {{"Faktura", Cp("pro odběratele")}}},
      {"text before the bracket goes in front of the note", {"##xy[Faktura]abc"}, {{"Faktura", "xyabc"}}},
      {"no brackets: empty description, the rest after two characters", {Cp("##bez závorek")},
       {{"", Cp("bez závorek")}}},
      {"a header right after a field line loses its description",
       {"##[A]1", "[FR3]a.fr3", "##[B]2", "[FR3]b.fr3"},
       {{"A", "1"}, {"", "2"}}},
      {"an empty line ends a record; lines outside records are ignored",
       {"note", "##[A]", "[FR3]a.fr3", "", "[FR3]nikoho.fr3", "##[B]"},
       {{"A", ""}, {"B", ""}}},
  };
  for (const ReadCase& c : cases) {
    const std::vector<CatalogueRecord> records = ParseCatalogue(c.lines);
    ASSERT_EQ(records.size(), c.descriptionAndNote.size()) << c.name;
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].definition.description, c.descriptionAndNote[i].first) << c.name;
      EXPECT_EQ(records[i].definition.note, c.descriptionAndNote[i].second) << c.name;
    }
  }
}

TEST(Catalogue, FieldsByTheirKeys) {
  const std::vector<CatalogueRecord> r = ParseCatalogue(
      {"##[Faktura]", "[tablename]HLAVICKA,POLOZKY", "[Master]HLAVICKA\x87POLOZKY\x87IDH\x87ID", "[FR3] faktura.fr3 ",
       "[SaveName]FAKTURA", "[SAVEFILE]a.dta,b.dta", "[SavePath]C:\\DAVoda", "[SaveName2]X", "[SaveFile2]c.dta",
       "[SavePath2]D:\\", "[Vlastni]cosi", "bez klice", Cp("[x[fr3]jiná.fr3"), "", "[FR3]mimo.fr3"});
  ASSERT_EQ(r.size(), 1u);
  const package::TSelArray& d = r[0].definition;
  EXPECT_EQ(d.tableNames, "HLAVICKA,POLOZKY");
  EXPECT_EQ(d.master, "HLAVICKA\x87POLOZKY\x87IDH\x87ID");
  EXPECT_EQ(d.fr3, Cp("jiná.fr3"));  // the last line of a field counts; a token that holds the key names it
  EXPECT_EQ(d.saveName, "FAKTURA");
  EXPECT_EQ(d.saveFile, "a.dta,b.dta");
  EXPECT_EQ(d.savePath, "C:\\DAVoda");
  EXPECT_EQ(d.saveName2, "X");
  EXPECT_EQ(d.saveFile2, "c.dta");
  EXPECT_EQ(d.savePath2, "D:\\");
  EXPECT_EQ(r[0].header, 0u);
  EXPECT_EQ(r[0].last, 12u);
}

TEST(Catalogue, TheListLine) {
  package::TSelArray d;
  d.description = Cp("Dodací list");
  d.fr3 = "dl.fr3";
  EXPECT_EQ(CatalogueRow(d), Cp("Dodací list") + "\tdl.fr3");
  d.description = std::string(3'000'000, 'x');  // a line of megabytes
  EXPECT_LT(CatalogueRow(d).size(), 300u);
}

DefinitionEdit SampleEdit() {
  return {Cp("Upomínka"), Cp("druhá"), "UPOMINKA", "", "upominka.fr3", "UPOMINKA", "", ""};
}

TEST(Catalogue, AppendedRecordsReadBackTheSame) {
  for (const std::string& existing : {std::string(), std::string("##[A]\r\n[FR3]a.fr3\r\n"),
                                      std::string("##[A]\r\n[FR3]a.fr3\r\n\r\n"), std::string("##[A]\n[FR3]a.fr3")}) {
    LineFile f = LineFile::Parse(existing);
    DefinitionEdit e = SampleEdit();
    e.saveFile = "tisky.dta";
    AppendDefinition(f, e);
    const std::vector<CatalogueRecord> r = ParseCatalogue(f.Texts());
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(EditOf(r.back().definition), e) << existing;
    // The earlier record is untouched and stays a record of its own.
    if (!existing.empty()) {
      EXPECT_EQ(f.Bytes().substr(0, existing.size()), existing);
    }
    EXPECT_TRUE(f.lines.back().text.empty());
  }
  LineFile f;
  AppendDefinition(f, SampleEdit());
  EXPECT_EQ(f.Bytes(), Cp("##[Upomínka]druhá\r\n[TableName]UPOMINKA\r\n[Master]\r\n[FR3]upominka.fr3\r\n"
                           "[SaveName]UPOMINKA\r\n\r\n"));
}

TEST(Catalogue, AChangeTouchesOnlyTheChangedLinesOfTheOneRecord) {
  const std::string before =
      "Katalog DAVoda\n"
      "##[Faktura]pozn\r\n"
      "[tablename]HLAVICKA\r\n"
      "[FR3]faktura.fr3\r\n"
      "[Vlastni]klic nikoho\r\n"
      "[SaveName2]DRUHA\r\n"
      "\r\n"
      "##[Faktura]dvojce\r\n"
      "[FR3]faktura2.fr3\r\n"
      "[SavePath]/data\r\n";
  LineFile f = LineFile::Parse(before);
  DefinitionEdit e = EditOf(ParseCatalogue(f.Texts())[1].definition);
  e.fr3 = "";          // emptied: the line keeps its bare key
  e.savePath = "/x";   // changed
  ASSERT_TRUE(ChangeDefinition(f, 1, e));
  EXPECT_EQ(f.Bytes(),
            "Katalog DAVoda\n"
            "##[Faktura]pozn\r\n"
            "[tablename]HLAVICKA\r\n"
            "[FR3]faktura.fr3\r\n"
            "[Vlastni]klic nikoho\r\n"
            "[SaveName2]DRUHA\r\n"
            "\r\n"
            "##[Faktura]dvojce\r\n"
            "[FR3]\r\n"
            "[SavePath]/x\r\n");
  // Two definitions with one description: only the chosen one changes.
  e = EditOf(ParseCatalogue(f.Texts())[0].definition);
  e.description = Cp("Faktura nová");
  e.tableNames = "HLAVICKA,POLOZKY";
  ASSERT_TRUE(ChangeDefinition(f, 0, e));
  const std::vector<CatalogueRecord> r = ParseCatalogue(f.Texts());
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].definition.description, Cp("Faktura nová"));
  EXPECT_EQ(r[0].definition.tableNames, "HLAVICKA,POLOZKY");
  EXPECT_EQ(r[0].definition.saveName2, "DRUHA");
  EXPECT_EQ(r[1].definition.description, "Faktura");
  EXPECT_EQ(f.lines[2].text, "[TableName]HLAVICKA,POLOZKY");
  EXPECT_EQ(f.lines[3].text, "[FR3]faktura.fr3");  // unchanged: as it was
  EXPECT_FALSE(ChangeDefinition(f, 2, e));
}

TEST(Catalogue, AValueForAFieldTheRecordLacksIsAddedToTheRecord) {
  LineFile f = LineFile::Parse("##[A]\n[FR3]a.fr3\n\n##[B]\n[FR3]b.fr3\n");
  DefinitionEdit e = EditOf(ParseCatalogue(f.Texts())[0].definition);
  e.savePath = "/data/DAVoda";
  e.saveName = "A";
  ASSERT_TRUE(ChangeDefinition(f, 0, e));
  EXPECT_EQ(f.Bytes(), "##[A]\n[FR3]a.fr3\n[SaveName]A\n[SavePath]/data/DAVoda\n\n##[B]\n[FR3]b.fr3\n");
  // At the end of a file without a final line end.
  f = LineFile::Parse("##[A]\r\n[FR3]a.fr3");
  e = EditOf(ParseCatalogue(f.Texts())[0].definition);
  e.master = "A\x87" "B\x87" "C\x87" "D";
  ASSERT_TRUE(ChangeDefinition(f, 0, e));
  EXPECT_EQ(f.Bytes(), "##[A]\r\n[FR3]a.fr3\r\n[Master]A\x87" "B\x87" "C\x87" "D\r\n");
}

TEST(Catalogue, AHeaderReadAsAFieldLineIsNeverOverwritten) {
  // "##[FR3]x" right after a field line counts as the previous record's template.
  LineFile f = LineFile::Parse("##[A]\n[TableName]T\n##[FR3]x\n[FR3]b.fr3\n");
  const std::vector<CatalogueRecord> r = ParseCatalogue(f.Texts());
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].definition.fr3, "##x");
  DefinitionEdit e = EditOf(r[0].definition);
  e.fr3 = "a.fr3";
  ASSERT_TRUE(ChangeDefinition(f, 0, e));
  EXPECT_EQ(f.Bytes(), "##[A]\n[TableName]T\n[FR3]a.fr3\n##[FR3]x\n[FR3]b.fr3\n");
}

TEST(Catalogue, AFileWithAByteOrderMarkKeepsItsEncoding) {
  LineFile f = LineFile::Parse("\xEF\xBB\xBF##[Faktura]\r\n[FR3]f.fr3\r\n");
  ASSERT_EQ(ParseCatalogue(f.Texts()).size(), 1u);
  AppendDefinition(f, SampleEdit());
  const std::string bytes = f.Bytes();
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(bytes.find("##[Upomínka]druhá"), std::string::npos);  // UTF-8, as the file is
  EXPECT_EQ(ParseCatalogue(f.Texts()).back().definition.description, Cp("Upomínka"));
}

TEST(Catalogue, WhatTheCatalogueCannotHold) {
  const std::pair<DefinitionEdit, bool> cases[] = {
      {SampleEdit(), true},
      {{"", "", "", "", "", "", "", ""}, false},
      {{"A]B", "", "", "", "", "", "", ""}, false},
      {{"A[B", "", "", "", "", "", "", ""}, true},
      {{"A", "", "", "", "", "X#Y", "", ""}, false},
      {{"A", "", "", "", "../a.fr3", "", "", ""}, false},
      {{"A", "", "", "", "/etc/a.fr3", "", "", ""}, false},
      {{"A", "", "", "", "sub/a.fr3", "", "", ""}, true},
      {{"A", "", "", "", "", "", "a.dta,,b.dta", ""}, true},
      {{"A", "", "", "", "", "", "a.dta,../b.dta", ""}, false},
  };
  for (const auto& [edit, ok] : cases)
    EXPECT_EQ(DefinitionProblem(edit).empty(), ok) << edit.description << " " << edit.fr3 << " " << edit.saveFile;
}

TEST(Catalogue, TemplatesStayInTheCatalogueFolder) {
  test::TempDir home;
  const std::string folder = CatalogueFolder(home.path(), "fr3_A");
  EXPECT_EQ(folder, home / "fr3_A/");
  std::filesystem::create_directories(folder);
  std::filesystem::create_directory_symlink("/etc", folder + "ven");
  EXPECT_EQ(TemplatePath(folder, "a.fr3"), folder + "a.fr3");
  EXPECT_EQ(TemplatePath(folder, Cp("šablona.fr3")), folder + "šablona.fr3");
  EXPECT_EQ(TemplatePath(folder, "sub\\a.fr3"), folder + "sub/a.fr3");
  EXPECT_EQ(TemplatePath(folder, ""), std::nullopt);
  EXPECT_EQ(TemplatePath(folder, "..\\a.fr3"), std::nullopt);
  EXPECT_EQ(TemplatePath(folder, "/etc/passwd"), std::nullopt);
  EXPECT_EQ(TemplatePath(folder, "ven/passwd"), std::nullopt);  // through a link placed inside
}

}  // namespace
}  // namespace ventor::authoring
