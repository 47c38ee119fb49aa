// A small JSON writer: objects, arrays, strings, exact numbers, indented two spaces a level.
//
// Strings are written as UTF-8; bytes that are not valid UTF-8 become U+FFFD, so the output
// is always a valid document. Numbers are written from their text, so a currency value keeps
// its exact decimals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ventor::cli {

class JsonWriter {
 public:
  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // The key of the next value inside an object.
  void key(std::string_view name);

  void string(std::string_view utf8);
  void integer(int64_t v);
  // A finite double in its shortest exact form; null for NaN and infinities.
  void number(double v);
  // A number given as JSON number text (e.g. "1500.5").
  void numberText(std::string_view text);
  void boolean(bool v);
  void null();

  // The document, with a final line end once the outermost value is closed.
  const std::string& str() const { return out_; }

 private:
  void beforeValue();
  void newline();
  std::string out_;
  struct Level {
    bool object;
    bool empty = true;
  };
  std::vector<Level> stack_;
  bool afterKey_ = false;
};

// The text of a JSON string literal (with its quotes).
std::string JsonQuote(std::string_view utf8);

}  // namespace ventor::cli
