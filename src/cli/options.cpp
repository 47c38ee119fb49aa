#include "cli/options.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "util/text_file.h"

namespace ventor::cli {

namespace {

// Hides a secret in argv: the process list then shows x's of the same length.
void Scrub(char* text) {
  for (; *text; ++text) *text = 'x';
}

// A whole number from min to max.
bool ParseNumber(const std::string& text, int min, int max, int& number) {
  int v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < min || v > max) return false;
  number = v;
  return true;
}

}  // namespace

bool ResolvePasswords(Options& o, std::string& error) {
  std::optional<std::string> owner, user;
  if (!o.passwordFile.empty()) {
    std::string text;
    try {
      text = util::ReadFileBytes(o.passwordFile);
    } catch (const util::FileError& e) {
      error = e.what();
      return false;
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    for (const std::string& line : util::SplitLines(text)) {
      if (line.empty()) continue;
      const size_t eq = line.find('=');
      const std::string key = line.substr(0, eq);
      if (eq != std::string::npos && key == "owner") owner = line.substr(eq + 1);
      else if (eq != std::string::npos && key == "user") user = line.substr(eq + 1);
      else {
        // The line itself may be a password: never quote it.
        error = "Soubor s hesly " + o.passwordFile + " smí obsahovat jen řádky owner=HESLO a user=HESLO.";
        return false;
      }
    }
  }
  auto fromEnv = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v && *v ? std::optional<std::string>(v) : std::nullopt;
  };
  if (!o.ownerPassword) o.ownerPassword = owner ? owner : fromEnv("VENTOR_OWNER_PASSWORD");
  if (!o.userPassword) o.userPassword = user ? user : fromEnv("VENTOR_USER_PASSWORD");
  return true;
}

const char* UsageText() {
  return "Použití: ventorctl [VOLBY] PŘÍKAZ ...\n"
         "\n"
         "  convert BALÍČEK [-o VÝSTUP] [--format pdf|txt|csv|html|jpeg|png] [--dpi N] [--strict]\n"
         "                  [--owner-password HESLO] [--user-password HESLO] [--password-file SOUBOR]\n"
         "      převede jeden tiskový balíček (.brex); bez -o vznikne soubor vedle balíčku;\n"
         "      --dpi N: rozlišení obrázků jpeg a png (36 až 600, jinak 96), pro tisk např. 300\n"
         "  convert --list SEZNAM --out-subfolder PODSLOŽKA [--protected] [-j N] [--strict]\n"
         "      převede balíčky ze seznamu (ze složky brex/) do PDF v podsložce programu;\n"
         "      --protected: seznam s hesly, -j N: N balíčků najednou\n"
         "  inspect BALÍČEK\n"
         "      načte balíček a vypíše jeho tabulky, řádky a chyby jako JSON\n"
         "  notify --command N --folder SLOŽKA/ --file SOUBOR [--out-subfolder PODSLOŽKA] [--note TEXT]\n"
         "         [--flag-a B] [--flag-b B] [--minimise] [--start] [--wait]\n"
         "      ohlásí běžícímu tiskovému manažeru úlohu (1 náhled, 2 a 3 seznam do PDF, 4 seznam\n"
         "      s hesly, 5 jeden balíček do PDF); --start: spustí ho, když neběží; --wait: počká,\n"
         "      až je úloha otevřena nebo převedena\n"
         "  notify --frame-stdin | --frame-hex ČÍSLICE [--start] [--wait]\n"
         "      pošle kód příkazu (4 bajty) a záznam (292 bajtů) ze standardního vstupu,\n"
         "      nebo zapsané 592 šestnáctkovými číslicemi\n"
         "  notify --socket\n"
         "      vypíše cestu k soketu tiskového manažera\n"
         "\n"
         "  --home SLOŽKA     složka programu (jinak $VENTOR_HOME, jinak složka programu ventorctl);\n"
         "                    musí existovat, pokud ji nemá vytvořit --create-home\n"
         "  --create-home     vytvoří chybějící složku programu\n"
         "  --locale JMÉNO    formáty, jimiž sestavy zobrazují čísla a data, např. cs_CZ\n"
         "                    (jinak $VENTOR_LOCALE, jinak prostředí uživatele)\n"
         "  --package-locale JMÉNO\n"
         "                    formáty, v nichž jsou zapsána data balíčků (jinak $VENTOR_PACKAGE_LOCALE,\n"
         "                    jinak nastavení PackageLocale, jinak cs_CZ)\n"
         "  --strict          balíček, jehož některé hodnoty nejdou načíst, se nepřevede\n"
         "                    (bez --strict se takové hodnoty jen vypíší)\n"
         "\n"
         "Hesla PDF (šifrování AES-256) smějí mít nejvýše 127 bajtů v kódování UTF-8. Volby\n"
         "--owner-password a --user-password vidí krátce po spuštění v seznamu procesů i ostatní\n"
         "uživatelé počítače: hesla raději předejte souborem --password-file (řádky owner=HESLO\n"
         "a user=HESLO) nebo proměnnými prostředí VENTOR_OWNER_PASSWORD a VENTOR_USER_PASSWORD.\n"
         "\n"
         "Návratový kód: 0 vše převedeno, 1 některý balíček se nepodařilo převést, 2 chybné volání,\n"
         "128 + číslo signálu (143 SIGTERM, 130 SIGINT, 129 SIGHUP) převod přerušen, rozpracované\n"
         "soubory smazány.\n"
         "U notify: 0 úloha přijata (s --wait otevřena nebo převedena), 1 načtení nebo převod selhal,\n"
         "2 chybné volání, 3 tiskový manažer neběží nebo neodpovídá, 4 úloha odmítnuta (chybný záznam,\n"
         "prázdné jméno či složka, soubor neexistuje), 5 úloha jen zapsána do seznamu (otevřený návrhář).\n";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    char* secret = nullptr;  // the argv text holding a password value
    std::optional<std::string> inlineValue;
    if (arg.rfind("--", 0) == 0) {
      if (const size_t eq = arg.find('='); eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        secret = argv[i] + eq + 1;
        arg.resize(eq);
      }
    } else if (arg.size() > 2 && arg.rfind("-j", 0) == 0) {
      inlineValue = arg.substr(2);
      arg = "-j";
    }
    auto value = [&](std::string& out) {
      if (inlineValue) {
        out = *inlineValue;
        return true;
      }
      if (i + 1 >= argc) {
        error = "Volba " + arg + " potřebuje hodnotu.";
        return false;
      }
      out = argv[++i];
      secret = argv[i];
      return true;
    };
    std::string v;
    if (arg == "--home") {
      if (!value(o.home)) return std::nullopt;
    } else if (arg == "--create-home") {
      o.createHome = true;
    } else if (arg == "--locale") {
      if (!value(o.locale)) return std::nullopt;
    } else if (arg == "--package-locale") {
      if (!value(o.packageLocale)) return std::nullopt;
    } else if (arg == "-o" || arg == "--output") {
      if (!value(o.output)) return std::nullopt;
    } else if (arg == "--format") {
      if (!value(o.format)) return std::nullopt;
    } else if (arg == "--owner-password" || arg == "--user-password") {
      if (!value(v)) return std::nullopt;
      (arg == "--owner-password" ? o.ownerPassword : o.userPassword) = v;
      Scrub(secret);
    } else if (arg == "--password-file") {
      if (!value(o.passwordFile)) return std::nullopt;
    } else if (arg == "--list") {
      if (!value(o.list)) return std::nullopt;
    } else if (arg == "--out-subfolder") {
      if (!value(v)) return std::nullopt;
      o.outSubfolder = v;
    } else if (arg == "-j" || arg == "--jobs") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, 1, 64, o.jobs)) {
        error = "Počet úloh (-j) musí být číslo od 1 do 64.";
        return std::nullopt;
      }
    } else if (arg == "--dpi") {
      if (!value(v)) return std::nullopt;
      // 600 dpi makes an A4 page of 140 MB in memory; more is no longer an image to keep.
      if (!ParseNumber(v, 36, 600, o.dpi)) {
        error = "Rozlišení obrázků (--dpi) musí být číslo od 36 do 600.";
        return std::nullopt;
      }
    } else if (arg == "--frame-hex") {
      if (!value(v)) return std::nullopt;
      o.frameHex = v;
    } else if (arg == "--command" || arg == "--folder" || arg == "--file" || arg == "--note" || arg == "--flag-a" ||
               arg == "--flag-b") {
      if (!value(v)) return std::nullopt;
      (arg == "--command" ? o.noticeCommand
       : arg == "--folder" ? o.folder
       : arg == "--file"   ? o.file
       : arg == "--note"   ? o.note
       : arg == "--flag-a" ? o.flagA
                           : o.flagB) = v;
    } else if (arg == "--minimise" || arg == "--minimize") {
      o.minimise = true;
    } else if (arg == "--start") {
      o.start = true;
    } else if (arg == "--wait") {
      o.wait = true;
    } else if (arg == "--frame-stdin") {
      o.frameStdin = true;
    } else if (arg == "--socket") {
      o.printSocket = true;
    } else if (arg == "--protected") {
      o.protectedList = true;
    } else if (arg == "--strict") {
      o.strict = true;
    } else if (arg == "--worker") {
      o.worker = true;
    } else if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "Neznámá volba " + arg + ".";
      return std::nullopt;
    } else if (o.command.empty()) {
      o.command = arg;
    } else {
      o.positional.push_back(arg);
    }
  }
  return o;
}

}  // namespace ventor::cli
