#include "designer/preview_bridge.h"

#include "package/dm_fr.h"
#include "preview/preview_presenter.h"
#include "report/fill/fill.h"
#include "util/formats.h"

namespace ventor::designer {

namespace {

// No dataset at all: every band prints as with empty tables.
class NoData : public report::DataSetProvider {
 public:
  report::DataSet* find(std::string_view) override { return nullptr; }
};

}  // namespace

void showPreview(QWidget* parent, const report::Template& t, report::DataSetProvider* data,
                 const std::string& pictureFolder, std::vector<std::string>& warnings) {
  NoData none;
  package::TdmFR fr;
  fr.SetTemplate(t);
  report::FillOptions options;
  options.locale = report::Locale::fromSettings(util::Formats());
  options.pictureFolder = pictureFolder;
  preview::WindowPreviewPresenter presenter(parent);
  fr.ShowPreview(data ? *data : none, options, presenter);
  warnings = fr.FillWarnings();
}

}  // namespace ventor::designer
