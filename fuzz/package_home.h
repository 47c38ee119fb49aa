// A program folder of its own for the targets that load packages: working folders, settings,
// the message catalogue of the shipped home and the data modules a conversion uses.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "package/dm_FF.h"
#include "package/dm_FF_database.h"
#include "package/dm_fr.h"
#include "package/folders.h"
#include "package/globals.h"
#include "package/loader.h"
#include "temp_dir.h"
#include "util/U_Registry.h"
#include "util/formats.h"
#include "util/registry_store.h"
#include "util/text_file.h"

namespace ventor::fuzz {

// A program folder with its working folders, settings of its own and the data modules.
struct PackageHome {
  PackageHome() : store(util::FileRegistryStore::InFolder(home / "registry")) {
    home.Write("SOURCEVENTOR/message.src", util::ReadFileBytes(std::string(VENTOR_SOURCE_DIR) +
                                                                "/home/SOURCEVENTOR/message.src"));
    util::ForceDirectories(home / "brex");
    util::ForceDirectories(home / "pdf");
    package::LayOutFolders(home.path());
    if (!package::CreateWorkFolders().empty()) std::abort();
    util::SetRegistryStore(&store);
    resources::SetProgressPresenter(&progress);
    util::Formats() = util::CzechFormats();
    package::Globals().pdfTarget.outputDir = home / "pdf/";
    package::Globals().pdfTarget.fileName = "out.pdf";
  }
  test::TempDir home;
  util::FileRegistryStore store;
  QuietMessages messages;
  resources::NoProgress progress;
  package::TdmFFdatabase database;
  package::TdmFF pool{database};
  package::TdmFR fr;
  package::HeadlessPreviewPresenter preview;
  package::LoaderHost host;
  package::LoaderContext ctx{database, pool, fr, preview, host};
};

}  // namespace ventor::fuzz
