// Dates of package files as the report list shows, filters and sorts them.
//
// The process has one current short date format and date separator (util::Formats()). The
// date texts of package files come in the user's format or in a guessed one: GuessDateFormat
// switches the process to the shape of a text (dd.mm.yyyy, yyyy-mm-dd or dd-mm-yyyy) and keeps
// what was in force, so that RestoreDateFormat can put it back. A successful
// DateTextToCompact leaves the guessed format in force for every later parse and format.
#pragma once

#include <string>

namespace ventor::util {

// What the last GuessDateFormat found in force; empty and NUL before the first guess.
extern std::string SavedShortDateFormat;
extern char SavedDateSeparator;

// Keeps the current format and separator, then sets them from the shape of text: a text with
// a '-' as its 5th character is yyyy-mm-dd, as its 3rd dd-mm-yyyy, elsewhere dd.mm.yyyy with
// the separator '-'; a text without '-' is dd.mm.yyyy with '.'.
void GuessDateFormat(const std::string& text);
// Puts back what GuessDateFormat kept; nothing before the first guess.
void RestoreDateFormat();
// The date of text as yyyymmdd (2012-03-05 and 05.03.2012 both give 20120305); empty when the
// text is empty or not a date, and the format in force before the call is restored.
std::string DateTextToCompact(const std::string& text);
// The date of text, read as dd.mm.yyyy (which stays the current format) with the current
// separator, as yyyy.mm.dd; empty when the text is empty or not a date.
std::string DateTextToDotted(const std::string& text);
// The file's modification date (local time) in the current short date format. Throws
// FileError when the file cannot be opened.
std::string FileDateText(const std::string& fileName);

}  // namespace ventor::util
