// Structure lines and data area lines of any bytes: a table is created from the lines before
// the first empty line, filled from the lines after it, and read back through its dataset.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "package/CreateFF.h"
#include "package/dm_FF.h"
#include "package/dm_FF_database.h"
#include "package/globals.h"
#include "temp_dir.h"
#include "util/text_file.h"

namespace {

using namespace ventor;

struct World {
  World() {
    package::Globals().tempPackageDir = dir.path();
    database.RestartDatabase();
  }
  ~World() { package::Globals().selTables.clear(); }
  test::TempDir dir;
  package::TdmFFdatabase database;
  package::TdmFF pool{database};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  const std::vector<std::string> lines =
      util::SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> structure, area = {"[DATAAREA]", "[TABLE]<T>"};
  bool inArea = false;
  for (const std::string& l : lines) {
    if (l.empty()) inArea = true;
    (inArea ? area : structure).push_back(l);
  }
  package::Globals().selTables.clear();
  world.pool.ResetDatasets();
  try {
    if (!world.pool.AddPackageTable(structure, "T")) return 0;
  } catch (const package::StructureError&) {
    return 0;
  }
  world.pool.LoadDataArea(util::Views(area), world.dir.path());
  world.pool.OpenDatasets(true);
  if (report::DataSet* d = world.pool.find("T"))
    for (d->first(); !d->eof(); d->next())
      for (int f = 0; f < static_cast<int>(d->fields().size()); ++f) d->value(f);
  world.pool.OpenDatasets(false);
  return 0;
}
