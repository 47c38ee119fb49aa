// How LoadDataArea reads one line of a package's data area.
//
// A line is classified by its first bracketed marker: the text from its first "[" to the
// first "]" of the line (when that "]" comes later), compared without regard to case. A
// column line is recognised by its first "<name>" pair, or, when that gives no name, by its
// first "{name}" pair; the value is the rest of the line as read, with that pair removed.
// These functions read any bytes without reading out of bounds.
#pragma once

#include <string>
#include <string_view>

namespace ventor::package {

struct DataAreaMarker {
  bool found = false;
  bool dataArea = false;  // the marker contains "[DATAAREA]"
  bool table = false;     // the marker contains "[TABLE]"
  size_t begin = 0, end = 0;  // the marker's range in the line, "]" excluded from end
};

DataAreaMarker MarkerOf(std::string_view line);

// The table a "[TABLE]" line names: the first "<name>" of the line without its marker.
std::string TableNameOf(std::string_view line, const DataAreaMarker& marker);

class ColumnLine {
 public:
  enum Kind { None, Value, File };
  // Reads a line; name() and rest() stay valid until the next parse and while line lives.
  Kind parse(std::string_view line);
  std::string_view name() const { return name_; }
  std::string_view rest() const { return rest_; }

 private:
  bool cut(char open, char close);
  std::string_view name_, rest_;
  std::string nameBuf_, restBuf_;
};

}  // namespace ventor::package
