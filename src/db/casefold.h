// Comparison of UTF-8 texts without regard to letter case.
//
// The letters folded are those of ASCII and of code page 1250, the code page the packages
// are written in, so "Č" equals "č" and "Ł" equals "ł". Nothing else is folded: accents
// stay significant ("a" is not "á"). The order is that of the folded code points, which
// is what the case-insensitive indexes of the table files sort by. Invalid UTF-8 never
// fails: a stray byte compares as a character of its own.
#pragma once

#include <string_view>

namespace ventor::db {

// < 0, 0 or > 0 as a sorts before, with or after b.
int CompareNoCase(std::string_view a, std::string_view b);
inline bool SameNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

}  // namespace ventor::db
