#include "ui/single_instance.h"

#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include "ui/main_window.h"
#include "window/start_up.h"

namespace {

// How long a start waits for the window that another one is making, and
// how often it looks.
constexpr int kWaitMs = 10000;
constexpr int kLookEveryMs = 20;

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

QString LockName() {
  const QString server = ServerName();
  return QDir::isAbsolutePath(server)
             ? server + QStringLiteral(".lock")
             : QDir::temp().filePath(server + QStringLiteral(".lock"));
}

bool Send(const std::vector<std::string>& files) {
  QLocalSocket socket;
  socket.connectToServer(ServerName());
  if (!socket.waitForConnected(kWaitMs)) return false;
  const std::string message = window::HandOverMessage(files);
  socket.write(message.data(), static_cast<qint64>(message.size()));
  socket.disconnectFromServer();
  return socket.state() == QLocalSocket::UnconnectedState ||
         socket.waitForDisconnected(kWaitMs);
}

}  // namespace

SingleInstance::SingleInstance() : lock_(LockName()) {
  // Held for as long as the window is open, however long that is; a lock
  // left by a window that ended without removing it names a process that
  // is gone, and is taken over.
  lock_.setStaleLockTime(0);
}

bool SingleInstance::HandOver(const std::vector<std::string>& files) {
  if (lock_.tryLock()) return false;
  // Where the lock cannot be made at all, only a window that answers now
  // takes the files; one being made is waited for.
  const QDeadlineTimer deadline(
      lock_.error() == QLockFile::LockFailedError ? kWaitMs : 0);
  for (;;) {
    if (Send(files)) return true;
    // The window may have ended meanwhile.
    if (deadline.hasExpired() || lock_.tryLock()) return false;
    QThread::msleep(kLookEveryMs);
  }
}

void SingleInstance::Serve(MainWindow& window) {
  window_ = &window;
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  // Left by a window that ended without closing it.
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
      window_->BringToFront();
      window_->HandOverSoon(window::HandedOverFiles(
          std::string_view(message.constData(), message.size())));
    });
  }
}
