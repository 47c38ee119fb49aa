#include "platform/wine.h"

#include <QProcess>
#include <QStandardPaths>

#include <fstream>

namespace ventor::platform {

namespace {

// The one line a Wine helper prints, without its line end; empty when it fails.
std::string HelperLine(const std::string& prefix, const QString& program, const QStringList& arguments) {
  if (program.isEmpty()) return {};
  QProcess process;
  process.setProcessEnvironment(WineEnvironment(prefix));
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, arguments);
  if (!process.waitForFinished(kWineHelperMs)) {
    process.kill();
    process.waitForFinished(1000);
    return {};
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
  std::string line = process.readAllStandardOutput().toStdString();
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line.find('\n') == std::string::npos ? line : std::string();
}

QString WinePath() { return QStandardPaths::findExecutable(QStringLiteral("winepath")); }

}  // namespace

std::string WineProgram() { return QStandardPaths::findExecutable(QStringLiteral("wine")).toStdString(); }

bool IsWindowsProgram(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[2] = {};
  return in.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

bool IsWindowsPath(const std::string& path) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return path.size() >= 3 && letter(path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

QProcessEnvironment WineEnvironment(const std::string& prefix) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!prefix.empty()) env.insert(QStringLiteral("WINEPREFIX"), QString::fromStdString(prefix));
  if (!env.contains(QStringLiteral("WINEDEBUG"))) env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
  return env;
}

std::string WindowsPath(const std::string& prefix, const std::string& unixPath) {
  std::string path = HelperLine(prefix, WinePath(), {QStringLiteral("-w"), QString::fromStdString(unixPath)});
  if (!path.empty()) return path;
  path = "Z:" + unixPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string UnixPath(const std::string& prefix, const std::string& windowsPath) {
  return HelperLine(prefix, WinePath(), {QStringLiteral("-u"), QString::fromStdString(windowsPath)});
}

bool StartUnderWine(const std::string& prefix, const std::string& program, const QStringList& arguments, qint64* pid) {
  const std::string wine = WineProgram();
  if (wine.empty()) return false;
  QProcess process;
  process.setProgram(QString::fromStdString(wine));
  process.setArguments(QStringList{QString::fromStdString(program)} + arguments);
  process.setProcessEnvironment(WineEnvironment(prefix));
  process.setStandardInputFile(QProcess::nullDevice());
  return process.startDetached(pid);
}

}  // namespace ventor::platform
