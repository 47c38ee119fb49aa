// Text and token functions on 8-bit strings holding code page 1250.
//
// Every bracketed text format of the program (packages, structure lines, message and menu
// files, catalogues, settings files) is cut apart with ExtractBetween and CutToken. Positions
// in the comments are counted from 1, as the formats' documentation counts them. A missing
// delimiter is never an error: the functions report it through their results.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ventor::util {

// The byte that separates fields inside one value and stands for a line break in data values.
inline constexpr char kFieldSep = '\x87';  // "‡" in code page 1250

// Cuts the piece between the first Open and the first Close out of Text. DeleteMode chooses
// what is removed from Text (0 piece with both delimiters, 1 keeps Open, 10 keeps Close,
// 11 keeps both, 255 nothing); CopyMode chooses what is returned (0 the piece alone,
// 10 piece and Close, 255 the whole text, others the piece with both delimiters; with
// DeleteMode 0 CopyMode 2 returns the piece alone). Returns the piece, empty when a
// delimiter is missing or Close stands before Open; Text is then unchanged.
std::string ExtractBetween(std::string& text, char open, char close, uint8_t deleteMode,
                           uint8_t copyMode);

// Splits off the text before the first Separator; Text loses the token and the separator.
// Without a separator (an empty one never occurs) the token is the whole text.
std::string CutToken(std::string& text, const std::string& separator);

// Replaces occurrences of Old by New from the left. A replacement that contains Old stops
// the loop after it, so 'b' by 'bb' in 'abcb' gives 'abbcb'.
void ReplaceAll(std::string& text, const std::string& oldText, const std::string& newText);
// The same, finding Old without regard to the case of the ASCII letters.
void ReplaceAllText(std::string& text, const std::string& oldText, const std::string& newText);

// Text with C prepended until it is Width characters long.
std::string PadLeft(const std::string& text, uint8_t width, char c);

// A 32-bit integer in decimal (optional sign) or hexadecimal ('$', 'x', 'X', '0x', '0X');
// spaces and no-break spaces are ignored; anything else, or an overflow, gives 0.
int32_t TextToInt(const std::string& text);

// True when the first character is '-', '1', 'T' or 't'.
bool TextToBool(const std::string& text);

// Text without spaces (32) and no-break spaces (160).
std::string RemoveSpaces(const std::string& text);

// Cuts Text before its first NUL byte.
void TrimAtNull(std::string& text);

// The file-name part of Path (after the last '\', '/' or ':') without its last extension.
std::string FileNameNoExt(const std::string& path);

// A code of at most 20 decimal digits derived from Text; names the settings files.
std::string DigitCode(int mult, const std::string& text);

// The value of the first Key=Value entry of the file whose key equals Key (case-insensitive
// in code page 1250); empty when there is none or the file does not exist. A file that
// exists but cannot be read throws FileError.
std::string ReadKeyValue(const std::string& key, const std::string& fileName);

// Replaces or appends Key=Value entries and rewrites the whole file with CR LF line ends,
// atomically (temporary file beside it, then rename). False when Keys is empty. A file
// that cannot be read or written, and a key or value holding a line break (which the file
// cannot hold), throw FileError; the file is then unchanged.
bool WriteKeyValues(const std::vector<std::string>& keys, const std::vector<std::string>& values,
                    const std::string& fileName);

// Upper-cases the letters of code page 1250 (Czech, Slovak and the other Central European
// letters included), as the platform's locale-aware upper-casing does.
char UpperCp1250(char c);
std::string UpperCaseCp1250(const std::string& text);
std::string LowerCaseCp1250(const std::string& text);
// ASCII-only upper-casing.
std::string UpperCaseAscii(const std::string& text);
// Comparison without regard to letter case, in code page 1250.
bool SameTextCp1250(const std::string& a, const std::string& b);
// Comparison without regard to the case of the ASCII letters alone; fits UTF-8 texts too.
bool SameTextAscii(std::string_view a, std::string_view b);

// The most characters of an outside text (a line of a package or a list) a message quotes.
inline constexpr size_t kExcerptLength = 200;
// The text as a message quotes it: cut after kExcerptLength characters, with "…" (0x85) in
// place of the rest, so that a line of megabytes never floods a message.
std::string Excerpt(std::string_view text);

}  // namespace ventor::util
