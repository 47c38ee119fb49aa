// The binary property streams that .fr3 files embed as hexadecimal text in attributes whose
// names end in "PropData": the dataset, variable and style lists of older files and the
// image data of pictures. A stream is a sequence of named values in Delphi's streaming form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ventor::report::fr3 {

// A value of a property stream. Lists hold their items; strings and binary data their bytes.
struct StreamValue {
  enum class Type { Null, List, Integer, Float, String, Identifier, Boolean, Binary, Set };
  Type type = Type::Null;
  int64_t integer = 0;  // Integer; Boolean 0/1
  double number = 0;    // Float
  std::string bytes;    // String (UTF-8 when the stream said so, else as stored), Identifier, Binary
  std::vector<StreamValue> items;  // List; Set (identifiers)
};

struct StreamProperty {
  std::string name;
  StreamValue value;
};

// "0A1B..." to bytes; nullopt for an odd length or a character that is not a hex digit.
std::optional<std::string> hexDecode(std::string_view hex);
// Bytes as upper-case hex digits.
std::string hexEncode(std::string_view bytes);

// Parses a whole stream; nullopt when it is cut short or malformed (never reads past the end).
std::optional<std::vector<StreamProperty>> parsePropertyStream(std::string_view bytes);

// Stream writers for the forms the writer needs.
void appendShortString(std::string& out, std::string_view s);  // length byte + bytes (max 255)
void appendBinaryProperty(std::string& out, std::string_view name, std::string_view data);
// A list property whose items are one-string lists: the form of the dataset, variable and
// style lists.
void appendStringListProperty(std::string& out, std::string_view name, const std::vector<std::string>& items);

}  // namespace ventor::report::fr3
