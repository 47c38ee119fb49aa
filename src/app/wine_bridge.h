// The bridge for Windows source programs under Wine: when the setting "WinePrefix" of the
// section Program names the user's Wine prefix, the print manager starts ventor-wine-bridge.exe
// there for as long as it runs. The bridge owns a hidden window of the class TFormVentor, which
// the source programs find and send their job notices to; it forwards them to this program's
// socket through "ventorctl notify --frame-hex" (docs/notices.md).
#pragma once

#include <QProcess>

#include <memory>
#include <string>

#include "authoring/U_Web.h"

namespace ventor::app {

// The setting that names the Wine prefix (a folder); empty: no bridge.
inline constexpr const char* kWinePrefixSetting = "WinePrefix";

class WineBridge {
 public:
  WineBridge() = default;
  ~WineBridge();
  WineBridge(const WineBridge&) = delete;
  WineBridge& operator=(const WineBridge&) = delete;

  // Starts the bridge in the prefix for the socket of the program folder; false (and nothing
  // started) when the prefix is no folder or the bridge, ventorctl or wine cannot be found.
  bool Start(const std::string& winePrefix, const std::string& socketPath, const std::string& programDir);
  bool running() const { return process_ && process_->state() != QProcess::NotRunning; }

  // Where the programs are: beside ventor when installed, or in the build tree.
  static std::string BridgeProgram();
  static std::string VentorctlProgram();

 private:
  std::unique_ptr<QProcess> process_;
};

// The Wine prefix the setting names; empty when none is named or the settings cannot be read.
std::string WinePrefixSetting();

// How the maker's tools are reached in this run: their Wine prefix (the setting WinePrefix),
// the bridge, and the folder of our tools' sockets.
authoring::ToolSetup ToolSetupOfRun();

}  // namespace ventor::app
