// The test data of the standalone designer: the tables of a report package, loaded as the
// print manager loads them (the package's structures, links and data area into the dataset
// pool), or the table files of a folder such as the author data folder.
#pragma once

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "package/dm_FF.h"
#include "package/dm_FF_database.h"

namespace ventor::designer {

class StandaloneData {
 public:
  StandaloneData();
  ~StandaloneData();

  // A .brex package (its tables go into a temporary folder of this program) or a folder of
  // table files; false with a Czech reason.
  bool open(const std::string& path, std::string& error);

  report::DataSetProvider* provider() { return &pool_; }
  // The datasets of the pool, by the names templates use.
  std::vector<std::string> names() const { return names_; }
  // Values of the package's data area that could not be read (UTF-8).
  std::vector<std::string> loadErrors() const;

 private:
  bool openPackage(const std::string& file, std::string& error);
  bool openFolder(const std::string& folder, std::string& error);
  void close();

  QTemporaryDir temp_;
  package::TdmFFdatabase database_;
  package::TdmFF pool_{database_};
  std::vector<std::string> names_;
};

}  // namespace ventor::designer
