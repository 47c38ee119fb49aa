// ventorctl: the print manager's work without its window, for scripts, the source programs'
// tests and the people who write packages.
//
//   ventorctl convert PACKAGE [-o OUT] [--format pdf|txt|csv|html|jpeg|png] [--owner-password P] [--user-password P]
//   ventorctl convert --list LISTFILE --out-subfolder SUB [--protected] [-j N]
//   ventorctl inspect PACKAGE
//   ventorctl notify --command N --folder DIR/ --file NAME [...] [--start] [--wait]
//
// It finds its program folder as the print manager does (--home, $VENTOR_HOME, else its own
// folder), works in the same working folders and shows keyed messages on standard error.
#include <signal.h>

#include <QGuiApplication>

#include <cstdio>
#include <memory>

#include "cli/commands.h"
#include "package/folders.h"
#include "package/globals.h"
#include "package/load_settings.h"
#include "platform/locale.h"
#include "platform/termination.h"
#include "platform/volume.h"
#include "resources/E_Message.h"
#include "resources/presenter.h"
#include "util/U_Registry.h"
#include "util/XFiles.h"
#include "util/cp1250.h"
#include "util/text_file.h"

using namespace ventor;

int main(int argc, char** argv) {
  std::string error;
  const std::optional<cli::Options> options = cli::ParseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "ventorctl: %s\n\n%s", error.c_str(), cli::UsageText());
    return cli::kExitUsage;
  }
  if (options->version) {
    std::printf("ventorctl %s\n", util::Cp1250ToUtf8(util::TXFileVersion().GetVersionString("FileVersion")).c_str());
    return cli::kExitOk;
  }
  if (options->help || options->command.empty()) {
    std::fputs(cli::UsageText(), options->help ? stdout : stderr);
    return options->help ? cli::kExitOk : cli::kExitUsage;
  }
  if (options->command == "notify") return cli::RunNotify(*options);
  if (options->command != "convert" && options->command != "inspect") {
    std::fprintf(stderr, "ventorctl: neznámý příkaz %s\n\n%s", options->command.c_str(), cli::UsageText());
    return cli::kExitUsage;
  }
  ::signal(SIGPIPE, SIG_IGN);  // a worker that ended is noticed by its pipe, not by a signal
  // Before any thread starts: SIGTERM, SIGINT and SIGHUP remove what is half-written.
  platform::EndCleanlyOnSignals("ventorctl", cli::StopWorkers);
  cli::InstallQtMessageHandler();

  // Pictures of pages are drawn with Qt's painter, which needs a (screenless) application.
  std::unique_ptr<QGuiApplication> gui;
  if (options->format == "png" || options->format == "jpeg") {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    gui = std::make_unique<QGuiApplication>(argc, argv);
  }

  platform::InitLocale(options->locale);
  // A program folder named by hand must exist: a typing error would quietly make a new one.
  const std::string programDir = package::ResolveProgramDir(options->home);
  const bool named = !options->home.empty() || !qEnvironmentVariableIsEmpty("VENTOR_HOME");
  if (named && !util::DirectoryExists(programDir)) {
    if (!options->createHome) {
      std::fprintf(stderr, "ventorctl: složka programu %s neexistuje (novou vytvoří volba --create-home).\n",
                   programDir.c_str());
      return cli::kExitUsage;
    }
    if (!util::ForceDirectories(programDir)) {
      resources::ShowMessageKey("NoCreateDir", {util::Utf8ToCp1250(programDir)}, resources::MB_ICONWARNING);
      return cli::kExitFailed;
    }
  }
  package::LayOutFolders(programDir);
  if (const std::string failed = package::CreateWorkFolders(); !failed.empty()) {
    resources::ShowMessageKey("NoCreateDir", {util::Utf8ToCp1250(failed)}, resources::MB_ICONWARNING);
    return cli::kExitFailed;
  }
  // The settings of this computer in the program folder, as the window keeps them.
  util::RegProgramKey = "\\Ventor";
  try {
    util::InitSettingsFiles(package::Globals().programDir + package::kProgramFileName,
                            platform::GetVolumeId('C', false));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ventorctl: nastavení ve složce %sreg/ nelze použít (%s); platí výchozí.\n",
                 package::Globals().programDir.c_str(), e.what());
  }
  std::vector<std::string> problems;
  package::LoadSettings loadSettings = package::ReadLoadSettings(problems);
  for (const std::string& p : problems) std::fprintf(stderr, "ventorctl: %s\n", p.c_str());
  if (!options->packageLocale.empty()) loadSettings.packageLocale = options->packageLocale;
  if (!package::ApplyLoadSettings(loadSettings, error)) {
    std::fprintf(stderr, "ventorctl: %s\n", error.c_str());
    return cli::kExitUsage;
  }

  // This process's loads own their tables and templates (see folders.h).
  package::TempPackageFolderClaim tempFolder(false);
  if (!tempFolder.ok()) {
    resources::ShowMessageKey("NoCreateDir", {util::Utf8ToCp1250(package::Globals().packageTempDir)},
                              resources::MB_ICONWARNING);
    return cli::kExitFailed;
  }

  cli::Program program;
  const int status = options->command == "inspect" ? cli::RunInspect(program, *options)
                     : options->worker             ? cli::RunConvertWorker(program, *options)
                                                   : cli::RunConvert(program, *options);
  platform::AwaitStopInProgress();
  return status;
}
