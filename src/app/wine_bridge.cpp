#include "app/wine_bridge.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include "platform/single_instance.h"
#include "platform/wine.h"
#include "util/U_Registry.h"
#include "util/cp1250.h"
#include "util/text_file.h"

namespace ventor::app {

namespace {

std::string ProgramFolder() { return QCoreApplication::applicationDirPath().toStdString() + "/"; }

bool Executable(const std::string& path) { return !path.empty() && ::access(path.c_str(), X_OK) == 0; }

}  // namespace

std::string WineBridge::BridgeProgram() {
  const std::string installed = ProgramFolder() + VENTOR_BRIDGE_FROM_BIN "/ventor-wine-bridge.exe";
  if (util::FileExists(installed)) return installed;
  if (ProgramFolder().rfind(VENTOR_BUILD_DIR "/", 0) == 0 && util::FileExists(VENTOR_BUILD_BRIDGE))
    return VENTOR_BUILD_BRIDGE;
  return {};
}

std::string WineBridge::VentorctlProgram() {
  const std::string beside = ProgramFolder() + "ventorctl";
  if (Executable(beside)) return beside;
  if (ProgramFolder().rfind(VENTOR_BUILD_DIR "/", 0) == 0 && Executable(VENTOR_BUILD_VENTORCTL))
    return VENTOR_BUILD_VENTORCTL;
  return QStandardPaths::findExecutable(QStringLiteral("ventorctl")).toStdString();
}

bool WineBridge::Start(const std::string& winePrefix, const std::string& socketPath, const std::string& programDir) {
  const std::string bridge = BridgeProgram(), ventorctl = VentorctlProgram();
  const QString wine = QString::fromStdString(platform::WineProgram());
  if (!util::DirectoryExists(winePrefix) || bridge.empty() || ventorctl.empty() || wine.isEmpty()) return false;
  process_ = std::make_unique<QProcess>();
  process_->setProcessEnvironment(platform::WineEnvironment(winePrefix));
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_->setStandardOutputFile(QProcess::nullDevice());
  process_->start(wine, {QString::fromStdString(bridge), QStringLiteral("--socket"), QString::fromStdString(socketPath),
                         QStringLiteral("--ventorctl"), QString::fromStdString(ventorctl), QStringLiteral("--home"),
                         QString::fromStdString(programDir)});
  return process_->waitForStarted(5000);
}

std::string WinePrefixSetting() {
  try {
    return util::Cp1250ToUtf8(util::SettingSectionString("Program", kWinePrefixSetting, "", 0));
  } catch (const util::FileError&) {
    return {};  // an unreadable settings file names no prefix
  }
}

authoring::ToolSetup ToolSetupOfRun() {
  authoring::ToolSetup setup;
  setup.winePrefix = WinePrefixSetting();
  setup.bridgeProgram = WineBridge::BridgeProgram();
  setup.runtimeDir = platform::PrivateRuntimeDir().value_or(std::string());
  return setup;
}

WineBridge::~WineBridge() {
  if (!running()) return;
  // The bridge also ends by itself once the socket is gone; this is the quick way.
  process_->terminate();
  if (!process_->waitForFinished(2000)) process_->kill();
  process_->waitForFinished(1000);
}

}  // namespace ventor::app
