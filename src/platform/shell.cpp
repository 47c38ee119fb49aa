#include "platform/shell.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace ventor::platform {

namespace {

// The program to start for fileName: the file itself, relative to the current folder or to
// dir, or a program of that bare name on the search path; empty when it names no program.
QString ProgramOf(const QString& file, const QString& dir) {
  QFileInfo info(file);
  if (info.isRelative() && !info.exists() && !dir.isEmpty()) info = QFileInfo(dir + QLatin1Char('/') + file);
  if (info.exists()) return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
  if (!file.contains(QLatin1Char('/'))) return QStandardPaths::findExecutable(file);
  return {};
}

}  // namespace

void ShellRun(const std::string& fileName, const std::string& params, const std::string& dir, int /*showCmd*/) {
  if (fileName.empty()) return;
  const QString file = QString::fromStdString(fileName);
  const QString workDir = QString::fromStdString(dir);
  const QString program = ProgramOf(file, workDir);
  if (!program.isEmpty()) {
    QProcess::startDetached(program, QProcess::splitCommand(QString::fromStdString(params)), workDir);
    return;
  }
  QFileInfo info(file);
  if (info.isRelative() && !info.exists() && !workDir.isEmpty()) info = QFileInfo(workDir + QLatin1Char('/') + file);
  QProcess::startDetached(QStringLiteral("xdg-open"), {info.exists() ? info.absoluteFilePath() : file}, workDir);
}

}  // namespace ventor::platform
