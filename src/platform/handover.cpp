#include "platform/handover.h"

#include "platform/appdirs.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace Zun {

QString handOverSocketPath(qint64 instanceId)
{
    return runtimeDir() + QStringLiteral("/zunforo-%1.sock").arg(instanceId);
}

bool peerIsSameUser(qintptr socketDescriptor)
{
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

HandOverServer::HandOverServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &HandOverServer::onNewConnection);
}

HandOverServer::~HandOverServer() { m_server->close(); }

bool HandOverServer::listen(qint64 instanceId)
{
    const QString path = handOverSocketPath(instanceId);
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

QString HandOverServer::errorString() const { return m_server->errorString(); }

void HandOverServer::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void HandOverServer::onReadyRead(QLocalSocket* socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(64).trimmed();
        bool ok = false;
        const int message = line.toInt(&ok);
        if (!ok) {
            socket->abort();
            return;
        }
        emit messageReceived(message);
        socket->write("ok\n");
        socket->flush();
    }
    // A peer that sends a long line without a break is not one of ours.
    if (socket->bytesAvailable() > 64)
        socket->abort();
}

bool sendHandOver(qint64 instanceId, int message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(handOverSocketPath(instanceId));
    if (!socket.waitForConnected(qMin(timeoutMs, 2000)))
        return false;
    if (!peerIsSameUser(socket.socketDescriptor()))
        return false;
    socket.write(QByteArray::number(message) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (!socket.canReadLine()) {
        const int left = timeoutMs - int(timer.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}

} // namespace Zun
