// Date, time and number texts of any bytes under Czech and English formats, date-time
// patterns of any bytes (templates carry their own display formats), and the date guessing
// of the report list.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "util/U_Date.h"
#include "util/datetime.h"
#include "util/formats.h"

using namespace ventor;
using namespace ventor::util;

namespace {

void CheckParsers(const std::string& text, const FormatSettings& fs) {
  if (auto d = StrToDate(text, fs)) {
    const CivilDate c = DecodeDate(*d);
    FUZZ_CHECK(IsValidDate(c.year, c.month, c.day));
    FUZZ_CHECK(StrToDate(DateToStr(*d, fs), fs) == *d);
  }
  if (auto t = StrToTime(text, fs)) {
    FUZZ_CHECK(*t >= 0 && *t < kMsPerDay);
    FUZZ_CHECK(StrToTime(FormatDateTime("hh:nn:ss.zzz", *t, fs), fs) == *t);
  }
  if (auto dt = StrToDateTime(text, fs)) (void)DateTimeToStr(*dt, fs);
  const auto f = ParseFloat(text, fs);
  const auto c = ParseCurrency(text, fs);
  if (f) FUZZ_CHECK(std::isfinite(*f));
  // Both read the same number: within the rounding to four decimals and a double's precision.
  if (f && c && std::fabs(*f) < 1e14)
    FUZZ_CHECK(std::fabs(static_cast<double>(*c) / 1e4 - *f) <= 0.00005 + std::fabs(*f) * 1e-12);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FormatSettings czech = CzechFormats();
  static const FormatSettings english = *BuiltinFormats("en_US");
  FuzzedDataProvider in(data, size);
  const int64_t when = in.ConsumeIntegral<int64_t>();
  const std::string pattern = in.ConsumeRandomLengthString(64);
  const std::string text = in.ConsumeRemainingBytesAsString();

  for (const FormatSettings* fs : {&czech, &english}) {
    CheckParsers(text, *fs);
    (void)FormatDateTime(pattern, when, *fs);
    (void)FormatDateTime(text, when, *fs);
  }

  // The date guessing changes the process's formats; every run starts from the Czech ones.
  Formats() = czech;
  SavedShortDateFormat.clear();
  const std::string compact = DateTextToCompact(text);
  FUZZ_CHECK(compact.empty() || compact.size() == 8);
  Formats() = czech;
  const std::string dotted = DateTextToDotted(text);
  FUZZ_CHECK(dotted.empty() || dotted.size() == 10);
  GuessDateFormat(text);
  RestoreDateFormat();
  Formats() = czech;
  return 0;
}
