// One table, one file: "<TABLE>.FF2", an SQLite database holding the table's rows and its
// own dictionary, so that a table can be copied to another folder as one file.
//
// Inside the file: "ff_fields", "ff_indexes" and "ff_index_fields" hold the dictionary;
// "rows" holds the rows, with the row number "rowno" (the order in which rows were stored)
// and one column per field named by its number ("c0", "c1", ...), so no name from outside
// ever becomes part of SQL. Every index of the dictionary is a real SQLite index on "rows".
#pragma once

#include <string>
#include <string_view>

#include "db/dictionary.h"

namespace ventor::db {

class Connection;

inline constexpr int kMaxTableNameLength = 31;

// ASCII letters, digits and underscores, not beginning with a digit.
bool IsIdentifier(std::string_view name);
// The name a table is created and found under: cut to 31 characters, with its first "."
// and the three characters after it removed ("HLAVICKA.FF2" is "HLAVICKA").
std::string TableBaseName(std::string_view tableName);
// The file name of a table in its folder: the base name in upper case and ".FF2", so that,
// as on the system the packages come from, names that differ in case are one table.
// Throws DbError when the base name is not an identifier.
std::string TableFileName(std::string_view tableName);

// Creates the table file in folder from the dictionary, replacing a table of that name: the
// new file is written under a temporary name and renamed over the old one. Throws DbError.
void CreateTableFile(const std::string& folder, std::string_view tableName, const Dictionary& dict);

// Column names of "rows".
std::string FieldColumn(int field);  // "c0", quoted
inline constexpr const char* kRowNoColumn = "\"rowno\"";
inline constexpr const char* kRowsTable = "\"rows\"";

// Opens a table file for reading and writing with the settings for temporary data, checks
// that it is a table file and reads its dictionary. Throws DbError.
Connection OpenTableFile(const std::string& path, Dictionary& dict);

}  // namespace ventor::db
