// PDF conversion without a preview: one package, a list of packages, or a list with
// passwords, from the package folder into a PDF output folder below the program folder.
//
// A list file (code page 1250) names one package a line by its base name, without ".brex".
// In a protected list a line may also hold, anywhere in it and each cut out before the rest
// is used: a note in braces "{...}" (ignored), the owner password in guillemets "«...»"
// (0xAB, 0xBB) and the user password between a double dagger and a dagger "‡...†" (0x87,
// 0x86). What is left, spaces included, is the base name.
//
// Output subfolders and package names come from other programs: one that would lead out of
// the program folder, or out of the package folder, is refused, so that a job notice can
// never make the program read or write elsewhere on the disk. That holds for symbolic links
// placed inside those folders as much as for "..".
#pragma once

#include <string>
#include <vector>

#include "package/globals.h"
#include "package/loader.h"

namespace ventor::package {

// What a conversion shows on the main window: the information panel and the progress bar.
class ConversionView {
 public:
  virtual ~ConversionView() = default;
  virtual void ShowInfo(const std::string& utf8Text) = 0;
  virtual void HideInfo() = 0;
  // Shows the bar with the range 0..max at position 0.
  virtual void ShowProgress(int max) = 0;
  virtual void StepProgress() = 0;
  virtual void HideProgress() = 0;
};

// The information text of the panel.
inline constexpr const char* kConvertingText = "Převádím data do PDF souborů";

// One package of a list.
struct ListEntry {
  std::string baseName;  // code page 1250, as the list writes it
  std::string ownerPassword, userPassword;
};

// The lines of a list file: code page 1250, or UTF-8 when the file begins with the UTF-8
// byte-order mark, which is skipped (the lines then become code page 1250). Throws
// util::FileError.
std::vector<std::string> ReadListFile(const std::string& path);
// The entries of a list file's lines; in a protected list each line is taken apart as above.
// Empty lines name no package and give no entry. Reads any bytes.
std::vector<ListEntry> ListEntries(const std::vector<std::string>& lines, bool protectedList);
ListEntry ParseProtectedLine(std::string line);

struct ConversionResult {
  bool started = false;  // false: the output folder was refused or could not be created
  int packages = 0;      // packages the conversion tried
  int converted = 0;     // of them, those that gave a PDF
  bool allConverted() const { return started && converted == packages; }
};

// The common start: the PDF output folder for outSub is set as the current target's folder
// and created when missing, and the panel shows the information text. False, the panel
// hidden, when the folder would lie outside the program folder (a message that says so) or
// cannot be created ("NoCreateDir" with the folder).
bool StartConversion(ConversionView& view, const std::string& outSub);
// The end of a started conversion: the panel and the bar hidden, and what conversions killed
// meanwhile left in the output folder removed.
void EndConversion(ConversionView& view);

// Converts one package of the package folder into the current target's folder under the PDF
// name given, with passwords when the type is kLoadPdfProtected. A name that would lead out
// of the package folder, or a PDF out of the output folder, is refused with a message that
// says so. True when the PDF was written.
bool ConvertPackage(LoaderContext& ctx, const std::string& packageFileName, const std::string& pdfFileName,
                    const std::string& ownerPassword, const std::string& userPassword, uint8_t type);

// One package, named by its file name; the PDF's name is the file name with every ".brex"
// replaced by ".pdf" (letter case significant).
ConversionResult ConvertPackageToPdf(LoaderContext& ctx, ConversionView& view, const std::string& fileName,
                                     const std::string& outSub);
// The packages of the list file dir + listFile.
ConversionResult ConvertListToPdf(LoaderContext& ctx, ConversionView& view, const std::string& dir,
                                  const std::string& listFile, const std::string& outSub);
// The packages of a protected list file, each with its passwords.
ConversionResult ConvertListToPdfProtected(LoaderContext& ctx, ConversionView& view, const std::string& dir,
                                           const std::string& listFile, const std::string& outSub);

}  // namespace ventor::package
