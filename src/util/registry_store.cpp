#include "util/registry_store.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/text_file.h"

namespace ventor::util {

namespace {

struct Entry {
  std::string name;
  RegValue value;
};

struct Key {
  std::string path;  // normalised: names joined by single backslashes
  std::vector<Entry> values;
};

// Keys and values are found through two indexes, so that a store file of many keys or
// values reads in linear time.
struct Hive {
  std::vector<Key> keys;
  std::unordered_map<std::string, size_t> byPath;   // upper-cased path -> position in keys
  std::unordered_map<std::string, size_t> byValue;  // ValueSlot() -> position in the key's values
  bool readable = true;
};

// The key's position in fixed width, then the upper-cased value name.
std::string ValueSlot(size_t key, const std::string& name) {
  return std::string(reinterpret_cast<const char*>(&key), sizeof key) + UpperCaseCp1250(name);
}

// The five bytes that code page 1250 leaves undefined: they would not survive UTF-8.
bool IsUndefinedCp1250(unsigned char c) { return c == 0x81 || c == 0x83 || c == 0x88 || c == 0x90 || c == 0x98; }

std::string NormaliseKey(const std::string& key) {
  std::string out;
  out.reserve(key.size());
  for (char c : key) {
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

// True when path is key itself or lies below it.
bool IsAtOrBelow(const std::string& path, const std::string& key) {
  if (key.empty()) return true;
  if (path.size() < key.size()) return false;
  if (!SameTextCp1250(path.substr(0, key.size()), key)) return false;
  return path.size() == key.size() || path[key.size()] == '\\';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Escape(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (ch == '\\' || ch == '"') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F || IsUndefinedCp1250(c)) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out + '"';
}

// Reads a quoted string starting at line[i] == '"'; i ends after the closing quote.
std::optional<std::string> Unescape(const std::string& line, size_t& i) {
  if (i >= line.size() || line[i] != '"') return std::nullopt;
  std::string out;
  for (++i; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      ++i;
      return out;
    }
    if (c != '\\' || i + 1 >= line.size()) {
      out += c;
      continue;
    }
    char e = line[++i];
    if (e == 'x' && i + 2 < line.size() && HexDigit(line[i + 1]) >= 0 && HexDigit(line[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(line[i + 1]) * 16 + HexDigit(line[i + 2]));
      i += 2;
    } else {
      out += e;  // \\ and \" and anything else: the character itself
    }
  }
  return std::nullopt;  // no closing quote
}

std::optional<std::string> ParseHexBytes(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '\t')) ++i;
    if (i == text.size()) break;
    if (i + 1 >= text.size() || HexDigit(text[i]) < 0 || HexDigit(text[i + 1]) < 0) return std::nullopt;
    out += static_cast<char>(HexDigit(text[i]) * 16 + HexDigit(text[i + 1]));
    i += 2;
  }
  return out;
}

std::optional<RegValue> ParseValue(const std::string& text) {
  if (!text.empty() && text[0] == '"') {
    size_t i = 0;
    auto s = Unescape(text, i);
    if (!s) return std::nullopt;
    return RegValue::String(*s);
  }
  if (text.rfind("expand:", 0) == 0) {
    size_t i = 7;
    auto s = Unescape(text, i);
    if (!s) return std::nullopt;
    return RegValue::String(*s, REG_EXPAND_SZ);
  }
  if (text.rfind("dword:", 0) == 0) {
    std::string digits = text.substr(6);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    uint32_t v = 0;
    for (char c : digits) {
      if (HexDigit(c) < 0) return std::nullopt;
      v = v * 16 + static_cast<uint32_t>(HexDigit(c));
    }
    return RegValue::Dword(v);
  }
  uint32_t type = REG_BINARY;
  size_t colon;
  if (text.rfind("hex:", 0) == 0) {
    colon = 3;
  } else if (text.rfind("hex(", 0) == 0) {
    size_t close = text.find("):");
    if (close == std::string::npos || close == 4 || close > 12) return std::nullopt;
    type = 0;
    for (size_t k = 4; k < close; ++k) {
      if (HexDigit(text[k]) < 0) return std::nullopt;
      type = type * 16 + static_cast<uint32_t>(HexDigit(text[k]));
    }
    colon = close + 1;
  } else {
    return std::nullopt;
  }
  auto bytes = ParseHexBytes(text.substr(colon + 1));
  if (!bytes) return std::nullopt;
  if (type == REG_DWORD) {
    if (bytes->size() != 4) return std::nullopt;
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<uint8_t>((*bytes)[static_cast<size_t>(k)]);
    return RegValue::Dword(v);
  }
  return RegValue{type, *bytes, 0};
}

std::string FormatValue(const RegValue& v) {
  char buf[32];
  switch (v.type) {
    case REG_SZ: return Escape(v.data);
    case REG_EXPAND_SZ: return "expand:" + Escape(v.data);
    case REG_DWORD: std::snprintf(buf, sizeof buf, "dword:%08x", v.dword); return buf;
    default: break;
  }
  std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
  std::string out = buf;
  for (size_t k = 0; k < v.data.size(); ++k) {
    std::snprintf(buf, sizeof buf, "%s%02x", k ? "," : "", static_cast<uint8_t>(v.data[k]));
    out += buf;
  }
  return out;
}

void SetValue(Hive& hive, size_t key, const std::string& name, RegValue value) {
  std::vector<Entry>& values = hive.keys[key].values;
  const auto [it, added] = hive.byValue.try_emplace(ValueSlot(key, name), values.size());
  if (added) values.push_back({name, std::move(value)});
  else values[it->second].value = std::move(value);
}

size_t FindOrAddKey(Hive& hive, const std::string& path) {
  const auto [it, added] = hive.byPath.try_emplace(UpperCaseCp1250(path), hive.keys.size());
  if (added) hive.keys.push_back({path, {}});
  return it->second;
}

Hive ParseHive(const std::string& fileBytes, const std::string& rootName) {
  Hive hive;
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t current = kNone;  // the key whose values follow
  const std::vector<std::string> lines = SplitLines(Utf8ToCp1250(fileBytes));
  for (size_t n = 0; n < lines.size(); ++n) {
    std::string line = lines[n];
    // A trailing backslash continues a long line, as in registry exports.
    while (!line.empty() && line.back() == '\\' && n + 1 < lines.size()) {
      line.pop_back();
      const std::string& next = lines[++n];
      size_t start = next.find_first_not_of(" \t");
      if (start != std::string::npos) line += next.substr(start);
    }
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos || line[b] == ';') continue;
    line.erase(0, b);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line[0] == '[') {
      current = kNone;
      size_t close = line.rfind(']');
      if (close == std::string::npos || close == 0) continue;
      std::string path = line.substr(1, close - 1);
      std::string first = path.substr(0, path.find('\\'));
      if (SameTextCp1250(first, rootName)) {
        path.erase(0, first.size());
      } else if (UpperCaseAscii(first).rfind("HKEY_", 0) == 0) {
        continue;  // a key of another root does not belong in this file
      }
      if (!ValidKeyPath(path)) continue;
      current = FindOrAddKey(hive, NormaliseKey(path));
      continue;
    }
    if (current == kNone) continue;
    std::string name;
    size_t i = 0;
    if (line[0] == '@') {
      i = 1;
    } else {
      auto quoted = Unescape(line, i);
      if (!quoted) continue;
      name = *quoted;
    }
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size() || line[i] != '=') continue;
    ++i;
    while (i < line.size() && line[i] == ' ') ++i;
    if (auto value = ParseValue(line.substr(i))) SetValue(hive, current, name, std::move(*value));
  }
  return hive;
}

std::string FormatHive(const Hive& hive, const std::string& rootName) {
  std::string out = "; Ventor registry store, " + rootName + ".\n";
  for (const auto& key : hive.keys) {
    out += "\n[" + rootName + (key.path.empty() ? "" : "\\" + key.path) + "]\n";
    for (const auto& e : key.values)
      out += (e.name.empty() ? std::string("@") : Escape(e.name)) + "=" + FormatValue(e.value) + "\n";
  }
  return Cp1250ToUtf8(out);
}

Hive LoadHive(const std::string& file, const std::string& rootName) {
  if (file.empty() || !FileExists(file)) return {};
  try {
    return ParseHive(ReadFileBytes(file), rootName);
  } catch (const FileError&) {
    Hive h;
    h.readable = false;
    return h;
  }
}

// The nearest folder of p that exists (p itself included); "" when none does or a file
// stands in the way.
std::string NearestExistingFolder(std::string p) {
  if (p.empty()) p = ".";
  for (;;) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (DirectoryExists(p)) return p;
    if (::access(p.c_str(), F_OK) == 0) return {};  // a file stands where a folder must go
    size_t slash = p.find_last_of('/');
    if (slash == std::string::npos) return DirectoryExists(".") ? "." : "";
    if (slash == 0) return DirectoryExists("/") ? "/" : "";
    p.erase(slash);
  }
}

}  // namespace

std::string RegistryRootName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegistryRoot::CurrentUser: return "HKEY_CURRENT_USER";
    case RegistryRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
  }
  return {};
}

bool ValidKeyPath(const std::string& key) {
  for (char ch : key) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || IsUndefinedCp1250(c) || ch == '[' || ch == ']') return false;
  }
  return true;
}

FileRegistryStore::FileRegistryStore(std::string userFile, std::string machineFile)
    : userFile_(std::move(userFile)), machineFile_(std::move(machineFile)) {}

FileRegistryStore FileRegistryStore::InFolder(const std::string& folder) {
  const std::string dir = IncludeTrailingSlash(folder);
  return FileRegistryStore(dir + "HKEY_CURRENT_USER.reg", dir + "HKEY_LOCAL_MACHINE.reg");
}

FileRegistryStore FileRegistryStore::Default() {
  if (const char* dir = std::getenv("VENTOR_REGISTRY_DIR"); dir && *dir) return InFolder(dir);
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    config = IncludeTrailingSlash(home) + ".config";
  }
  return FileRegistryStore(config.empty() ? std::string() : IncludeTrailingSlash(config) + "ventor/registry.reg",
                           "/etc/xdg/ventor/registry.reg");
}

const std::string& FileRegistryStore::FileOf(RegistryRoot root) const {
  static const std::string none;
  if (root == HKEY_CURRENT_USER) return userFile_;
  if (root == HKEY_LOCAL_MACHINE) return machineFile_;
  return none;
}

bool FileRegistryStore::KeyExists(RegistryRoot root, const std::string& key) {
  if (FileOf(root).empty()) return false;
  const std::string k = NormaliseKey(key);
  if (k.empty()) return true;
  for (const auto& entry : LoadHive(FileOf(root), RegistryRootName(root)).keys)
    if (IsAtOrBelow(entry.path, k)) return true;
  return false;
}

std::vector<std::string> FileRegistryStore::ValueNames(RegistryRoot root, const std::string& key) {
  std::vector<std::string> names;
  const std::string k = NormaliseKey(key);
  for (const auto& entry : LoadHive(FileOf(root), RegistryRootName(root)).keys) {
    if (entry.path.size() == k.size() && SameTextCp1250(entry.path, k)) {
      for (const auto& e : entry.values) names.push_back(e.name);
      break;
    }
  }
  return names;
}

std::optional<RegValue> FileRegistryStore::ReadValue(RegistryRoot root, const std::string& key,
                                                     const std::string& name) {
  const std::string k = NormaliseKey(key);
  for (const auto& entry : LoadHive(FileOf(root), RegistryRootName(root)).keys) {
    if (entry.path.size() == k.size() && SameTextCp1250(entry.path, k)) {
      for (const auto& e : entry.values)
        if (SameTextCp1250(e.name, name)) return e.value;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

bool FileRegistryStore::CanWrite(RegistryRoot root) {
  const std::string& file = FileOf(root);
  if (file.empty()) return false;
  if (FileExists(file)) {
    if (::access(file.c_str(), R_OK | W_OK) != 0) return false;
  } else if (::access(file.c_str(), F_OK) == 0) {
    return false;  // something other than a file stands in the way
  }
  // The rewrite renames a temporary file inside the folder, which the folder must allow.
  const std::string folder = NearestExistingFolder(ExtractFilePath(file));
  return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

void FileRegistryStore::WriteValue(RegistryRoot root, const std::string& key, const std::string& name,
                                   const RegValue& value) {
  const std::string& file = FileOf(root);
  const std::string rootName = RegistryRootName(root);
  if (!ValidKeyPath(key)) throw RegistryError("Neplatný klíč registru: " + Cp1250ToUtf8(key));
  if (!CanWrite(root)) throw RegistryError("Do registru " + rootName + " nelze zapisovat (" + file + ")");
  Hive hive = LoadHive(file, rootName);
  if (!hive.readable) throw RegistryError("Registr " + rootName + " nelze přečíst (" + file + ")");
  SetValue(hive, FindOrAddKey(hive, NormaliseKey(key)), name, value);
  try {
    const std::string folder = ExtractFilePath(file);
    if (!folder.empty()) ForceDirectories(folder);
    WriteFileAtomic(file, FormatHive(hive, rootName));
  } catch (const FileError& e) {
    throw RegistryError(std::string("Hodnotu registru nelze zapsat: ") + e.what());
  }
}

namespace {
RegistryStore* gInstalled = nullptr;
}

RegistryStore& CurrentRegistryStore() {
  if (gInstalled) return *gInstalled;
  static FileRegistryStore fallback = FileRegistryStore::Default();
  return fallback;
}

RegistryStore* SetRegistryStore(RegistryStore* store) {
  RegistryStore* old = gInstalled;
  gInstalled = store;
  return old;
}

}  // namespace ventor::util
