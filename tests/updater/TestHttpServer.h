// A small scripted HTTP/1.1 server for the updater's tests. It listens on 127.0.0.1
// only, answers a bounded number of requests and shuts itself down after a bounded
// time, so a faulty test can never leave it serving.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>

struct ScriptedResponse {
    int status = 200;
    QByteArray body;
    bool sendLength = true;        // false: no Content-Length, the body ends with the connection
    qint64 announcedLength = -1;   // Content-Length to announce instead of the body's size
    qint64 truncateAfter = -1;     // close the connection after this many body bytes
    qint64 stallAfter = -1;        // send this many body bytes, then nothing, keeping the connection
    int chunkSize = 0;             // > 0: send the body in chunks ...
    int chunkDelayMs = 0;          // ... this far apart
};

class TestHttpServer : public QObject {
    Q_OBJECT
public:
    explicit TestHttpServer(int maxRequests = 16, int lifetimeMs = 30000, QObject* parent = nullptr);
    ~TestHttpServer() override;

    bool Listen();
    void Close();
    QString BaseUrl() const; // "http://127.0.0.1:<port>/"

    // Paths are without the leading '/'; unknown paths answer 404.
    void Set(const QString& path, const ScriptedResponse& response);
    QStringList RequestedPaths() const { return m_requested; }
    int CountOf(const QString& path) const { return int(m_requested.count(path)); }
    int ActiveConnections() const;

private:
    void OnNewConnection();
    void Serve(class QTcpSocket* socket, const QByteArray& path);

    QTcpServer m_server;
    QTimer m_lifetime;
    QHash<QString, ScriptedResponse> m_responses;
    QStringList m_requested;
    int m_maxRequests;
};
