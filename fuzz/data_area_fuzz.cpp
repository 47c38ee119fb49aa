// Data area lines of any bytes, without a database: the marker and column-line reading, and
// the conversion of a value text for every kind of field, under Czech and English formats.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/dictionary.h"
#include "fuzz_support.h"
#include "package/data_area.h"
#include "package/dm_FF.h"
#include "util/datetime.h"
#include "util/formats.h"
#include "util/text_file.h"

using namespace ventor;

namespace {

// One field type of every kind of value.
constexpr db::FieldType kTypes[] = {
    db::FieldType::Boolean, db::FieldType::Int32,    db::FieldType::Word32,  db::FieldType::Double,
    db::FieldType::Currency, db::FieldType::StDate,  db::FieldType::StTime,  db::FieldType::DateTime,
    db::FieldType::ShortString, db::FieldType::BlobMemo, db::FieldType::ByteArray,
};

bool Inside(std::string_view part, std::string_view line) {
  return part.empty() || (part.data() >= line.data() && part.data() + part.size() <= line.data() + line.size());
}

void CheckValue(const report::Value& v, std::string_view text, const util::FormatSettings& fs) {
  if (const auto* d = std::get_if<report::Date>(&v)) {
    const util::CivilDate c = util::DecodeDate(d->days);
    FUZZ_CHECK(util::IsValidDate(c.year, c.month, c.day));
    FUZZ_CHECK(util::StrToDate(util::DateToStr(d->days, fs), fs) == d->days);
  } else if (const auto* t = std::get_if<report::Time>(&v)) {
    FUZZ_CHECK(t->ms >= 0 && t->ms < util::kMsPerDay);
  } else if (const auto* s = std::get_if<std::string>(&v)) {
    FUZZ_CHECK(s->size() >= text.size() && s->size() <= 3 * text.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const util::FormatSettings czech = util::CzechFormats();
  static const util::FormatSettings english = *util::BuiltinFormats("en_US");
  package::ColumnLine column;
  for (const std::string& line : util::SplitLines(fuzz::AsText(data, size))) {
    const package::DataAreaMarker marker = package::MarkerOf(line);
    if (marker.found) FUZZ_CHECK(marker.begin < marker.end && marker.end <= line.size());
    FUZZ_CHECK(package::TableNameOf(line, marker).size() <= line.size());

    const package::ColumnLine::Kind kind = column.parse(line);
    if (kind == package::ColumnLine::None) continue;
    FUZZ_CHECK(!column.name().empty() && column.name().size() + column.rest().size() + 2 <= line.size());
    if (column.rest().data() >= line.data() && column.rest().data() < line.data() + line.size())
      FUZZ_CHECK(Inside(column.rest(), line));
    for (const db::FieldType type : kTypes)
      for (const util::FormatSettings* fs : {&czech, &english})
        if (auto v = package::FieldTextValue(type, column.rest(), *fs)) CheckValue(*v, column.rest(), *fs);
  }
  return 0;
}
