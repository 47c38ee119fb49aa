#include "package/pdf_password.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pdf_check.h"
#include "report/output/pdf.h"
#include "report/pages/prepared.h"
#include "temp_dir.h"

using namespace ventor::package;

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(PdfPassword, PreparedAsSaslPrepPreparesIt) {
  const struct {
    std::string given, prepared;
  } cases[] = {
      {"", ""},
      {"heslo", "heslo"},
      {"čtenář", "čtenář"},
      {"a\u00A0b\u3000c", "a b c"},        // other blanks become the blank
      {"x\u00ADy\u200Bz\uFEFF", "xyz"},    // soft hyphens and zero-width characters go
      {"\uFB01le", "file"},                // compatibility forms are decomposed (NFKC)
      {"A\u030A", "\u00C5"},               // and composed
      {Repeat("a", 127), Repeat("a", 127)},
      {Repeat("č", 63), Repeat("č", 63)},  // 126 bytes
  };
  for (const auto& c : cases) EXPECT_EQ(PreparePdfPassword(c.given), c.prepared) << c.given;
}

TEST(PdfPassword, WhatAes256CannotTakeIsRefused) {
  for (const std::string& refused : {Repeat("a", 128), Repeat("č", 64), std::string("tab\there"),
                                     std::string("bell\x07"), std::string("\xC4"), std::string("x\u200Ey"),
                                     std::string("\uE000")})
    EXPECT_THROW(PreparePdfPassword(refused), PdfPasswordError) << refused;
  try {
    PreparePdfPassword(Repeat("č", 64));
  } catch (const PdfPasswordError& e) {
    EXPECT_STREQ(e.what(),
                 "Heslo PDF má 128 bajtů; šifrování AES-256 dovoluje nejvýše 127 bajtů v kódování UTF-8 (písmeno s "
                 "diakritikou zabírá dva). Zkraťte je.");
  }
}

TEST(PdfPassword, NothingIsCommittedThatThePasswordsWouldNotOpen) {
  // A password beyond the rules, handed to the encryption unprepared: the encrypted bytes do
  // not open with it, so no file appears.
  ventor::test::TempDir dir;
  const std::string plain = dir / "plain.pdf", encrypted = dir / "encrypted.pdf";
  ventor::report::PreparedReport empty(0);
  empty.begin({});
  empty.finish(0);
  ventor::report::exportPdf(empty, plain, {});
  ventor::report::PdfOptions o;
  o.userPassword = o.ownerPassword = Repeat("a", 130);
  EXPECT_THROW(ventor::report::protectPdf(plain, encrypted, o), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(encrypted));
  o.userPassword = o.ownerPassword = Repeat("a", 127);
  ventor::report::protectPdf(plain, encrypted, o);
  EXPECT_SOUND_PDF(plain);
  EXPECT_SOUND_PDF(encrypted, o.userPassword);
}

}  // namespace
