#include "ui/single_instance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QString>

#include "ui/main_window.h"
#include "window/start_up.h"

namespace {

constexpr int kWaitMs = 5000;

// In the runtime folder, which only the user can enter; else in the
// temporary folder, named for the user.
QString ServerName() {
  const QString runtime =
      QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty()) {
    return QDir(runtime).filePath(QStringLiteral("domainsammler"));
  }
  return QStringLiteral("domainsammler-%1").arg(getuid());
}

}  // namespace

bool SingleInstance::HandOver(const std::vector<std::string>& files) {
  QLocalSocket socket;
  socket.connectToServer(ServerName());
  if (!socket.waitForConnected(kWaitMs)) return false;
  const std::string message = window::HandOverMessage(files);
  socket.write(message.data(), static_cast<qint64>(message.size()));
  socket.disconnectFromServer();
  return socket.state() == QLocalSocket::UnconnectedState ||
         socket.waitForDisconnected(kWaitMs);
}

SingleInstance::SingleInstance(MainWindow& window) : window_(window) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  // Left by a window that ended without closing it; none answered above.
  QLocalServer::removeServer(ServerName());
  server_.listen(ServerName());
  connect(&server_, &QLocalServer::newConnection, this,
          &SingleInstance::TakeHandOver);
}

void SingleInstance::TakeHandOver() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      const QByteArray message = socket->readAll();
      socket->deleteLater();
      window_.BringToFront();
      window_.LoadSoon(window::HandedOverFiles(
          std::string_view(message.constData(), message.size())));
    });
  }
}
