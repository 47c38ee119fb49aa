// The typed values of the program's data: what the database's tables hold, what datasets
// hand to the report engine and what its expressions compute with.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace ventor::util {

// Fixed point with four decimals: 12.5 is 125000.
struct Currency {
  int64_t scaled = 0;
  friend bool operator==(Currency, Currency) = default;
};
// Day number from 1899-12-30 (see util/datetime.h).
struct Date {
  int32_t days = 0;
  friend bool operator==(Date, Date) = default;
};
// Milliseconds since midnight.
struct Time {
  int32_t ms = 0;
  friend bool operator==(Time, Time) = default;
};
// Milliseconds since 1899-12-30 00:00.
struct DateTime {
  int64_t ms = 0;
  friend bool operator==(DateTime, DateTime) = default;
};
// Binary content (pictures, byte arrays).
struct Bytes {
  std::string data;
  friend bool operator==(const Bytes&, const Bytes&) = default;
};

// A typed value; text is UTF-8. The default value is null.
using Value = std::variant<std::monostate, bool, int64_t, double, Currency, Date, Time, DateTime, std::string, Bytes>;

inline bool IsNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

}  // namespace ventor::util
