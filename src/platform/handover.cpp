/*
 * Carries file names from a second start to the running instance over a local socket in the
 * runtime folder. sendHandOver encodes the request, checks the server's user, writes the bytes and
 * waits for an "ok" line. HandOverServer accepts only same-user peers and buffers each peer's
 * bytes in m_pending. It decodes complete requests from the front of that buffer, answers each at
 * once and emits handOverReceived later through the event loop. Both sides use the same limits:
 * the client refuses an oversized request before sending, and the server drops it.
 */
#include "platform/handover.h"

#include "platform/appdirs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace Zun {

namespace {

// Our clients send at once and leave after the answer: a peer still connected by then
// is not one of ours.
constexpr int kPeerTimeoutMs = 30000;

// Reads an unsigned decimal of at most maxDigits digits ended by `end`, starting at *pos.
HandOverParse readNumber(const QByteArray& data, qsizetype* pos, char end, int maxDigits,
                         qint64* value)
{
    // The digit cap, at most 9, keeps v far below qint64's range. "12\n" from pos 0 gives 12 and
    // leaves pos at 3.
    qint64 v = 0;
    int digits = 0;
    for (qsizetype i = *pos; i < data.size(); ++i) {
        const char c = data.at(i);
        if (c == end) {
            // An empty field such as a bare "\n" is malformed, not zero.
            if (digits == 0)
                return HandOverParse::Invalid;
            *value = v;
            *pos = i + 1;
            return HandOverParse::Complete;
        }
        // A sign, a space or one digit too many invalidates the request at once, without waiting
        // for more bytes.
        if (c < '0' || c > '9' || ++digits > maxDigits)
            return HandOverParse::Invalid;
        v = v * 10 + (c - '0');
    }
    // The bytes ran out before `end`, so more may still arrive.
    return HandOverParse::Incomplete;
}

} // namespace

QString handOverSocketPath(qint64 instanceId)
{
    // The id alone names the socket, so sender and server meet in the same runtime folder.
    return runtimeDir() + QStringLiteral("/zunforo-%1.sock").arg(instanceId);
}

bool peerIsSameUser(qintptr socketDescriptor)
{
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    // SO_PEERCRED (Linux) gives the peer process's credentials. A failed query counts as a foreign
    // peer.
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

QByteArray encodeHandOverRequest(const HandOverRequest& request)
{
    // A negative message cannot be sent, since readNumber reads no sign.
    if (request.message < 0 || request.names.size() > kHandOverMaxNames)
        return QByteArray();
    // Message 6024 with the names "a" and "bc" gives "6024\n2\n1:a\n2:bc\n".
    QByteArray out = QByteArray::number(request.message) + '\n' +
                     QByteArray::number(request.names.size()) + '\n';
    for (const QString& name : request.names) {
        const QByteArray bytes = QFile::encodeName(name);
        if (bytes.size() > kHandOverMaxNameBytes)
            return QByteArray();
        // The prefix is a byte length, so a name may hold ':' or '\n'.
        out += QByteArray::number(bytes.size()) + ':' + bytes + '\n';
        // The size is checked after each name, so building stops as soon as the limit is passed.
        if (out.size() > kHandOverMaxRequestBytes)
            return QByteArray();
    }
    return out;
}

HandOverParse decodeHandOverRequest(const QByteArray& data, HandOverRequest* request,
                                    qsizetype* consumed)
{
    qsizetype pos = 0;
    qint64 message = 0, count = 0;
    // Incomplete is passed up so that the caller waits for more bytes.
    if (const auto r = readNumber(data, &pos, '\n', 9, &message); r != HandOverParse::Complete)
        return r;
    if (const auto r = readNumber(data, &pos, '\n', 6, &count); r != HandOverParse::Complete)
        return r;
    // The count is checked before reserve, so a claimed count cannot size a huge allocation.
    if (count > kHandOverMaxNames)
        return HandOverParse::Invalid;
    QStringList names;
    names.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        qint64 length = 0;
        if (const auto r = readNumber(data, &pos, ':', 6, &length); r != HandOverParse::Complete)
            return r;
        if (length > kHandOverMaxNameBytes)
            return HandOverParse::Invalid;
        // The name and its closing newline must both have arrived.
        if (data.size() < pos + length + 1)
            return HandOverParse::Incomplete;
        // Any other byte after the name means the length prefix was wrong.
        if (data.at(pos + length) != '\n')
            return HandOverParse::Invalid;
        names << QFile::decodeName(data.mid(pos, length));
        pos += length + 1;
    }
    // The outputs are written only on Complete. Bytes past pos belong to the next request.
    request->message = int(message);
    request->names = std::move(names);
    *consumed = pos;
    return HandOverParse::Complete;
}

HandOverServer::HandOverServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    // The socket file is created so that only its owner may use it.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &HandOverServer::onNewConnection);
}

HandOverServer::~HandOverServer() { m_server->close(); }

bool HandOverServer::listen(qint64 instanceId)
{
    const QString path = handOverSocketPath(instanceId);
    // A socket file already at the path would make listen fail, so it is removed first.
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

QString HandOverServer::errorString() const { return m_server->errorString(); }

void HandOverServer::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // A foreign peer is cut off before any of its bytes are read.
        if (!peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_pending.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Whichever way the socket ends (disconnect, drop, timeout), its buffer leaves m_pending
        // here.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_pending.remove(socket); });
        // The socket is the timer's context, so the timer never fires after the socket has gone.
        QTimer::singleShot(kPeerTimeoutMs, socket, [this, socket] { drop(socket); });
        // Bytes may have arrived before readyRead was connected.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void HandOverServer::drop(QLocalSocket* socket)
{
    m_pending.remove(socket);
    // Disconnecting from this stops the readyRead and destroyed lambdas from running for this
    // socket.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void HandOverServer::onReadyRead(QLocalSocket* socket)
{
    auto it = m_pending.find(socket);
    // A socket that was already dropped is ignored.
    if (it == m_pending.end())
        return;
    it->append(socket->readAll());
    // One buffer may hold several requests, and each one gets its own answer.
    for (;;) {
        HandOverRequest request;
        qsizetype used = 0;
        const HandOverParse result = decodeHandOverRequest(*it, &request, &used);
        // A buffer past the size limit that is still incomplete can never become valid.
        if (result == HandOverParse::Invalid ||
            (result == HandOverParse::Incomplete && it->size() > kHandOverMaxRequestBytes)) {
            drop(socket);
            return;
        }
        if (result == HandOverParse::Incomplete)
            return;
        // Exactly the decoded request is removed, and the bytes after it wait for the next round.
        it->remove(0, used);
        // The answer goes out before anything else runs: whatever the handling does,
        // the second start is free to end.
        socket->write("ok\n");
        socket->flush();
        // The request is captured by value and queued, so the slot runs after this handler has
        // returned.
        QMetaObject::invokeMethod(
            this, [this, request] { emit handOverReceived(request.message, request.names); },
            Qt::QueuedConnection);
    }
}

bool sendHandOver(qint64 instanceId, const HandOverRequest& request, int timeoutMs,
                  bool* reached)
{
    // `reached` starts false, so every early return reports that no trusted peer was reached.
    if (reached)
        *reached = false;
    const QByteArray bytes = encodeHandOverRequest(request);
    if (bytes.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(handOverSocketPath(instanceId));
    // Connecting waits at most 2 s. The timer starts only afterwards, so timeoutMs covers writing
    // and reading.
    if (!socket.waitForConnected(qMin(timeoutMs, 2000)))
        return false;
    // The server's user is checked as well, so names never go to a socket that another user
    // opened.
    if (!peerIsSameUser(socket.socketDescriptor()))
        return false;
    if (reached)
        *reached = true;
    QElapsedTimer timer;
    timer.start();
    socket.write(bytes);
    while (socket.bytesToWrite() > 0) {
        // Writing and reading share one budget: with 3000 ms and 1200 ms spent writing, 1800 ms
        // remain for the reply.
        const int left = timeoutMs - int(timer.elapsed());
        if (left <= 0 || !socket.waitForBytesWritten(left))
            return false;
    }
    while (!socket.canReadLine()) {
        const int left = timeoutMs - int(timer.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left))
            return false;
    }
    // Only the line "ok", with surrounding blanks trimmed, counts as success.
    return socket.readLine().trimmed() == "ok";
}

} // namespace Zun
