#include "app/wine_bridge.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QStandardPaths>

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
  const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
  if (!util::DirectoryExists(winePrefix) || bridge.empty() || ventorctl.empty() || wine.isEmpty()) return false;
  process_ = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("WINEPREFIX"), QString::fromStdString(winePrefix));
  if (!env.contains(QStringLiteral("WINEDEBUG"))) env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
  process_->setProcessEnvironment(env);
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_->setStandardOutputFile(QProcess::nullDevice());
  process_->start(wine, {QString::fromStdString(bridge), QStringLiteral("--socket"), QString::fromStdString(socketPath),
                         QStringLiteral("--ventorctl"), QString::fromStdString(ventorctl), QStringLiteral("--home"),
                         QString::fromStdString(programDir)});
  return process_->waitForStarted(5000);
}

WineBridge::~WineBridge() {
  if (!running()) return;
  // The bridge also ends by itself once the socket is gone; this is the quick way.
  process_->terminate();
  if (!process_->waitForFinished(2000)) process_->kill();
  process_->waitForFinished(1000);
}

}  // namespace ventor::app
