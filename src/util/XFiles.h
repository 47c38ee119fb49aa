// The program's version record, and small facts about files and the computer.
#pragma once

#include <cstdint>
#include <string>

namespace ventor::util {

// Reads the running program's version record. The record is compiled into the program from
// the build (the project's version, company, description and legal notice), under the
// translation 040504E2: Czech, code page 1250.
class TXFileVersion {
 public:
  // The record's value of that name, compared without regard to case: "FileVersion",
  // "ProductVersion", "ProductName", "CompanyName", "FileDescription", "LegalCopyright".
  // Code page 1250; empty for a name the record lacks.
  std::string GetVersionString(const std::string& name) const;
  // Language and code page of the record as eight hexadecimal digits.
  std::string GetTranslation() const;
};

// The file's size in bytes (at most 2^31-1); 0 when it does not exist or cannot be opened.
int32_t GetFileSizeBytes(const std::string& fileName);
// Deletes the file, also when it is read-only; nothing when it does not exist. Never throws.
void ForceDeleteFile(const std::string& fileName);
// The computer's name (code page 1250, at most 15 characters, without a domain); empty when
// it cannot be read.
std::string GetComputerNameText();

}  // namespace ventor::util
