#include "app/startup.h"

#include "util/U_Registry.h"
#include "util/U_String.h"
#include "util/cp1250.h"
#include "util/restore.h"
#include "util/text_file.h"

namespace ventor::app {

namespace {

constexpr const char* kProgramSection = "Program";
constexpr uint8_t kRead = 0;
constexpr uint8_t kWrite = 1;

bool EndsWithBrex(const std::string& arg) {
  return arg.size() > 5 && util::SameTextAscii(std::string_view(arg).substr(arg.size() - 5), ".brex");
}

}  // namespace

Switches ParseSwitches(const std::vector<std::string>& args) {
  Switches s;
  for (const std::string& arg : args) {
    // The switches are ASCII, so upper-casing the ASCII letters finds them in any encoding.
    const std::string upper = util::UpperCaseAscii(arg);
    if (upper.find("/STOP") != std::string::npos) s.stop = true;
    if (upper.find("/MEM") != std::string::npos) s.mem = true;
    if (upper.find("/MOJE") != std::string::npos) s.moje = true;
    if (upper.find("/ERRORS") != std::string::npos) s.errors = true;
  }
  return s;
}

ProgramArguments ParseProgramArguments(const std::vector<std::string>& argv) {
  ProgramArguments a;
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (arg == "--home" && i + 1 < argv.size()) {
      a.home = argv[++i];
      continue;
    }
    if (arg.rfind("--home=", 0) == 0) {
      a.home = arg.substr(7);
      continue;
    }
    if (arg == "--screenshot" && i + 1 < argv.size()) {
      a.screenshot = argv[++i];
      continue;
    }
    if (arg == "--help" || arg == "-h") a.help = true;
    else if (arg == "--version") a.version = true;
    else if (EndsWithBrex(arg) && util::FileExists(arg)) a.packages.push_back(arg);
    a.all.push_back(arg);
  }
  return a;
}

const char* UsageText() {
  return "Použití: ventor [--home SLOŽKA] [/MOJE] [/ERRORS] [/MEM] [/STOP] [BALÍČEK.brex]\n"
         "\n"
         "  --home SLOŽKA  složka programu (jinak $VENTOR_HOME, jinak složka programu)\n"
         "  /MOJE          autorský režim (stránka \"Private\")\n"
         "  /ERRORS        zobrazí příkazy \"Chyby\" a \"Errors\"\n"
         "  /MEM           v titulku okna zobrazí volnou paměť\n"
         "  /STOP          program se po spuštění hned ukončí\n"
         "  --screenshot SOUBOR  uloží obrázek hlavního okna (PNG) a skončí\n"
         "\n"
         "Přepínače lze psát malými i velkými písmeny, i několik v jednom argumentu.\n"
         "Běží-li program už, přenese se do popředí jeho okno.\n";
}

std::string GroupDigits(uint64_t value, const std::string& separator) {
  const std::string digits = std::to_string(value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

std::string CaptionText(const std::string& version, bool showFreeMemory, std::optional<uint64_t> freeBytes) {
  std::string caption = "Tiskový manažer Ventor " + version;
  if (showFreeMemory) caption += " (free mem = " + (freeBytes ? GroupDigits(*freeBytes) : std::string("?")) + " Byte)";
  return caption;
}

WindowSettings ReadWindowSettings() {
  WindowSettings w;
  try {
    w.formLeft = util::SettingInteger(kProgramSection, "FormLeft", 0, kRead);
    w.formTop = util::SettingInteger(kProgramSection, "FormTop", 0, kRead);
    w.formHeight = util::SettingInteger(kProgramSection, "FormHeight", kDesignedHeight, kRead);
    w.viewSeznam = util::SettingInteger(kProgramSection, "ViewSeznam", 0, kRead);
    w.viewSeznamDate = util::SettingInteger(kProgramSection, "ViewSeznamDate", 0, kRead);
  } catch (const util::FileError&) {
    w = WindowSettings();
    w.unreadable = true;
  }
  return w;
}

bool WriteWindowPlace(int left, int top, int height) {
  try {
    util::SettingInteger(kProgramSection, "FormLeft", left, kWrite);
    util::SettingInteger(kProgramSection, "FormTop", top, kWrite);
    util::SettingInteger(kProgramSection, "FormHeight", height, kWrite);
    return true;
  } catch (const util::FileError&) {
    return false;
  } catch (const util::RegistryError&) {
    return false;
  }
}

int StartTop(int formTop, int workAreaBottom) { return formTop < workAreaBottom ? formTop : 0; }

std::string InstallPathQuestion(const std::string& p, const std::string& s) {
  return "Zjistil jsem, že program Ventor je pravděpodobně nainstalovaný\n"
         "v počítači na více místech:\n\n"
         "1. " + p + " - adresář právě spuštěného programu\n"
         "2. " + s + " - původní adresář z registru\n\n"
         "Mám nahradit \"původní adresář\" programu Ventor \"adresářem spuštěného programu\" ?";
}

void CheckInstallPath(const std::string& programDir, const std::string& version, const Question& ask) {
  util::Restore<std::string> keepSection(util::RegSection);
  util::RegSection.clear();
  const std::string p = util::Utf8ToCp1250(programDir);
  const std::string s = util::SettingString("InstallPath", p, kRead);
  bool replace = true;
  if (util::UpperCaseAscii(p) != util::UpperCaseAscii(s))
    replace = ask(kInstallQuestionCaption, InstallPathQuestion(programDir, util::Cp1250ToUtf8(s)));
  util::Restore<util::RegistryRoot> keepRoot(util::RegRoot);
  // Both roots, as the tools of the maker look in either; with the settings files in use
  // both rounds write the same file.
  for (util::RegistryRoot root : {util::HKEY_CURRENT_USER, util::HKEY_LOCAL_MACHINE}) {
    util::RegRoot = root;
    util::SettingString("InstallVersion", util::Utf8ToCp1250(version), kWrite);
    if (replace) util::SettingString("InstallPath", p, kWrite);
  }
}

ModePresentation PresentMode(bool privateMode, bool showChecked, bool startedPrivate) {
  ModePresentation m{};
  m.privatePage = privateMode;
  m.mmPrivateVisible = privateMode || startedPrivate;
  if (privateMode) m.mmCreateChecked = true;
  else m.mmShowChecked = true;
  const bool show = m.mmShowChecked.value_or(showChecked);
  m.authorItemsVisible = privateMode;
  m.openfr3Shortcut = privateMode;
  m.userItemsVisible = !privateMode;
  m.listFiltersVisible = show;
  m.emptyInfoLabels = privateMode;
  return m;
}

std::string PrinterListText(const std::vector<std::string>& names, const std::string& defaultName) {
  std::string list = "V systému byly nalezeny tiskárny:           \r\n";
  for (const std::string& name : names) list += "    - " + name + (name == defaultName ? " (výchozí)" : "") + "\r\n";
  return list;
}

EnterAction EnterKeyAction(bool privateMode, bool ctrl, bool otherModifiers) {
  if (otherModifiers) return EnterAction::None;
  if (privateMode) return ctrl ? EnterAction::Design : EnterAction::Preview;
  return ctrl ? EnterAction::None : EnterAction::OpenSelected;
}

}  // namespace ventor::app
