// The typed key-value store that stands in for the Windows registry.
//
// Keys are paths of names joined by '\' below a root (the user's or the computer's), compared
// without regard to letter case; each key holds named values of a type. Integers (REG_DWORD)
// and strings (REG_SZ, REG_EXPAND_SZ) stay distinct, so a reader always learns what type a
// value was written with. Names and texts are code page 1250 bytes, as in the text layer.
//
// FileRegistryStore keeps each root in one readable text file, much like a registry export:
//
//   [HKEY_CURRENT_USER\Software\DUNO\Ventor\Program]
//   "FormLeft"=dword:00000078
//   "InstallPath"="/opt/ventor/"
//   @="the key's default value"
//   "Path"=expand:"%HOME%/bin"
//   "Blob"=hex(3):01,02,ff
//
// The file is UTF-8; inside quotes, \\ \" and \xHH (a code page 1250 byte) are escapes. Every
// operation reads the file again and every write rewrites it atomically, so other processes
// see changes at once and a crash never leaves half a file.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ventor::util {

enum class RegistryRoot : uint32_t {
  ClassesRoot = 0x80000000,
  CurrentUser = 0x80000001,
  LocalMachine = 0x80000002,
};
inline constexpr RegistryRoot HKEY_CURRENT_USER = RegistryRoot::CurrentUser;
inline constexpr RegistryRoot HKEY_LOCAL_MACHINE = RegistryRoot::LocalMachine;

// "HKEY_CURRENT_USER" and the like; empty for a value that names no root.
std::string RegistryRootName(RegistryRoot root);

inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_MULTI_SZ = 7;

struct RegValue {
  uint32_t type = REG_SZ;
  // The text of REG_SZ and REG_EXPAND_SZ (no terminating NUL), the raw bytes of other types;
  // REG_DWORD uses `dword` instead.
  std::string data;
  uint32_t dword = 0;

  static RegValue String(std::string text, uint32_t type = REG_SZ) { return {type, std::move(text), 0}; }
  static RegValue Dword(uint32_t value) { return {REG_DWORD, {}, value}; }
  bool IsString() const { return type == REG_SZ || type == REG_EXPAND_SZ; }
};

// A registry operation that failed: a value of the wrong type, a missing value read as an
// integer, a value that could not be written. The message is UTF-8 Czech.
class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A key path the store can hold: no control characters. Empty names between backslashes are
// ignored, so "Software\DUNO\" and "\Software\DUNO" name the same key; "" is the root itself.
bool ValidKeyPath(const std::string& key);

class RegistryStore {
 public:
  virtual ~RegistryStore() = default;
  // Readers never throw: an unreadable store reads as one without keys.
  virtual bool KeyExists(RegistryRoot root, const std::string& key) = 0;
  // The names of the key's values in the order they were first written; none for a missing key.
  virtual std::vector<std::string> ValueNames(RegistryRoot root, const std::string& key) = 0;
  virtual std::optional<RegValue> ReadValue(RegistryRoot root, const std::string& key,
                                            const std::string& name) = 0;
  // Whether keys under the root can be created and written (the store is writable).
  virtual bool CanWrite(RegistryRoot root) = 0;
  // Writes the value, creating the key and its parents; throws RegistryError when it cannot.
  virtual void WriteValue(RegistryRoot root, const std::string& key, const std::string& name,
                          const RegValue& value) = 0;
};

// One file per root: HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE; other roots hold no keys.
class FileRegistryStore : public RegistryStore {
 public:
  FileRegistryStore(std::string userFile, std::string machineFile);
  // The two files inside one folder (HKEY_CURRENT_USER.reg, HKEY_LOCAL_MACHINE.reg).
  static FileRegistryStore InFolder(const std::string& folder);
  // $VENTOR_REGISTRY_DIR when it is set; otherwise the user's file under the XDG config
  // folder ($XDG_CONFIG_HOME or ~/.config) and the computer's under /etc/xdg, both in a
  // subfolder "ventor" and named registry.reg.
  static FileRegistryStore Default();

  bool KeyExists(RegistryRoot root, const std::string& key) override;
  std::vector<std::string> ValueNames(RegistryRoot root, const std::string& key) override;
  std::optional<RegValue> ReadValue(RegistryRoot root, const std::string& key, const std::string& name) override;
  bool CanWrite(RegistryRoot root) override;
  void WriteValue(RegistryRoot root, const std::string& key, const std::string& name,
                  const RegValue& value) override;

  const std::string& FileOf(RegistryRoot root) const;

 private:
  std::string userFile_;
  std::string machineFile_;
};

// The store the registry functions use. Until one is installed, FileRegistryStore::Default().
RegistryStore& CurrentRegistryStore();
// Installs a store (not owned; nullptr restores the default) and returns the previous one.
RegistryStore* SetRegistryStore(RegistryStore* store);

}  // namespace ventor::util
