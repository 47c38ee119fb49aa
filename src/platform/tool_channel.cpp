#include "platform/tool_channel.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

#include "platform/single_instance.h"
#include "util/text_file.h"

namespace ventor::platform {

namespace {

void AppendLittleEndian(QByteArray& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.append(static_cast<char>((value >> shift) & 0xFF));
}

int Remaining(const QDeadlineTimer& deadline) { return static_cast<int>(qMax<qint64>(1, deadline.remainingTime())); }

}  // namespace

std::string ToolSocketPath(const std::string& runtimeDir, const std::string& windowClass) {
  return util::IncludeTrailingSlash(runtimeDir) + windowClass + ".sock";
}

bool ToolListening(const QString& socketPath) {
  if (socketPath.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  const bool listening = socket.waitForConnected(1000);
  socket.abort();
  return listening;
}

QByteArray CopyDataFrame(uint32_t dwData, const QByteArray& data) {
  QByteArray frame(1, kRequestCopyData);
  AppendLittleEndian(frame, dwData);
  AppendLittleEndian(frame, static_cast<uint32_t>(data.size()));
  return frame + data;
}

bool SendToolCopyData(const QString& socketPath, uint32_t dwData, const QByteArray& data, int timeoutMs) {
  if (socketPath.isEmpty()) return false;
  const QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(Remaining(deadline))) return false;
  socket.write(CopyDataFrame(dwData, data));
  while (socket.bytesToWrite() > 0)
    if (!socket.waitForBytesWritten(Remaining(deadline))) return false;
  while (socket.bytesAvailable() < 1)
    if (deadline.hasExpired() || !socket.waitForReadyRead(Remaining(deadline))) return false;
  char reply = 0;
  return socket.read(&reply, 1) == 1 && reply == kReplyAccepted;
}

void CloseWindowByClass(const std::string& className) {
  const std::optional<std::string> runtime = PrivateRuntimeDir();
  if (!runtime || className.empty()) return;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(ToolSocketPath(*runtime, className)));
  if (!socket.waitForConnected(1000)) return;
  socket.write(&kRequestQuit, 1);
  socket.waitForBytesWritten(1000);
  socket.disconnectFromServer();
}

}  // namespace ventor::platform
