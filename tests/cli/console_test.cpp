#include "cli/console.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include "package/globals.h"
#include "util/cp1250.h"
#include "util/formats.h"

namespace {

TEST(Console, QtWarningsInCzechOnceAndWithoutNoise) {
  ventor::cli::InstallQtMessageHandler();
  testing::internal::CaptureStderr();
  qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-x'");
  qDebug("a debug message");
  for (int i = 0; i < 3; ++i)
    qWarning("QImageIOHandler: Rejecting image as it exceeds the current allocation limit of 256 megabytes");
  qWarning("QPainter::begin: Paint device returned engine == 0, type: 3");
  qWarning("QPainter::begin: Paint device returned engine == 0, type: 3");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ventorctl: upozornění: obrázek je větší, než dovoluje limit 256 MB pro obrázky; vynechává se\n"
            "ventorctl: upozornění knihovny Qt: QPainter::begin: Paint device returned engine == 0, type: 3\n");
  qInstallMessageHandler(nullptr);
}

TEST(Console, LoadErrorsNameThePackageAndTheFormatsAndStopAfterTwenty) {
  ventor::package::Globals().loadSettings.packageLocale = "cs_CZ";
  ventor::util::PackageFormats() = ventor::util::CzechFormats();
  std::vector<std::string> errors;
  for (int i = 0; i < 25; ++i)
    errors.push_back(ventor::util::Utf8ToCp1250("Table: \"T\"  proměnná: \"C" + std::to_string(i) + "\"  ...neexistuje"));
  ventor::cli::ConsoleLoaderHost host;
  testing::internal::CaptureStderr();
  host.DataErrors("f.brex", errors);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.substr(0, err.find('\n')),
            "f.brex: chyby při načítání dat balíčku (25; čísla a data se čtou ve formátech cs_CZ, např. 1234,56 a "
            "15.03.2024):");
  EXPECT_NE(err.find("  Table: \"T\"  proměnná: \"C19\"  ...neexistuje\n  … a další (5)\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("C20"), std::string::npos);
}

}  // namespace
