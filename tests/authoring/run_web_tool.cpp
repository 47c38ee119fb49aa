// run_web_tool: RunWebTool as the menu command runs it, for the test under Wine.
//
//   run_web_tool INSTALL_PATH WINE_PREFIX BRIDGE DOWNLOAD_FOLDER
//
// INSTALL_PATH is written as the web tool's install folder into the registry store
// ($VENTOR_REGISTRY_DIR); the boxes go to standard error. The exit status is the outcome:
// 0 busy, 1 not installed, 2 no folder, 3 delivered, 4 no window.
#include <QCoreApplication>

#include <cstdio>

#include "authoring/U_Web.h"
#include "platform/single_instance.h"
#include "util/U_Registry.h"
#include "web_values.h"

using namespace ventor;

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "Použití: run_web_tool INSTALL_PATH WINE_PREFIX BRIDGE DOWNLOAD_FOLDER\n");
    return 9;
  }
  QCoreApplication app(argc, argv);
  util::RegKeyWriteString(util::HKEY_CURRENT_USER, "Software\\DUNO\\vIru", "InstallPath", argv[1]);
  const authoring::WebToolValues v = test::SampleWebToolValues(argv[4]);
  authoring::SystemWebToolDesk desk({argv[2], argv[3], platform::PrivateRuntimeDir().value_or("")});
  return static_cast<int>(authoring::RunWebTool(v, desk));
}
