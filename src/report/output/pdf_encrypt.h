// AES-256 (R6) protection of a finished PDF file, through qpdf.
//
// Kept apart from the PDF writer and free of the engine's headers: qpdf 11.3's headers do not
// compile as C++20 with clang (JSON.hh holds a vector of a type that is incomplete where the
// vector's now constexpr destructor is defined), so clang builds this one file as C++17.
#pragma once

#include <string>

namespace ventor::report::detail {

struct PdfPermissions {
  bool print = true, modify = true, copy = true, annotate = true;
};

// Reads input and writes the encrypted file to output atomically, once the encrypted bytes
// open with each password. Throws qpdf's exceptions (std::runtime_error), std::runtime_error
// when qpdf warns about the input (it is our own output, which must be clean) or when a
// password would not open the result, and util::FileError.
void encryptPdfFile(const std::string& input, const std::string& output, const std::string& userPassword,
                    const std::string& ownerPassword, const PdfPermissions& allow);

}  // namespace ventor::report::detail
