// The text and token functions on any bytes: every parser of the program's text formats is
// built from them, so each must end, stay in bounds and keep what it promises.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "replace_rule.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/text_file.h"

using namespace ventor;
using namespace ventor::util;

namespace {

bool IsUndefinedCp1250(unsigned char c) { return c == 0x81 || c == 0x83 || c == 0x88 || c == 0x90 || c == 0x98; }

uint8_t Mode(FuzzedDataProvider& in) {
  static const uint8_t kModes[] = {0, 1, 2, 10, 11, 255};
  const uint8_t pick = in.ConsumeIntegral<uint8_t>();
  return pick < 6 * 32 ? kModes[pick % 6] : pick;
}

void CheckExtractBetween(const std::string& original, char open, char close, uint8_t del, uint8_t copy) {
  std::string text = original;
  const std::string found = ExtractBetween(text, open, close, del, copy);
  FUZZ_CHECK(text.size() <= original.size());
  if (copy == 255) FUZZ_CHECK(found.empty() || found == original);
  else FUZZ_CHECK(found.size() <= original.size() && original.find(found) != std::string::npos);
  if (del == 255) FUZZ_CHECK(text == original);
  // What is left is the original with one contiguous range cut out.
  size_t head = 0;
  while (head < text.size() && text[head] == original[head]) ++head;
  const size_t cut = original.size() - text.size();
  FUZZ_CHECK(original.compare(head + cut, std::string::npos, text, head, std::string::npos) == 0);
}

void CheckFieldWalk(std::string text, char delimiter) {
  // The walk over '|a|b|c|' the parsers use: every step shortens the text or ends the walk.
  for (;;) {
    const size_t before = text.size();
    const std::string field = ExtractBetween(text, delimiter, delimiter, 1, 0);
    if (text.size() == before) break;
    FUZZ_CHECK(text.size() < before);
  }
}

void CheckCutToken(std::string text, const std::string& separator) {
  // The first tokens are enough; every cut moves the rest of the text.
  for (int n = 0; n < 64 && !text.empty(); ++n) {
    const size_t before = text.size();
    const std::string token = CutToken(text, separator);
    const bool cut = !separator.empty() && token.size() + text.size() < before;
    FUZZ_CHECK(token.size() + (cut ? separator.size() : 0) + text.size() == before);
    FUZZ_CHECK(token.find(separator) == std::string::npos || separator.empty());
  }
}

void CheckReplace(const std::string& original, const std::string& from, const std::string& to) {
  for (bool ignoreCase : {false, true}) {
    std::string text = original;
    if (ignoreCase) ReplaceAllText(text, from, to);
    else ReplaceAll(text, from, to);
    // The reference searches the whole text after each step; keep it to small inputs.
    if (original.size() <= 256) FUZZ_CHECK(text == test::ReplaceByRule(original, from, to, ignoreCase));
    if (!from.empty() && from != to)
      FUZZ_CHECK(text.size() <= original.size() + (original.size() / from.size()) * to.size());
  }
}

void CheckConversions(const std::string& text, int mult) {
  (void)TextToInt(text);
  (void)TextToBool(text);
  const std::string spaceless = RemoveSpaces(text);
  FUZZ_CHECK(spaceless.find_first_of(std::string(" \xA0", 2)) == std::string::npos);
  std::string trimmed = text;
  TrimAtNull(trimmed);
  FUZZ_CHECK(trimmed.find('\0') == std::string::npos && text.compare(0, trimmed.size(), trimmed) == 0);
  FUZZ_CHECK(FileNameNoExt(text).size() <= text.size());
  FUZZ_CHECK(DigitCode(mult, text).size() <= 20);
  const std::string padded = PadLeft(text, static_cast<uint8_t>(mult), '0');
  FUZZ_CHECK(padded.size() == std::max(text.size(), static_cast<size_t>(static_cast<uint8_t>(mult))));

  const std::string upper = UpperCaseCp1250(text), lower = LowerCaseCp1250(text);
  FUZZ_CHECK(upper.size() == text.size() && lower.size() == text.size());
  FUZZ_CHECK(SameTextCp1250(text, upper) && SameTextCp1250(text, lower));
  FUZZ_CHECK(SameTextAscii(text, UpperCaseAscii(text)));

  // Every defined byte of code page 1250 survives the way to UTF-8 and back.
  const std::string utf8 = Cp1250ToUtf8(text);
  const std::string back = Utf8ToCp1250(utf8);
  FUZZ_CHECK(back.size() == text.size());
  for (size_t i = 0; i < text.size(); ++i)
    FUZZ_CHECK(back[i] == text[i] || IsUndefinedCp1250(static_cast<unsigned char>(text[i])));
  (void)Utf8ToCp1250(text);  // the bytes read as UTF-8, valid or not

  size_t total = 0;
  for (const std::string& line : SplitLines(text)) {
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
    total += line.size();
  }
  FUZZ_CHECK(total <= text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const char open = in.ConsumeIntegral<char>(), close = in.ConsumeIntegral<char>();
  const uint8_t del = Mode(in), copy = Mode(in);
  const int mult = in.ConsumeIntegralInRange<int>(-100000, 100000);
  const std::string from = in.ConsumeRandomLengthString(16);
  const std::string to = in.ConsumeRandomLengthString(16);
  const std::string text = in.ConsumeRemainingBytesAsString();

  CheckExtractBetween(text, open, close, del, copy);
  CheckFieldWalk(text, open);
  CheckCutToken(text, from);
  CheckReplace(text, from, to);
  CheckConversions(text, mult);
  return 0;
}
