#pragma once
// The hand-over channel between a second start and the running instance: a local
// socket in the per-user runtime folder, reachable only by the same user. The client
// sends the message number with the file names it hands over and waits for the reply;
// the server answers as soon as the request is complete and handles it afterwards, so
// nothing the running instance does (a message box, a slow file) can keep a second start
// waiting or delete the connection under the reply.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace Zun {

inline constexpr int kHandOverMessage = 1024 + 5000; // WM_USER + 5000

// Socket path of the instance with the given id.
QString handOverSocketPath(qint64 instanceId);

struct HandOverRequest {
    int message = 0;
    QStringList names; // in order; any character a file name may hold, line breaks too
};

// Wire format: "<message>\n<count>\n", then per name "<byte length>:<bytes>\n" with the
// name in the file-system encoding. A request beyond these limits is refused whole.
inline constexpr int kHandOverMaxNames = 100000;
inline constexpr int kHandOverMaxNameBytes = 64 * 1024;
inline constexpr qsizetype kHandOverMaxRequestBytes = 16 * 1024 * 1024;

// Empty when the request exceeds the limits.
QByteArray encodeHandOverRequest(const HandOverRequest& request);

enum class HandOverParse { Complete, Incomplete, Invalid };
// Reads one request from the front of data; on Complete, *consumed is its size in bytes.
HandOverParse decodeHandOverRequest(const QByteArray& data, HandOverRequest* request,
                                    qsizetype* consumed);

class HandOverServer : public QObject {
    Q_OBJECT
public:
    explicit HandOverServer(QObject* parent = nullptr);
    ~HandOverServer() override;
    bool listen(qint64 instanceId);
    QString errorString() const;

signals:
    // Emitted from the event loop after the peer has its answer, never from inside a
    // socket handler: a slot may open a modal box or even delete the server.
    void handOverReceived(int message, const QStringList& names);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);
    void drop(QLocalSocket* socket);
    QLocalServer* m_server;
    QHash<QLocalSocket*, QByteArray> m_pending; // bytes of an incomplete request per peer
};

// Sends one request and waits for the reply. False when nobody listens there, the peer
// is not trusted, the request is too large, or no reply came within the timeout.
// `reached`, when given, tells whether a trusted peer took the connection (so a false
// result means it did not answer in time).
bool sendHandOver(qint64 instanceId, const HandOverRequest& request, int timeoutMs,
                  bool* reached = nullptr);

// True when the peer of a connected local socket runs as the same user as we do.
bool peerIsSameUser(qintptr socketDescriptor);

} // namespace Zun
