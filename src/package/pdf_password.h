// Passwords of protected PDFs as AES-256 (R6) encryption takes them.
//
// A reader prepares the password typed in with SASLprep and uses the first 127 bytes of its
// UTF-8 form. We prepare it the same way (non-ASCII blanks become blanks, characters that are
// commonly mapped to nothing go, NFKC normalisation) and refuse what the rules do not allow
// instead of cutting it: a password cut in the middle of a letter opens the file in no
// reader, and one cut anywhere else would not be the password the user knows.
#pragma once

#include <stdexcept>
#include <string>

namespace ventor::package {

inline constexpr size_t kMaxPdfPasswordBytes = 127;

// A password that AES-256 encryption cannot take; the text (Czech) says why.
class PdfPasswordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The prepared password (UTF-8). Throws PdfPasswordError for text that is not UTF-8, holds
// control or other prohibited characters, or is longer than 127 bytes once prepared.
std::string PreparePdfPassword(const std::string& utf8);

}  // namespace ventor::package
