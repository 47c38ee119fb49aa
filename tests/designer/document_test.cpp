// The document: reading, saving atomically, noticing a file changed by someone else, the
// modified state through undo and redo.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>

#include "designer/edits.h"
#include "designer_support.h"
#include "temp_dir.h"
#include "util/text_file.h"

namespace ventor::designer::test {
namespace {

using ventor::test::TempDir;

TEST(Document, SavesAtomicallyAndNoticesChangesOnDisk) {
  TempDir dir;
  const std::string path = dir.Write("faktura.fr3", kInvoice);
  auto doc = Document::open(path);
  EXPECT_EQ(doc->diskState(), Document::DiskState::Unchanged);
  EXPECT_FALSE(doc->modified());

  doc->execute(moveObjects(doc->tmpl(), {objectRef(doc->tmpl(), "Cislo")}, 3, 0));
  EXPECT_TRUE(doc->modified());
  doc->save();
  EXPECT_FALSE(doc->modified());
  EXPECT_EQ(doc->diskState(), Document::DiskState::Unchanged);
  // Nothing but the template is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
  EXPECT_DOUBLE_EQ(findObject(report::readTemplateFile(path), objectRef(doc->tmpl(), "Cislo"))->left, 403);

  // Touched without a change is no change; other bytes are.
  ::utime(path.c_str(), nullptr);
  EXPECT_EQ(doc->diskState(), Document::DiskState::Unchanged);
  dir.Write("faktura.fr3", std::string(kInvoice) + "\n");
  EXPECT_EQ(doc->diskState(), Document::DiskState::Changed);
  std::filesystem::remove(path);
  EXPECT_EQ(doc->diskState(), Document::DiskState::Missing);
  doc->save();  // the caller asked; the file is there again
  EXPECT_EQ(doc->diskState(), Document::DiskState::Unchanged);
}

TEST(Document, SavingRecordsTheTimeOfTheChange) {
  TempDir dir;
  auto doc = Document::open(dir.Write("a.fr3", kInvoice));
  EXPECT_EQ(doc->tmpl().reportOptions.lastChange, 0);
  doc->save();
  EXPECT_GT(doc->tmpl().reportOptions.lastChange, 45000);  // a day number of this century
  EXPECT_EQ(report::readTemplateFile(doc->path()).reportOptions.lastChange, doc->tmpl().reportOptions.lastChange);
}

TEST(Document, AFailedSaveLeavesTheFileAndTheStateAsTheyWere) {
  TempDir dir;
  auto doc = Document::open(dir.Write("a.fr3", kInvoice));
  doc->execute(moveObjects(doc->tmpl(), {objectRef(doc->tmpl(), "Cislo")}, 3, 0));
  EXPECT_THROW(doc->saveAs(dir.path() + "missing/folder/b.fr3"), util::FileError);
  EXPECT_TRUE(doc->modified());
  EXPECT_EQ(doc->path(), dir.path() + "a.fr3");
  EXPECT_EQ(doc->tmpl().reportOptions.lastChange, 0);
  EXPECT_EQ(util::ReadFileBytes(dir.path() + "a.fr3"), kInvoice);
}

TEST(Document, ModifiedFollowsUndoBackToTheSavedState) {
  TempDir dir;
  auto doc = Document::open(dir.Write("a.fr3", kInvoice));
  doc->execute(moveObjects(doc->tmpl(), {objectRef(doc->tmpl(), "Cislo")}, 3, 0));
  doc->save();
  doc->execute(moveObjects(doc->tmpl(), {objectRef(doc->tmpl(), "Cislo")}, 3, 0));
  EXPECT_TRUE(doc->modified());
  doc->undo();
  EXPECT_FALSE(doc->modified());
  doc->undo();
  EXPECT_TRUE(doc->modified());
  doc->redo();
  EXPECT_FALSE(doc->modified());
  // Once the saved state is left in a redo branch that is dropped, no undo reaches it.
  doc->undo();
  doc->execute(resizeObjects(doc->tmpl(), {objectRef(doc->tmpl(), "Cislo")}, 1, 0));
  doc->undo();
  EXPECT_TRUE(doc->modified());
}

TEST(Document, ATemplateThatDoesNotReadOpensNothingAndNamesTheLine) {
  TempDir dir;
  const std::string broken = "<?xml version=\"1.0\"?>\n<TfrxReport>\n  <TfrxReportPage Name=\"P\">\n</TfrxReport>\n";
  try {
    Document::open(dir.Write("broken.fr3", broken));
    FAIL() << "read";
  } catch (const report::TemplateError& e) {
    EXPECT_EQ(e.line(), 4);
    EXPECT_NE(std::string(e.what()).find("řádku 4"), std::string::npos) << e.what();
  }
  EXPECT_THROW(Document::open(dir.path() + "none.fr3"), report::TemplateError);
  EXPECT_THROW(Document::open(dir.Write("text.fr3", "jen text")), report::TemplateError);
}

TEST(Document, PartsTheDesignerDoesNotEditAreWrittenBackUnchanged) {
  TempDir dir;
  // An unknown object, an unknown attribute, a dialog page, a script and its handler.
  std::string xml = kInvoice;
  xml.replace(xml.find("ScriptText.Text=\"begin&#13;&#10;&#13;&#10;end.\""), 47,
              "ScriptText.Text=\"procedure X;&#13;&#10;begin&#13;&#10;end;&#13;&#10;begin&#13;&#10;end.\" OnStartReport=\"X\" Budouci=\"1\"");
  xml.replace(xml.find("</TfrxReport>"), 13,
              "<TfrxDialogPage Name=\"DialogPage1\"><TfrxButtonControl Name=\"OK\" Caption=\"OK\"/></TfrxDialogPage>\n</TfrxReport>");
  auto doc = Document::open(dir.Write("a.fr3", xml));
  EXPECT_FALSE(doc->readerDiagnostics().empty());
  const report::Template before = doc->tmpl();
  doc->execute(moveObjects(doc->tmpl(), {objectRef(doc->tmpl(), "Cislo")}, 3, 0));
  doc->save();
  const std::string saved = util::ReadFileBytes(doc->path());
  for (const char* kept : {"TfrxChartView", "SeriesData=\"1,2,3\"", "Budouci=\"1\"", "TfrxDialogPage", "TfrxButtonControl",
                           "OnStartReport=\"X\"", "procedure X;"})
    EXPECT_NE(saved.find(kept), std::string::npos) << kept;
  report::Template again = report::readTemplate(saved);
  EXPECT_EQ(again.extraChildren, before.extraChildren);
  EXPECT_EQ(again.scriptText, before.scriptText);
  EXPECT_EQ(*findObject(again, objectRef(before, "Graf")), *findObject(before, objectRef(before, "Graf")));
}

// A derived template opens with its parent's parts locked; what is added to it, also
// into a band of the parent, is saved as the derived template's own.
TEST(Document, ADerivedTemplateLocksItsParentsPartsAndStaysDerived) {
  TempDir dir;
  dir.Write("faktura.fr3", kInvoice);
  auto doc = Document::open(dir.Write(
      "odvozena.fr3",
      R"(<inherited ParentReport="faktura.fr3"><inherited Name="Page1"><inherited Name="PageFooter1" Height="30"/>)"
      R"(<TfrxReportSummary Name="Summary1" Height="20" Left="0" Top="400" Width="718.1107"/></inherited></inherited>)"));
  const report::Template& t = doc->tmpl();
  ASSERT_TRUE(t.parent);
  const int master = bandIndex(t, "MasterData1"), summary = bandIndex(t, "Summary1");
  EXPECT_TRUE(isLocked(t.pages[0]));
  EXPECT_TRUE(isLocked(t.pages[0].bands[static_cast<size_t>(master)]));
  EXPECT_FALSE(isLocked(t.pages[0].bands[static_cast<size_t>(summary)]));

  // Nothing of the parent moves, goes or changes...
  EXPECT_EQ(moveObjects(t, {objectRef(t, "Cislo")}, 3, 0), nullptr);
  EXPECT_EQ(deleteObjects(t, {objectRef(t, "Cislo")}), nullptr);
  EXPECT_EQ(deleteBand(t, 0, master), nullptr);
  EXPECT_EQ(setBandHeight(t, 0, master, 80), nullptr);
  EXPECT_EQ(editPage(t, 0, [](report::ReportPage& p) { p.leftMargin = 20; }, "okraj"), nullptr);
  const size_t masterObjects = t.pages[0].bands[static_cast<size_t>(master)].objects.size();
  // ...but guides may be laid over it, and new objects go into its bands and the derived ones.
  doc->execute(setGuides(t, 0, true, {50}));
  doc->execute(addObject(t, 0, master, NewObject::Memo, {10, 0, 50, 20}));
  doc->execute(addObject(doc->tmpl(), 0, summary, NewObject::Memo, {10, 0, 50, 20}));
  doc->execute(setBandHeight(doc->tmpl(), 0, summary, 40));
  EXPECT_EQ(t.pages[0].bands[static_cast<size_t>(master)].objects.size(), masterObjects + 1);
  doc->save();

  const std::string saved = util::ReadFileBytes(doc->path());
  EXPECT_TRUE(saved.find("<inherited ParentReport=\"faktura.fr3\"") != std::string::npos) << saved;
  EXPECT_EQ(saved.find("Odberatel"), std::string::npos) << saved;
  auto again = Document::open(doc->path());
  EXPECT_EQ(again->tmpl(), doc->tmpl());
}

}  // namespace
}  // namespace ventor::designer::test
