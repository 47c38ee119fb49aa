// Display formats of any bytes, as templates carry them: FormatFloat, Format, FormatDateTime
// and a memo's DisplayFormat applied to values of every kind.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "report/expr/format.h"

using namespace ventor;
using namespace ventor::report;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Locale locale = Locale::fromSettings(util::CzechFormats());
  FuzzedDataProvider in(data, size);
  const int64_t i = in.ConsumeIntegral<int64_t>();
  const double f = in.ConsumeFloatingPoint<double>();
  const std::string s = in.ConsumeRandomLengthString(32);
  const std::vector<Value> values = {Value{}, i, f, Currency{i}, Date{static_cast<int32_t>(i)},
                                     Time{static_cast<int32_t>(i % 86400000)}, DateTime{i}, s, in.ConsumeBool()};
  DisplayFormat display;
  display.kind = static_cast<FormatKind>(in.ConsumeIntegralInRange(0, 3));
  display.decimalSeparator = in.ConsumeRandomLengthString(2);
  display.thousandSeparator = in.ConsumeRandomLengthString(2);
  const std::string pattern = in.ConsumeRemainingBytesAsString();
  display.formatStr = pattern;

  for (const Value& v : values) {
    (void)defaultText(v, locale);
    try {
      (void)formatFloat(pattern, v, locale);
    } catch (const FormatError&) {  // not a number
    }
    (void)formatDateTime(pattern, v, locale);
    (void)formatDisplay(v, display, true, locale);
    (void)toDateTimeMs(v, locale);
  }
  try {
    (void)formatValues(pattern, values, locale);
  } catch (const FormatError&) {
  }
  return 0;
}
