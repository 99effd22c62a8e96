#include "common/ui/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace vtx {

namespace {

constexpr int kHandOverMessage = 1034;

// Per user: another user's copy is another program run.
QString ServerName(const QString& name) { return name + "-" + QString::number(::getuid()); }

QString LockPath(const QString& name) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return QDir(folder).filePath(ServerName(name) + ".lock");
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::IsFirst() {
    lock_ = std::make_unique<QLockFile>(LockPath(name_));
    lock_->setStaleLockTime(0);  // a lock left by a copy that died is taken over
    if (!lock_->tryLock(0)) return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(ServerName(name_));  // a socket file left by a crash
    server_->listen(ServerName(name_));
    connect(server_, &QLocalServer::newConnection, this, [this] { ReadHandOver(); });
    return true;
}

void SingleInstance::Release() {
    if (server_) server_->close();
    if (lock_) lock_->unlock();
}

void SingleInstance::ReadHandOver() {
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            while (peer->canReadLine()) {
                // "1034 <address as a number>"; anything else is ignored.
                const QList<QByteArray> parts = peer->readLine(64).trimmed().split(' ');
                bool ok = false;
                const quint32 address = parts.size() == 2 ? parts[1].toUInt(&ok) : 0;
                // Told from the event loop, not from inside this read: a receiver that opens a
                // modal window would otherwise see the connection deleted under this loop.
                if (ok && parts[0].toInt() == kHandOverMessage) {
                    QMetaObject::invokeMethod(this, [this, address] { emit AddressHandedOver(address); },
                                              Qt::QueuedConnection);
                }
            }
        });
    }
}

bool SingleInstance::HandOver(const QString& name, std::uint32_t address) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(ServerName(name));
        if (socket.waitForConnected(200)) {
            socket.write(QByteArray::number(kHandOverMessage) + ' ' + QByteArray::number(address) + '\n');
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return sent;
        }
        QThread::msleep(100);
    }
    return false;
}

}  // namespace vtx
