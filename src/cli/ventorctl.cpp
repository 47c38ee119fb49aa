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
#include "platform/locale.h"
#include "resources/E_Message.h"
#include "resources/presenter.h"
#include "util/XFiles.h"
#include "util/cp1250.h"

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

  // Pictures of pages are drawn with Qt's painter, which needs a (screenless) application.
  std::unique_ptr<QGuiApplication> gui;
  if (options->format == "png" || options->format == "jpeg") {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    gui = std::make_unique<QGuiApplication>(argc, argv);
  }

  platform::InitLocale(options->locale);
  package::LayOutFolders(package::ResolveProgramDir(options->home));
  if (const std::string failed = package::CreateWorkFolders(); !failed.empty()) {
    resources::ShowMessageKey("NoCreateDir", {util::Utf8ToCp1250(failed)}, resources::MB_ICONWARNING);
    return cli::kExitFailed;
  }

  cli::Program program;
  if (options->command == "inspect") return cli::RunInspect(program, *options);
  if (options->worker) return cli::RunConvertWorker(program, *options);
  return cli::RunConvert(program, *options);
}
