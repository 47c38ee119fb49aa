// Whole packages of any bytes through the loader, as a conversion runs them: scan, tables,
// links, data area, template, fill and PDF. A load ends with a result (a keyed message or a
// fault's text for what cannot be loaded), never with a crash or an exception.
#include <cstddef>
#include <cstdint>
#include <memory>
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

using namespace ventor;

namespace {

class QuietProgress : public resources::ProgressPresenter {
 public:
  void Open(const std::string&, int, int) override {}
  void SetPosition(int, int) override {}
  void SetBarColor(int, uint32_t) override {}
  void Close() override {}
};

// A program folder with its working folders, settings of its own and the data modules.
struct Home {
  Home() : store(util::FileRegistryStore::InFolder(home / "registry")) {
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
  fuzz::QuietMessages messages;
  QuietProgress progress;
  package::TdmFFdatabase database;
  package::TdmFF pool{database};
  package::TdmFR fr;
  package::HeadlessPreviewPresenter preview;
  package::LoaderHost host;
  package::LoaderContext ctx{database, pool, fr, preview, host};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Home* h = new Home;  // lives to the end: the tables must not close after the library
  h->home.Write("brex/f.brex", std::string(fuzz::AsText(data, size)));
  const package::LoadOutcome out =
      package::LoadPackageOutcome(h->ctx, package::Globals().packageDir, "f.brex", package::kLoadPdf);
  if (out.result == package::LoadOutcome::Result::Error) FUZZ_CHECK(!out.error.empty());
  const std::string pdf = h->home / "pdf/out.pdf";
  if (out.result == package::LoadOutcome::Result::Ok) FUZZ_CHECK(util::FileExists(pdf));
  std::remove(pdf.c_str());
  return 0;
}
