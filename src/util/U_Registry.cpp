#include "util/U_Registry.h"

#include <vector>

#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/restore.h"
#include "util/temporaries.h"
#include "util/text_file.h"

namespace ventor::util {

RegistryRoot RegRoot = HKEY_CURRENT_USER;
std::string RegBaseKey = "Software\\DUNO";
std::string RegProgramKey = "\\Programs";
std::string RegSection;
std::string SettingsDir;
std::string SettingsFilePrefix;
bool SettingsInFiles = false;

namespace {

// One opened key, as the registry class of the platform the settings come from offers it:
// opened with full access (creating it or not) or read-only; reads of the wrong type throw.
class RegKey {
 public:
  explicit RegKey(RegistryRoot root) : store_(CurrentRegistryStore()), root_(root) {}

  // Full access: the store must be writable, as a key of the computer's root is for an
  // administrator only.
  bool Open(const std::string& key, bool canCreate) {
    open_ = ValidKeyPath(key) && store_.CanWrite(root_) && (canCreate || store_.KeyExists(root_, key));
    key_ = key;
    return open_;
  }
  bool OpenReadOnly(const std::string& key) {
    open_ = ValidKeyPath(key) && store_.KeyExists(root_, key);
    key_ = key;
    return open_;
  }

  std::vector<std::string> ValueNames() const { return open_ ? store_.ValueNames(root_, key_) : std::vector<std::string>{}; }

  std::string ReadString(const std::string& name) const {
    auto v = Read(name);
    if (!v) return {};
    if (!v->IsString()) throw RegistryError(TypeMessage(name));
    return v->data;
  }
  int32_t ReadInteger(const std::string& name) const {
    auto v = Read(name);
    if (!v) throw RegistryError("Hodnota registru \"" + Cp1250ToUtf8(name) + "\" neexistuje");
    if (v->type != REG_DWORD) throw RegistryError(TypeMessage(name));
    return static_cast<int32_t>(v->dword);
  }
  void WriteString(const std::string& name, const std::string& value) { Write(name, RegValue::String(value)); }
  void WriteInteger(const std::string& name, int32_t value) { Write(name, RegValue::Dword(static_cast<uint32_t>(value))); }

 private:
  std::optional<RegValue> Read(const std::string& name) const {
    if (!open_) throw RegistryError("Klíč registru není otevřen");
    return store_.ReadValue(root_, key_, name);
  }
  void Write(const std::string& name, const RegValue& value) {
    if (!open_) throw RegistryError("Klíč registru není otevřen");
    store_.WriteValue(root_, key_, name, value);
  }
  static std::string TypeMessage(const std::string& name) {
    return "Hodnota registru \"" + Cp1250ToUtf8(name) + "\" má jiný datový typ";
  }

  RegistryStore& store_;
  RegistryRoot root_;
  std::string key_;
  bool open_ = false;
};

std::string CurrentKey() { return RegBaseKey + RegProgramKey + RegSection; }

std::string WithBackslash(const std::string& s) { return s.empty() || s[0] == '\\' ? s : "\\" + s; }

// The settings file of a section. A name ending in dots or blanks loses them, as the file
// system the settings folders come from keeps such names, so the empty section's file is
// "ventor(code)" and not "ventor(code).".
std::string SettingsFile(const std::string& prefix, const std::string& section) {
  std::string path = prefix + section;
  while (!path.empty() && (path.back() == '.' || path.back() == ' ') && path.size() > ExtractFilePath(path).size())
    path.pop_back();
  return path;
}

std::string AsciiLetters(const std::string& s) {
  std::string out;
  for (char c : s)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
  return out;
}

std::string FileStoreString(const std::string& file, const std::string& name, const std::string& value,
                            uint8_t mode) {
  if (mode == 0) {
    std::string t = ReadKeyValue(name, file);
    return t.empty() ? value : t;
  }
  if (mode == 1) WriteKeyValues({name}, {value}, file);
  return value;
}

std::string RegistryString(const std::string& name, const std::string& value, uint8_t mode) {
  if (mode == 0) {
    std::string t = RegReadString(name, value);
    return t.empty() ? value : t;
  }
  if (mode == 1) RegWriteString(name, value);
  return value;
}

const std::string kAcrobatClass = "Software\\Classes\\AcroExch.FDFDoc";

// The text of the FDF document's Read verb, or of its Open verb when that is empty.
std::string ReadAcrobatVerb() {
  std::string t = RegKeyReadString(HKEY_LOCAL_MACHINE, kAcrobatClass + "\\shell\\Read", "", "");
  if (t.empty()) t = RegKeyReadString(HKEY_LOCAL_MACHINE, kAcrobatClass + "\\shell\\Open", "", "");
  return t;
}

}  // namespace

int32_t SettingInteger(const std::string& section, const std::string& name, int32_t value, uint8_t mode) {
  if (mode > 1) return value;
  if (SettingsInFiles) {
    const std::string file = SettingsFile(SettingsDir + SettingsFilePrefix, section);
    if (mode == 1) {
      WriteKeyValues({name}, {std::to_string(value)}, file);
      return value;
    }
    const std::string t = ReadKeyValue(name, file);
    return t.empty() ? value : TextToInt(t);
  }
  Restore<std::string> keep(RegSection);
  RegSection = WithBackslash(section);
  if (mode == 1) {
    RegWriteInteger(name, value);
    return value;
  }
  const int32_t r = RegReadInteger(name, value);
  if (r != -1) return r;
  RegWriteInteger(name, value);
  return value;
}

std::string SettingString(const std::string& name, const std::string& value, uint8_t mode) {
  if (SettingsInFiles)
    return FileStoreString(SettingsFile(SettingsDir + SettingsFilePrefix, AsciiLetters(RegSection)), name, value, mode);
  return RegistryString(name, value, mode);
}

std::string SettingSectionString(const std::string& section, const std::string& name, const std::string& value,
                                 uint8_t mode) {
  if (SettingsInFiles) return FileStoreString(SettingsFile(SettingsDir + SettingsFilePrefix, section), name, value, mode);
  Restore<std::string> keepSection(RegSection);
  Restore<std::string> keepProgram(RegProgramKey);
  RegSection = WithBackslash(section);
  RegProgramKey = WithBackslash(RegProgramKey);
  return RegistryString(name, value, mode);
}

void InitSettingsFiles(const std::string& exeName, const std::string& volumeText) {
  SettingsInFiles = false;
  SettingsDir = ExtractFilePath(exeName) + "reg/";
  ForceDirectories(SettingsDir);
  RemoveStaleTemporaries(SettingsDir);  // of a writer killed before it renamed its file
  std::string name = ExtractFileName(exeName);
  ReplaceAllText(name, ".EXE", "");
  SettingsFilePrefix = name + "(" + DigitCode(3, volumeText) + ").";
  if (!FileExists(SettingsFile(SettingsDir + SettingsFilePrefix, "Program")))
    CopyRegistryToSettingsFile(SettingsDir + SettingsFilePrefix, "Program");
  SettingsInFiles = true;
}

void CopyRegistryToSettingsFile(const std::string& filePrefix, const std::string& section) {
  Restore<RegistryRoot> keepRoot(RegRoot);
  RegSection = "\\" + section;
  const std::string file = SettingsFile(filePrefix, section);

  std::vector<std::string> names;
  RegRoot = HKEY_LOCAL_MACHINE;
  RegKey machine(RegRoot);
  if (machine.Open(CurrentKey(), false)) {
    names = machine.ValueNames();
  } else {
    RegRoot = HKEY_CURRENT_USER;
    RegKey user(RegRoot);
    if (user.Open(CurrentKey(), false)) names = user.ValueNames();
  }

  bool copied = false;
  for (const auto& name : names) {
    RegKey key(RegRoot);
    if (!key.Open(CurrentKey(), false)) continue;
    std::string text;
    try {
      text = key.ReadString(name);
    } catch (const RegistryError&) {
      try {
        text = std::to_string(key.ReadInteger(name));
      } catch (const RegistryError&) {
        continue;  // binary and multi-string values have no settings-file form
      }
    }
    WriteKeyValues({name}, {text}, file);
    copied = true;
  }
  if (!copied) WriteKeyValues({std::string()}, {}, file);
}

int32_t RegReadInteger(const std::string& name, int32_t defaultValue) {
  try {
    return RegKeyReadInteger(RegRoot, CurrentKey(), name, defaultValue);
  } catch (const RegistryError&) {
    return -1;
  }
}

void RegWriteInteger(const std::string& name, int32_t value) { RegKeyWriteInteger(RegRoot, CurrentKey(), name, value); }

std::string RegReadString(const std::string& name, const std::string& defaultValue) {
  try {
    return RegKeyReadString(RegRoot, CurrentKey(), name, defaultValue);
  } catch (const RegistryError&) {
    return {};
  }
}

void RegWriteString(const std::string& name, const std::string& value) {
  RegKeyWriteString(RegRoot, CurrentKey(), name, value);
}

int32_t RegKeyReadInteger(RegistryRoot root, const std::string& key, const std::string& name, int32_t defaultValue) {
  RegKey k(root);
  if (!k.Open(key, false)) return defaultValue;
  return k.ReadInteger(name);
}

void RegKeyWriteInteger(RegistryRoot root, const std::string& key, const std::string& name, int32_t value) {
  RegKey k(root);
  if (k.Open(key, true)) k.WriteInteger(name, value);
}

std::string RegKeyReadString(RegistryRoot root, const std::string& key, const std::string& name,
                             const std::string& defaultValue) {
  RegKey k(root);
  if (!k.OpenReadOnly(key)) return defaultValue;
  return k.ReadString(name);
}

void RegKeyWriteString(RegistryRoot root, const std::string& key, const std::string& name, const std::string& value) {
  RegKey k(root);
  if (k.Open(key, true)) k.WriteString(name, value);
}

std::string RegQueryText(RegistryRoot root, const std::string& key, const std::string& name,
                         const std::string& defaultValue) {
  RegistryStore& store = CurrentRegistryStore();
  if (!ValidKeyPath(key) || !store.KeyExists(root, key)) return defaultValue;
  auto v = store.ReadValue(root, key, name);
  if (!v || !v->IsString()) return defaultValue;
  std::string text = v->data;
  TrimAtNull(text);
  return text;
}

std::string RegReadBothRoots(const std::string& subKey, const std::string& subKey2, const std::string& name) {
  const std::string key = RegBaseKey + subKey + subKey2;
  std::string r;
  if (RegRoot == HKEY_LOCAL_MACHINE) {
    r = RegKeyReadString(HKEY_LOCAL_MACHINE, key, name, {});
    if (r.empty()) r = RegKeyReadString(HKEY_CURRENT_USER, key, name, {});
  } else if (RegRoot == HKEY_CURRENT_USER) {
    r = RegKeyReadString(HKEY_CURRENT_USER, key, name, {});
    if (r.empty()) r = RegKeyReadString(HKEY_LOCAL_MACHINE, key, name, {});
  }
  return r;
}

std::string GetLanguageName() {
  RegKey k(RegRoot);
  if (!k.OpenReadOnly("Control Panel\\International")) return {};
  const std::string locale = k.ReadString("Locale");
  if (locale == "00000405") return "\xC8" "esky";  // "Česky"
  if (locale == "0000041B") return "Slovensky";
  return {};
}

int GetAcrobatFirstDigit() {
  try {
    const std::string r = RegKeyReadString(HKEY_LOCAL_MACHINE, kAcrobatClass + "\\AcrobatVersion", "", "");
    if (!r.empty() && r[0] >= '0' && r[0] <= '9') return r[0] - '0';
  } catch (const std::exception&) {
  }
  return 0;
}

std::string GetAcrobatVerbText() {
  try {
    return ReadAcrobatVerb();
  } catch (const std::exception&) {
    return {};
  }
}

std::string GetAcrobatVersion() {
  std::string t;
  try {
    t = ReadAcrobatVerb();
  } catch (const std::exception&) {
    return {};
  }
  // Digits and dots make the version; the Roman X and XI of Reader 10 and 11 count too.
  std::string v, w;
  bool dot = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '.') dot = true;
    if (c == '.' || (c >= '0' && c <= '9')) {
      v += c;
      if (!dot) w += c;
    } else if (c == 'X') {
      v += (i + 1 < t.size() && t[i + 1] == 'I') ? "11" : "10";
    }
  }
  if (v.size() == w.size()) v += ".0.0";
  if (v == "11" || v == "10") v += ".0.0";
  return v;
}

}  // namespace ventor::util
