// A stand-in for the maker's Linux web tool: the window "TFormVIru" as our tools' socket in the
// user's private runtime folder. It answers 'A' to every request of platform/tool_channel.h and
// writes what it was handed to the file $STAND_IN_VIRU_RECORD: "front" for 'F', for 'C' the
// line "copydata <dwData> <cbData>" followed by the data's bytes, and "quit" for 'Q', which it
// does not answer. After a request with data or 'Q' it ends; without one after 30 seconds.
//
// $STAND_IN_VIRU_DELAY_MS delays the listening, as a tool that takes its time to start.
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <fstream>

#include "platform/single_instance.h"
#include "platform/tool_channel.h"

using namespace ventor;

namespace {

uint32_t LittleEndian(const QByteArray& bytes, int at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

void Record(const std::string& text) {
  const QByteArray file = qgetenv("STAND_IN_VIRU_RECORD");
  if (file.isEmpty()) return;
  std::ofstream(file.toStdString() + ".tmp", std::ios::binary | std::ios::app) << text;
}

void Publish() {
  const std::string file = qgetenv("STAND_IN_VIRU_RECORD").toStdString();
  if (!file.empty()) std::rename((file + ".tmp").c_str(), file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QThread::msleep(qEnvironmentVariableIntValue("STAND_IN_VIRU_DELAY_MS"));
  const std::optional<std::string> runtime = platform::PrivateRuntimeDir();
  if (!runtime) return 1;
  QLocalServer server;
  const QString path = QString::fromStdString(platform::ToolSocketPath(*runtime, "TFormVIru"));
  QLocalServer::removeServer(path);
  if (!server.listen(path)) return 1;
  QObject::connect(&server, &QLocalServer::newConnection, [&] {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &app] {
        const QByteArray bytes = socket->peek(socket->bytesAvailable());
        if (bytes.startsWith(platform::kRequestFront)) {
          socket->read(1);
          Record("front\n");
          socket->write("A", 1);
          socket->flush();
          return;
        }
        if (bytes.startsWith(platform::kRequestQuit)) {
          socket->read(1);
          Record("quit\n");
          Publish();
          app.quit();
          return;
        }
        if (!bytes.startsWith(platform::kRequestCopyData) || bytes.size() < 9) return;
        const uint32_t length = LittleEndian(bytes, 5);
        if (static_cast<uint32_t>(bytes.size()) < 9 + length) return;
        socket->read(9 + length);
        Record("copydata " + std::to_string(LittleEndian(bytes, 1)) + " " + std::to_string(length) + "\n" +
               bytes.mid(9, static_cast<qsizetype>(length)).toStdString());
        Publish();
        socket->write("A", 1);
        socket->flush();
        socket->disconnectFromServer();
        QTimer::singleShot(100, &app, &QCoreApplication::quit);
      });
    }
  });
  QTimer::singleShot(30000, &app, &QCoreApplication::quit);
  return app.exec();
}
