// The subcommands of ventorctl and the program they run in.
#pragma once

#include <memory>
#include <string>

#include "cli/console.h"
#include "cli/options.h"
#include "package/dm_FF.h"
#include "package/dm_FF_database.h"
#include "package/dm_fr.h"
#include "package/loader.h"

namespace ventor::cli {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The data modules of one run, over the working folders already laid out.
struct Program {
  package::TdmFFdatabase database;
  package::TdmFF pool{database};
  package::TdmFR fr;
  package::HeadlessPreviewPresenter preview;
  ConsoleLoaderHost host;
  package::LoaderContext ctx{database, pool, fr, preview, host};
};

int RunConvert(Program& program, const Options& options);
// Stops the workers of a parallel conversion that run (SIGTERM) and waits a few seconds for
// them to clean up; for the end of this process on a signal.
void StopWorkers(int signal);
int RunConvertWorker(Program& program, const Options& options);
int RunInspect(Program& program, const Options& options);
// notify needs no data modules: it only talks to the running print manager.
int RunNotify(const Options& options);

// A package named on the command line: the path as given (from the current folder), or, when
// that does not exist and the name has no folder, the package folder's file of that name.
// Absolute.
std::string ResolvePackagePath(const std::string& given);

}  // namespace ventor::cli
