// Structure lines of any bytes: FIELD and INDEX lines parse or are refused with a
// StructureError, and what they give fits the table dictionary's limits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "db/dictionary.h"
#include "db/sqlite.h"
#include "db/table_file.h"
#include "fuzz_support.h"
#include "package/CreateFF.h"
#include "util/cp1250.h"
#include "util/text_file.h"

using namespace ventor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  db::Dictionary dict;
  std::vector<std::string> known;
  for (const std::string& line : util::SplitLines(fuzz::AsText(data, size))) {
    try {
      if (auto f = package::ParseFieldLine(line)) {
        FUZZ_CHECK(f->name.size() <= package::kMaxNameLength);
        FUZZ_CHECK(f->description.size() <= package::kMaxDescriptionLength);
        FUZZ_CHECK(db::IsFieldType(f->type));
        dict.addField(db::FieldDesc{util::Cp1250ToUtf8(f->name), util::Cp1250ToUtf8(f->description),
                                    static_cast<db::FieldType>(f->type), f->units, f->decimals, f->required});
        known.push_back(f->name);
      } else if (auto ix = package::ParseIndexLine(line, known)) {
        FUZZ_CHECK(ix->name.size() <= package::kMaxNameLength);
        FUZZ_CHECK(ix->columns.size() <= static_cast<size_t>(db::kMaxIndexFields) + 1);
        for (int c : ix->columns) FUZZ_CHECK(c >= 0 && static_cast<size_t>(c) <= known.size());
        dict.addIndex(db::IndexDesc{util::Cp1250ToUtf8(ix->name), util::Cp1250ToUtf8(ix->description), ix->columns,
                                    ix->unique, ix->ascending, !ix->caseSensitive});
      }
    } catch (const package::StructureError&) {
    } catch (const db::DbError&) {
    }
    // The line as a table name: cut and checked before it can name a file.
    const std::string base = db::TableBaseName(line);
    FUZZ_CHECK(base.size() <= static_cast<size_t>(db::kMaxTableNameLength));
    if (db::IsIdentifier(base)) FUZZ_CHECK(db::TableFileName(line).find('/') == std::string::npos);
  }
  FUZZ_CHECK(dict.fields().size() <= static_cast<size_t>(db::kMaxFields));
  for (const db::IndexDesc& ix : dict.indexes())
    for (int c : ix.fields) FUZZ_CHECK(c >= 0 && static_cast<size_t>(c) < dict.fields().size());
  return 0;
}
