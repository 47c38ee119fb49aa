#include "cli/options.h"

#include <charconv>
#include <cstring>

namespace ventor::cli {

namespace {

// Hides a secret in argv: the process list then shows x's of the same length.
void Scrub(char* text) {
  for (; *text; ++text) *text = 'x';
}

bool ParseJobs(const std::string& text, int& jobs) {
  int v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < 1 || v > 64) return false;
  jobs = v;
  return true;
}

}  // namespace

const char* UsageText() {
  return "Použití: ventorctl [--home SLOŽKA] [--locale JMÉNO] PŘÍKAZ ...\n"
         "\n"
         "  convert BALÍČEK [-o VÝSTUP] [--format pdf|txt|csv|html|jpeg|png]\n"
         "                  [--owner-password HESLO] [--user-password HESLO]\n"
         "      převede jeden tiskový balíček (.brex); bez -o vznikne soubor vedle balíčku\n"
         "  convert --list SEZNAM --out-subfolder PODSLOŽKA [--protected] [-j N]\n"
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
         "  --home SLOŽKA   složka programu (jinak $VENTOR_HOME, jinak složka programu ventorctl)\n"
         "  --locale JMÉNO  formáty čísel a dat, např. cs_CZ (jinak $VENTOR_LOCALE, jinak systém)\n"
         "\n"
         "Návratový kód: 0 vše převedeno, 1 některý balíček se nepodařilo převést, 2 chybné volání.\n"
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
    } else if (arg == "--locale") {
      if (!value(o.locale)) return std::nullopt;
    } else if (arg == "-o" || arg == "--output") {
      if (!value(o.output)) return std::nullopt;
    } else if (arg == "--format") {
      if (!value(o.format)) return std::nullopt;
    } else if (arg == "--owner-password" || arg == "--user-password") {
      if (!value(v)) return std::nullopt;
      (arg == "--owner-password" ? o.ownerPassword : o.userPassword) = v;
      Scrub(secret);
    } else if (arg == "--list") {
      if (!value(o.list)) return std::nullopt;
    } else if (arg == "--out-subfolder") {
      if (!value(v)) return std::nullopt;
      o.outSubfolder = v;
    } else if (arg == "-j" || arg == "--jobs") {
      if (!value(v)) return std::nullopt;
      if (!ParseJobs(v, o.jobs)) {
        error = "Počet úloh (-j) musí být číslo od 1 do 64.";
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
