// ventor_make_test_catalogue: writes the test tables of the shipped author catalogues into
// HOME/data/ and their templates into the catalogue folders, from the demo packages of
// HOME/brex/. Run it again after a demo package changed:
//
//   build/tests/authoring/ventor_make_test_catalogue home
//
// One data folder serves every catalogue, so tables that two packages name alike get names
// of their own: the package's table names are changed in its table list, its links, its
// structure blocks, its data area and its template before the package is loaded. The
// catalogues' select.dta and ini.dta are written by hand.
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "package/dm_FF.h"
#include "package/dm_FF_database.h"
#include "package/dm_fr.h"
#include "package/folders.h"
#include "package/globals.h"
#include "package/loader.h"
#include "util/U_String.h"
#include "util/formats.h"
#include "util/text_file.h"

using namespace ventor;

namespace {

struct Demo {
  const char* package;
  const char* catalogue;
  const char* fr3;
  std::vector<std::pair<std::string, std::string>> renames;
};

const Demo kDemos[] = {
    {"faktura.brex", "fr3_DAVoda", "faktura.fr3", {{"HLAVICKA", "FA_HLAVICKA"}, {"POLOZKY", "FA_POLOZKY"}}},
    {"priklad.brex", "fr3_DAVoda", "priklad.fr3", {{"HLAVICKA", "PR_HLAVICKA"}, {"POLOZKY", "PR_POLOZKY"}}},
    {"dodaci_list.brex", "fr3_ZUZire", "dodaci_list.fr3", {{"HLAVICKA", "DL_HLAVICKA"}, {"POLOZKY", "DL_POLOZKY"}}},
    {"cenik.brex", "fr3_ZUZire", "cenik.fr3", {}},
};

bool StartsWithMarker(const std::string& line, const char* marker) {
  return line.size() >= std::char_traits<char>::length(marker) &&
         util::UpperCaseAscii(line.substr(0, std::char_traits<char>::length(marker))) == marker;
}

// The package's lines with its tables renamed where a line names tables: not in data values.
std::string Renamed(const std::string& bytes, const Demo& demo) {
  std::string out;
  bool inTemplate = false;
  for (std::string line : util::SplitLines(bytes)) {
    if (StartsWithMarker(line, "[END_FR3]")) inTemplate = false;
    const bool namesTables = inTemplate || StartsWithMarker(line, "[TABLENAME]") ||
                             StartsWithMarker(line, "[MASTER]") || StartsWithMarker(line, "[STRUCTURETABLE]") ||
                             StartsWithMarker(line, "[TABLE]");
    if (StartsWithMarker(line, "[FR3]")) inTemplate = true;
    if (namesTables)
      for (const auto& [from, to] : demo.renames) line = std::regex_replace(line, std::regex("\\b" + from + "\\b"), to);
    out += line + "\r\n";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Použití: ventor_make_test_catalogue HOME\n");
    return 2;
  }
  const std::string home = util::IncludeTrailingSlash(std::filesystem::absolute(argv[1]).string());
  const std::string data = home + "data/";
  const std::string work = home + "tmp/test-catalogue/";
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(work);
  package::LayOutFolders(home);
  package::Globals().packageTempDir = data;  // the loads create their tables in the data folder
  util::Formats() = util::CzechFormats();
  util::PackageFormats() = util::CzechFormats();

  package::TdmFFdatabase database;
  package::TdmFF pool{database};
  package::TdmFR fr;
  package::HeadlessPreviewPresenter preview;
  package::LoaderHost host;
  package::LoaderContext ctx{database, pool, fr, preview, host};
  int failed = 0;
  for (const Demo& demo : kDemos) {
    util::WriteFileAtomic(work + demo.package, Renamed(util::ReadFileBytes(home + "brex/" + demo.package), demo));
    const package::LoadOutcome out = package::LoadPackageOutcome(ctx, work, demo.package, package::kLoadOnly);
    if (out.result != package::LoadOutcome::Result::Ok || !package::Globals().LoadErrors.empty()) {
      std::fprintf(stderr, "%s: nenačteno (%s)\n", demo.package, out.error.c_str());
      ++failed;
      continue;
    }
    pool.ResetDatasets();
    const std::string catalogue = home + demo.catalogue + "/";
    std::filesystem::create_directories(catalogue);
    std::filesystem::rename(data + out.templateFile, catalogue + demo.fr3);
    std::printf("%s: tabulky v %s, šablona %s%s\n", demo.package, data.c_str(), catalogue.c_str(), demo.fr3);
  }
  std::filesystem::remove_all(work);
  return failed == 0 ? 0 : 1;
}
