// Settings and registry facts: the one place through which the program keeps its settings.
//
// A setting lives in a section ("Program" for the program's own choices, the empty section for
// the install path and version). Until InitSettingsFiles runs, sections are registry keys
// below RegRoot\RegBaseKey+RegProgramKey; from then on each section is a key=value file in
// the folder "reg/" beside the program, named after the program and a per-computer code, so
// that every computer starting the program from a shared folder keeps settings of its own.
// The registry (see util/registry_store.h) stays in use for facts that are not this program's
// settings: the maker's other tools, the user's language, the Acrobat version.
//
// Texts are code page 1250; registry key paths use '\'; SettingsDir is a native path.
#pragma once

#include <cstdint>
#include <string>

#include "util/registry_store.h"

namespace ventor::util {

extern RegistryRoot RegRoot;            // HKEY_CURRENT_USER
extern std::string RegBaseKey;          // "Software\DUNO"
extern std::string RegProgramKey;       // "\Programs"; start-up sets "\Ventor"
extern std::string RegSection;          // "" or "\" + section name
extern std::string SettingsDir;         // set by InitSettingsFiles, ends with '/'
extern std::string SettingsFilePrefix;  // set by InitSettingsFiles, e.g. "ventor(0001508...)."
extern bool SettingsInFiles;            // true once InitSettingsFiles has run

// Mode: 0 reads (Value is the default), 1 writes Value; any other mode neither reads nor
// writes and returns Value. Missing or malformed data reads as the default, a settings-file
// value that is not an integer as 0. Write failures throw FileError or RegistryError.
int32_t SettingInteger(const std::string& section, const std::string& name, int32_t value, uint8_t mode);
// A string setting of the current RegSection.
std::string SettingString(const std::string& name, const std::string& value, uint8_t mode);
// A string setting of the named section.
std::string SettingSectionString(const std::string& section, const std::string& name, const std::string& value,
                                 uint8_t mode);

// Switches every setting to the settings files: SettingsDir := folder of exeName + "reg/",
// SettingsFilePrefix := file name of exeName without ".exe" + "(" + DigitCode(3, volumeText)
// + ").". On the first start on a computer the registry section Program is copied into its file.
// Temporaries that killed writers left in the folder are removed (util/temporaries.h).
void InitSettingsFiles(const std::string& exeName, const std::string& volumeText);
// Copies every value of the registry section (HKEY_LOCAL_MACHINE when it can be opened for
// writing, else HKEY_CURRENT_USER) into the file filePrefix + section; a section without
// values gives a file holding one empty line. Leaves RegSection at "\" + section.
void CopyRegistryToSettingsFile(const std::string& filePrefix, const std::string& section);

// At RegRoot\RegBaseKey+RegProgramKey+RegSection. The readers never throw: a missing key
// gives the default, a failed read -1 or "". The writers do nothing when the key can't be
// created and throw RegistryError when the value can't be set.
int32_t RegReadInteger(const std::string& name, int32_t defaultValue);
void RegWriteInteger(const std::string& name, int32_t value);
std::string RegReadString(const std::string& name, const std::string& defaultValue);
void RegWriteString(const std::string& name, const std::string& value);

// At an explicit root and key. A key that can't be opened gives the default; an integer read
// throws RegistryError for a missing value or one of another type, a string read for a value
// that is not a string (a missing one reads as ""). An empty name is the key's default value.
int32_t RegKeyReadInteger(RegistryRoot root, const std::string& key, const std::string& name,
                          int32_t defaultValue);
void RegKeyWriteInteger(RegistryRoot root, const std::string& key, const std::string& name, int32_t value);
std::string RegKeyReadString(RegistryRoot root, const std::string& key, const std::string& name,
                             const std::string& defaultValue);
void RegKeyWriteString(RegistryRoot root, const std::string& key, const std::string& name,
                       const std::string& value);
// The string value cut at its first NUL, or the default unless the value exists as a string.
// Never throws.
std::string RegQueryText(RegistryRoot root, const std::string& key, const std::string& name,
                         const std::string& defaultValue);
// The string at RegBaseKey + subKey + subKey2, from RegRoot's root first and, when that is
// empty, from the other of HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER.
std::string RegReadBothRoots(const std::string& subKey, const std::string& subKey2, const std::string& name);

// "Česky" or "Slovensky" (code page 1250) for the locale RegRoot\Control Panel\International
// holds ("00000405", "0000041B"); empty otherwise.
std::string GetLanguageName();
// The first digit of the registered Acrobat version of FDF documents; 0 when there is none.
int GetAcrobatFirstDigit();
// A version text such as 11.0.0 read out of the FDF document's Read (or Open) verb.
std::string GetAcrobatVersion();
std::string GetAcrobatVerbText();

}  // namespace ventor::util
