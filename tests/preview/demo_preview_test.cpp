// The shipped demo packages opened as a job opens them: loaded, and shown in the preview
// window while their report is prepared.
#include <QLabel>
#include <QTest>

#include <filesystem>

#include "package/home_fixture.h"
#include "preview/preview_document.h"
#include "preview/preview_presenter.h"
#include "preview/preview_window.h"

namespace ventor::test {
namespace {

using preview::PreviewWindow;

class DemoPreview : public HomeTest {
 protected:
  preview::WindowPreviewPresenter presenter_;
  package::LoaderContext previewCtx_{database_, pool_, fr_, presenter_, host_};
};

TEST_F(DemoPreview, EveryDemoPackageOpensInThePreview) {
  const std::string demos = std::string(VENTOR_SOURCE_DIR) + "/home/brex/";
  int opened = 0;
  for (const auto& e : std::filesystem::directory_iterator(demos)) {
    if (e.path().extension() != ".brex") continue;
    const std::string name = e.path().filename().string();
    std::filesystem::copy_file(e.path(), package::Globals().packageDir + name,
                               std::filesystem::copy_options::overwrite_existing);
    bool shown = false;
    presenter_.onOpen = [&](PreviewWindow& w) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return w.document() && !w.document()->filling(); }, 20000)) << name;
      EXPECT_EQ(w.document()->state(), preview::PreviewDocument::State::Finished) << name;
      ASSERT_GT(w.view().pageCount(), 0) << name;
      EXPECT_TRUE(QTest::qWaitFor([&] { return w.view().pageShown(0); }, 10000)) << name;
      EXPECT_TRUE(w.windowTitle().contains(QString::fromStdString(name))) << w.windowTitle().toStdString();
      EXPECT_EQ(w.pageStatus().text(), QStringLiteral("Strana 1 z %1").arg(w.view().pageCount()));
      EXPECT_TRUE(w.printAction->isEnabled());
      shown = true;
      w.close();
    };
    const package::LoadOutcome out =
        package::LoadPackageOutcome(previewCtx_, package::Globals().packageDir, name, package::kLoadPreview);
    EXPECT_EQ(out.result, package::LoadOutcome::Result::Ok) << name << ": " << out.error;
    EXPECT_TRUE(shown) << name;
    ++opened;
  }
  EXPECT_GE(opened, 4);
  EXPECT_TRUE(Shown().empty());
}

}  // namespace
}  // namespace ventor::test
