// Files dated for the tests of the package list and of removing old packages.
#pragma once

#include <gtest/gtest.h>

#include <utime.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "temp_dir.h"
#include "util/datetime.h"

namespace ventor::test {

// Sets the file's modification time (utime) to the given hour of the local day `day` (a day
// number of util::Today()'s kind).
inline void SetFileDay(const std::string& path, int32_t day, int hour = 12) {
  const util::CivilDate d = util::DecodeDate(day);
  std::tm tm{};
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_hour = hour;
  tm.tm_isdst = -1;
  const time_t t = std::mktime(&tm);
  const utimbuf times{t, t};
  ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

// A package of the source (empty: a first line without the marker) in a folder, dated daysAgo.
inline std::string WritePackage(const TempDir& dir, const std::string& name, const std::string& source, int daysAgo) {
  const std::string first = source.empty() ? "[TableName]X" : "[EXTPROGRAM]" + source;
  const std::string path = dir.Write(name, first + "\r\n[TableName]X\r\n[DATAAREA]\r\n");
  SetFileDay(path, util::Today() - daysAgo);
  return path;
}

// The date daysAgo as the list shows it, yyyy.mm.dd.
inline std::string ListDate(int daysAgo) {
  const util::CivilDate d = util::DecodeDate(util::Today() - daysAgo);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", d.year, d.month, d.day);
  return buf;
}

}  // namespace ventor::test
