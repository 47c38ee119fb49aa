#include "report/fr3/property_stream.h"
#include "util/utf8.h"

#include <cstring>

namespace ventor::report::fr3 {

namespace {

// Delphi's TValueType.
enum : uint8_t {
  vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6, vaIdent = 7,
  vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaNil = 13, vaCollection = 14,
  vaSingle = 15, vaCurrency = 16, vaDate = 17, vaWString = 18, vaInt64 = 19, vaUTF8String = 20, vaDouble = 21
};

constexpr int kMaxDepth = 32;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Little-endian reads with bounds checks.
class Cursor {
 public:
  explicit Cursor(std::string_view data) : d_(data) {}
  bool atEnd() const { return p_ >= d_.size(); }
  bool byte(uint8_t& v) {
    if (p_ >= d_.size()) return false;
    v = static_cast<uint8_t>(d_[p_++]);
    return true;
  }
  bool bytes(size_t n, std::string& out) {
    if (d_.size() - p_ < n) return false;
    out.assign(d_.substr(p_, n));
    p_ += n;
    return true;
  }
  template <class T>
  bool le(T& v) {
    if (d_.size() - p_ < sizeof(T)) return false;
    uint64_t acc = 0;
    for (size_t k = 0; k < sizeof(T); ++k) acc |= static_cast<uint64_t>(static_cast<uint8_t>(d_[p_ + k])) << (8 * k);
    p_ += sizeof(T);
    std::memcpy(&v, &acc, sizeof(T));
    return true;
  }
  bool shortString(std::string& out) {
    uint8_t n;
    return byte(n) && bytes(n, out);
  }
  bool longString(std::string& out) {
    int32_t n;
    return le(n) && n >= 0 && bytes(static_cast<size_t>(n), out);
  }

 private:
  std::string_view d_;
  size_t p_ = 0;
};

std::string utf16ToUtf8(std::string_view le) {
  std::string out;
  for (size_t i = 0; i + 1 < le.size(); i += 2) {
    uint32_t c = static_cast<uint8_t>(le[i]) | (static_cast<uint8_t>(le[i + 1]) << 8);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < le.size()) {
      uint32_t lo = static_cast<uint8_t>(le[i + 2]) | (static_cast<uint8_t>(le[i + 3]) << 8);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    util::AppendUtf8(out, c);
  }
  return out;
}

// An 80-bit extended float to double (enough for the designer positions it holds).
double extendedToDouble(const std::string& b) {
  uint64_t mantissa = 0;
  for (int k = 7; k >= 0; --k) mantissa = (mantissa << 8) | static_cast<uint8_t>(b[static_cast<size_t>(k)]);
  const int exponentBits = (static_cast<uint8_t>(b[9]) & 0x7F) << 8 | static_cast<uint8_t>(b[8]);
  const bool negative = static_cast<uint8_t>(b[9]) & 0x80;
  if (exponentBits == 0 && mantissa == 0) return 0;
  if (exponentBits == 0x7FFF) return 0;  // infinities and NaNs carry no position
  double v = static_cast<double>(mantissa);
  int e = exponentBits - 16383 - 63;
  while (e > 0) v *= 2, --e;
  while (e < 0) v /= 2, ++e;
  return negative ? -v : v;
}

// A little-endian integer of X's width as the value.
template <typename X>
bool readInteger(Cursor& c, StreamValue& v) {
  X x;
  if (!c.le(x)) return false;
  v.type = StreamValue::Type::Integer, v.integer = x;
  return true;
}

bool readTagged(Cursor& c, uint8_t tag, StreamValue& v, int depth) {
  if (depth > kMaxDepth) return false;
  using T = StreamValue::Type;
  switch (tag) {
    case vaNull:
    case vaNil: v.type = T::Null; return true;
    case vaList: {
      v.type = T::List;
      for (;;) {
        uint8_t t;
        if (!c.byte(t)) return false;
        if (t == vaNull) return true;
        StreamValue item;
        if (!readTagged(c, t, item, depth + 1)) return false;
        v.items.push_back(std::move(item));
      }
    }
    case vaInt8: return readInteger<int8_t>(c, v);
    case vaInt16: return readInteger<int16_t>(c, v);
    case vaInt32: return readInteger<int32_t>(c, v);
    case vaInt64: return readInteger<int64_t>(c, v);
    case vaExtended: {
      std::string b;
      if (!c.bytes(10, b)) return false;
      v.type = T::Float, v.number = extendedToDouble(b);
      return true;
    }
    case vaSingle: {
      float x;
      if (!c.le(x)) return false;
      v.type = T::Float, v.number = x;
      return true;
    }
    case vaDouble:
    case vaDate: {
      double x;
      if (!c.le(x)) return false;
      v.type = T::Float, v.number = x;
      return true;
    }
    case vaCurrency: {
      int64_t x;
      if (!c.le(x)) return false;
      v.type = T::Float, v.number = static_cast<double>(x) / 10000.0;
      return true;
    }
    case vaString:
      v.type = T::String;
      return c.shortString(v.bytes);
    case vaIdent:
      v.type = T::Identifier;
      return c.shortString(v.bytes);
    case vaFalse:
    case vaTrue: v.type = T::Boolean, v.integer = tag == vaTrue; return true;
    case vaBinary:
      v.type = T::Binary;
      return c.longString(v.bytes);
    case vaLString:
    case vaUTF8String:
      v.type = T::String;
      return c.longString(v.bytes);
    case vaWString: {
      int32_t n;
      std::string raw;
      if (!c.le(n) || n < 0 || n > (1 << 28) || !c.bytes(static_cast<size_t>(n) * 2, raw)) return false;
      v.type = T::String, v.bytes = utf16ToUtf8(raw);
      return true;
    }
    case vaSet: {
      v.type = T::Set;
      for (;;) {
        StreamValue item;
        item.type = T::Identifier;
        if (!c.shortString(item.bytes)) return false;
        if (item.bytes.empty()) return true;
        v.items.push_back(std::move(item));
      }
    }
    case vaCollection: {
      // Items: optional order value, then a list of properties, until vaNull.
      v.type = T::List;
      for (;;) {
        uint8_t t;
        if (!c.byte(t)) return false;
        if (t == vaNull) return true;
        StreamValue item;
        item.type = T::List;
        if (t != vaList) {
          StreamValue order;
          if (!readTagged(c, t, order, depth + 1)) return false;
          if (!c.byte(t) || t != vaList) return false;
        }
        for (;;) {
          uint8_t len;
          if (!c.byte(len)) return false;
          if (len == 0) break;
          std::string propertyName;  // not kept: collections are only skipped over
          if (!c.bytes(len, propertyName)) return false;
          StreamValue val;
          uint8_t vt;
          if (!c.byte(vt) || !readTagged(c, vt, val, depth + 1)) return false;
          item.items.push_back(std::move(val));
        }
        v.items.push_back(std::move(item));
      }
    }
    default: return false;
  }
}

bool readValue(Cursor& c, StreamValue& v, int depth) {
  uint8_t tag;
  return c.byte(tag) && readTagged(c, tag, v, depth);
}

void appendInt32(std::string& out, int32_t v) {
  for (int k = 0; k < 4; ++k) out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
}

}  // namespace

std::optional<std::string> hexDecode(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi << 4 | lo);
  }
  return out;
}

std::string hexEncode(std::string_view bytes) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char b : bytes) {
    out += kDigits[(static_cast<uint8_t>(b) >> 4) & 0xF];
    out += kDigits[static_cast<uint8_t>(b) & 0xF];
  }
  return out;
}

std::optional<std::vector<StreamProperty>> parsePropertyStream(std::string_view bytes) {
  Cursor c(bytes);
  std::vector<StreamProperty> props;
  while (!c.atEnd()) {
    StreamProperty p;
    if (!c.shortString(p.name)) return std::nullopt;
    if (p.name.empty()) break;  // an end marker
    if (!readValue(c, p.value, 0)) return std::nullopt;
    props.push_back(std::move(p));
  }
  return props;
}

void appendShortString(std::string& out, std::string_view s) {
  const size_t n = std::min<size_t>(s.size(), 255);
  out += static_cast<char>(n);
  out.append(s.substr(0, n));
}

void appendBinaryProperty(std::string& out, std::string_view name, std::string_view data) {
  appendShortString(out, name);
  out += static_cast<char>(vaBinary);
  appendInt32(out, static_cast<int32_t>(data.size()));
  out.append(data);
}

void appendStringListProperty(std::string& out, std::string_view name, const std::vector<std::string>& items) {
  appendShortString(out, name);
  out += static_cast<char>(vaList);
  for (const std::string& item : items) {
    out += static_cast<char>(vaList);
    out += static_cast<char>(vaLString);
    appendInt32(out, static_cast<int32_t>(item.size()));
    out += item;
    out += static_cast<char>(vaNull);
  }
  out += static_cast<char>(vaNull);
}

}  // namespace ventor::report::fr3
