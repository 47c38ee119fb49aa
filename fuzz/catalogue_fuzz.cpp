// The author's files of any content: a catalogue (select.dta) read, a definition changed and
// one appended; save defaults (ini.dta) read; a source data file with a template's block
// written in. Lines that are not rewritten stay, byte for byte.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "authoring/catalogue.h"
#include "authoring/line_file.h"
#include "authoring/source_data.h"
#include "fuzz_support.h"
#include "util/U_String.h"
#include "util/text_file.h"

using namespace ventor;
using namespace ventor::authoring;

namespace {

// A value a line edit can hold: no line breaks.
std::string OneLine(FuzzedDataProvider& in, size_t max) {
  std::string s = in.ConsumeRandomLengthString(max);
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

void Catalogue(const std::string& content, size_t choice, const DefinitionEdit& edit) {
  LineFile f = LineFile::Parse(content);
  FUZZ_CHECK(f.Bytes() == content);
  const std::vector<std::string> texts = f.Texts();
  const std::vector<CatalogueRecord> records = ParseCatalogue(texts);
  for (const CatalogueRecord& r : records) {
    FUZZ_CHECK(r.header <= r.last && r.last < texts.size());
    for (size_t i : r.fieldLines) FUZZ_CHECK(i > r.header && i <= r.last);
    FUZZ_CHECK(CatalogueRow(r.definition).size() <= 2 * util::kExcerptLength + 8);
  }
  const bool usable = DefinitionProblem(edit).empty();

  if (!records.empty()) {
    const size_t index = choice % records.size();
    const CatalogueRecord& r = records[index];
    LineFile changed = f;
    FUZZ_CHECK(ChangeDefinition(changed, index, edit));
    // The lines before the record and after it are untouched.
    for (size_t i = 0; i < r.header; ++i)
      FUZZ_CHECK(changed.lines[i].text == f.lines[i].text && changed.lines[i].end == f.lines[i].end);
    const size_t added = changed.lines.size() - f.lines.size();
    for (size_t i = r.last + 1; i < f.lines.size(); ++i)
      FUZZ_CHECK(changed.lines[i + added].text == f.lines[i].text && changed.lines[i + added].end == f.lines[i].end);
    // Its fields read back as edited, unless a header right after it is read as its field.
    const size_t next = r.last + 1 + added;
    if (usable && !f.bom && (next >= changed.lines.size() || changed.lines[next].text.empty())) {
      const std::vector<CatalogueRecord> again = ParseCatalogue(changed.Texts());
      FUZZ_CHECK(again.size() == records.size());
      const DefinitionEdit read = EditOf(again[index].definition);
      FUZZ_CHECK(read.tableNames == edit.tableNames && read.master == edit.master && read.fr3 == edit.fr3 &&
                 read.saveName == edit.saveName);
    }
  }

  LineFile appended = f;
  AppendDefinition(appended, edit);
  const std::string bytes = appended.Bytes();
  const std::string kept = f.lines.empty() || !f.lines.back().end.empty() ? content : content + f.NewLineEnd();
  FUZZ_CHECK(bytes.compare(0, kept.size(), kept) == 0);
  if (usable && !f.bom) {
    const std::vector<CatalogueRecord> again = ParseCatalogue(appended.Texts());
    FUZZ_CHECK(again.size() == records.size() + 1);
    FUZZ_CHECK(EditOf(again.back().definition) == edit);
  }
}

// The lines of a file that are not the block's, with their ends.
std::vector<Line> Outside(const LineFile& f, const BlockMatch& m) {
  std::vector<Line> out;
  size_t next = 0;
  for (size_t i = 0; i < f.lines.size(); ++i) {
    if (next < m.lines.size() && m.lines[next] == i) {
      ++next;
      continue;
    }
    out.push_back(f.lines[i]);
  }
  return out;
}

void SourceData(const std::string& content, const std::string& saveName, const std::vector<std::string>& templ) {
  const LineFile before = LineFile::Parse(content);
  const BlockMatch old = FindBlock(before.Texts(), saveName);
  const BlockWrite w = WriteBlock(content, saveName, "T1,T2", "T1\x87T2\x87" "A\x87" "B", templ);
  FUZZ_CHECK(w.replaced == old.found);
  const LineFile after = LineFile::Parse(w.bytes);
  const BlockMatch now = FindBlock(after.Texts(), saveName);
  FUZZ_CHECK(now.found);
  FUZZ_CHECK(now.lines.size() == 5 + templ.size());
  if (old.found) FUZZ_CHECK(now.header == old.header);
  // Every other line stays, in order, with its own end; a last line without one may get one.
  std::vector<Line> was = Outside(before, old);
  const std::vector<Line> is = Outside(after, now);
  // The empty line before a new block ends as the file's lines do, or in CR LF after a lone CR.
  if (!old.found) was.push_back({"", ""});
  FUZZ_CHECK(was.size() == is.size());
  for (size_t i = 0; i < was.size(); ++i) {
    FUZZ_CHECK(was[i].text == is[i].text);
    FUZZ_CHECK(was[i].end == is[i].end || was[i].end.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::QuietMessages quiet;
  FuzzedDataProvider in(data, size);
  const size_t choice = in.ConsumeIntegral<uint16_t>();
  DefinitionEdit edit{OneLine(in, 24), OneLine(in, 24), OneLine(in, 24), OneLine(in, 24),
                      OneLine(in, 24), OneLine(in, 24), OneLine(in, 24), OneLine(in, 24)};
  std::string saveName;
  for (char c : in.ConsumeRandomLengthString(16))
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') saveName += c;
  if (saveName.empty()) saveName = "S";
  std::vector<std::string> templ;
  for (std::string& line : util::SplitLines(in.ConsumeRandomLengthString(512)))
    if (!line.empty() && line[0] != '#') templ.push_back(std::move(line));
  const std::string content = in.ConsumeRemainingBytesAsString();

  Catalogue(content, choice, edit);
  const SaveDefaults d = ParseSaveDefaults(util::SplitLines(content));
  FUZZ_CHECK(d.saveFile.size() <= content.size() && d.savePath.size() <= content.size());
  SourceData(content, saveName, templ);
  return 0;
}
