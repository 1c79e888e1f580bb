#pragma once
// The hand-over channel between a second start and the running instance: a local
// socket in the per-user runtime folder, reachable only by the same user. The client
// sends a message number and blocks until the server has handled it, so a second start
// ends only after the first instance has opened its files.
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace Zun {

inline constexpr int kHandOverMessage = 1024 + 5000; // WM_USER + 5000

// Socket path of the instance with the given id.
QString handOverSocketPath(qint64 instanceId);

class HandOverServer : public QObject {
    Q_OBJECT
public:
    explicit HandOverServer(QObject* parent = nullptr);
    ~HandOverServer() override;
    bool listen(qint64 instanceId);
    QString errorString() const;

signals:
    // Emitted on the GUI thread; the reply is sent when every connected slot returned.
    void messageReceived(int message);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);
    QLocalServer* m_server;
};

// Sends one message and waits for the reply. False when nobody listens there, the
// peer is not trusted, or no reply came within the timeout.
bool sendHandOver(qint64 instanceId, int message, int timeoutMs);

// True when the peer of a connected local socket runs as the same user as we do.
bool peerIsSameUser(qintptr socketDescriptor);

} // namespace Zun
