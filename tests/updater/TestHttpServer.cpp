/*
 * Answers GET requests with responses scripted per path, or with 404, and can cut, stall or slow
 * down a body. Listen opens a loopback port and starts the timer that ends in Close;
 * OnNewConnection adopts each socket as a child and collects its header until the path can go to
 * Serve, which records it and writes the reply. The child list is the one record of open
 * connections: Close aborts what is in it and ActiveConnections counts it. All work happens in the
 * event loop of the object's thread, so a test must keep that loop turning.
 */
#include "TestHttpServer.h"

#include <QPointer>
#include <QTcpSocket>

namespace {
constexpr int kMaxHeaderBytes = 8192;
}

TestHttpServer::TestHttpServer(int maxRequests, int lifetimeMs, QObject* parent)
    : QObject(parent), m_maxRequests(maxRequests)
{
    m_lifetime.setSingleShot(true);
    m_lifetime.setInterval(lifetimeMs);
    connect(&m_lifetime, &QTimer::timeout, this, &TestHttpServer::Close);
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::OnNewConnection);
}

TestHttpServer::~TestHttpServer()
{
    Close();
}

bool TestHttpServer::Listen()
{
    // Port 0 lets the system pick a free one. BaseUrl can name it only while the server listens,
    // so a test that wants a dead address must read it before Close.
    if (!m_server.listen(QHostAddress::LocalHost, 0)) return false;
    m_lifetime.start();
    return true;
}

void TestHttpServer::Close()
{
    m_server.close();
    for (QTcpSocket* s : findChildren<QTcpSocket*>()) s->abort();
}

QString TestHttpServer::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort());
}

void TestHttpServer::Set(const QString& path, const ScriptedResponse& response)
{
    m_responses.insert(path, response);
}

int TestHttpServer::ActiveConnections() const
{
    return int(findChildren<QTcpSocket*>().size());
}

void TestHttpServer::OnNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // An accepted socket starts as a child of m_server, which is itself no child of this
        // object. Without the new parent, Close and ActiveConnections would not find it.
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The limit counts requests already served, not connections, so sockets accepted before it
        // was reached are still answered.
        if (m_requested.size() >= m_maxRequests) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A header may arrive in several pieces. The buffer is shared with the handler so that it
        // outlives this call, and it goes when the connection to the handler does.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            if (buffer->contains("\r\n\r\n")) return; // already answered
            buffer->append(socket->readAll());
            if (buffer->size() > kMaxHeaderBytes) {
                socket->abort();
                return;
            }
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            if (requestLine.size() != 3 || requestLine[0] != "GET" || !requestLine[1].startsWith('/')) {
                socket->abort();
                return;
            }
            Serve(socket, requestLine[1].mid(1));
        });
    }
}

void TestHttpServer::Serve(QTcpSocket* socket, const QByteArray& rawPath)
{
    const QString path = QString::fromUtf8(rawPath);
    m_requested.append(path);
    ScriptedResponse r;
    if (m_responses.contains(path)) {
        r = m_responses.value(path);
    } else {
        r.status = 404;
        r.body = "not found";
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error") + "\r\n";
    head += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
    // The announced length is that of the whole body even when less is sent: 1000 bytes with
    // truncateAfter 500 announce 1000 and deliver 500, which the client sees as a broken transfer.
    if (r.sendLength)
        head += "Content-Length: " + QByteArray::number(r.announcedLength >= 0 ? r.announcedLength : r.body.size()) + "\r\n";
    head += "\r\n";
    socket->write(head);

    QByteArray body = r.body;
    if (r.truncateAfter >= 0) body.truncate(r.truncateAfter);
    if (r.stallAfter >= 0) {
        socket->write(body.left(r.stallAfter)); // and then silence until the client gives up
        return;
    }
    if (r.chunkSize <= 0) {
        socket->write(body);
        socket->disconnectFromHost();
        return;
    }
    // Slow body: one chunk per tick while the client stays connected.
    QPointer<QTcpSocket> guard(socket);
    // The timer is the socket's child and dies with it. The first chunk leaves after one delay;
    // 40000 bytes in chunks of 16384 take three ticks, the last one sending 7232.
    auto* timer = new QTimer(socket);
    auto offset = std::make_shared<qint64>(0);
    connect(timer, &QTimer::timeout, socket, [guard, timer, body, offset, size = r.chunkSize] {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState) return;
        guard->write(body.mid(*offset, size));
        *offset += size;
        if (*offset >= body.size()) {
            timer->stop();
            guard->disconnectFromHost();
        }
    });
    timer->start(r.chunkDelayMs);
}
