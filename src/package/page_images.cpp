#include "package/page_images.h"

#include "report/render.h"

namespace ventor::package {

void ExportPageImages(const report::PreparedReport& report, const std::string& path) {
  report::exportImages(report, path);
}

}  // namespace ventor::package
