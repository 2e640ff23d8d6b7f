#include "InstanceHandOver.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "LUMIQO-OPEN <length>\n<UTF-8 path>": a header that no other program's client
// sends by chance, then exactly length bytes.
constexpr char kHeader[] = "LUMIQO-OPEN ";
constexpr int kMaxHeaderBytes = 32;

// The peer runs as this user (the socket's mode already says so; this holds also
// where the runtime folder is a shared temporary one).
bool PeerIsThisUser(QLocalSocket* socket)
{
    ucred cred {};
    socklen_t length = sizeof(cred);
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
    return cred.uid == ::getuid();
}

// A path the running window may open: absolute, UTF-8, no control characters, an
// existing file.
bool IsAcceptablePath(const QByteArray& bytes, QString* path)
{
    if (bytes.isEmpty() || bytes.size() > InstanceHandOver::kMaxPathBytes) return false;
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError() || !text.startsWith(u'/')) return false;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    if (!QFileInfo(text).isFile()) return false;
    *path = text;
    return true;
}

} // namespace

InstanceHandOver::InstanceHandOver(std::function<void(const QString&)> open, QObject* parent)
    : QObject(parent), m_open(std::move(open)), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(4);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceHandOver::OnConnection);
}

InstanceHandOver::~InstanceHandOver()
{
    m_server->close(); // removes the socket file
}

bool InstanceHandOver::Listen(const QString& socketPath)
{
    QLocalServer::removeServer(socketPath);
    return m_server->listen(socketPath);
}

QString InstanceHandOver::SocketPath() const
{
    return m_server->fullServerName();
}

QString InstanceHandOver::SocketPathBeside(const QString& lockFilePath)
{
    return QFileInfo(lockFilePath).absolutePath() + QStringLiteral("/Lumiqo.socket");
}

void InstanceHandOver::OnConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!PeerIsThisUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        // A client that says nothing is not waited for.
        QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0) OnReadable(socket);
    }
}

void InstanceHandOver::OnReadable(QLocalSocket* socket)
{
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    const QByteArray buffered = socket->peek(kMaxHeaderBytes + kMaxPathBytes + 1);
    const qsizetype newline = buffered.indexOf('\n');
    auto refuse = [socket] {
        socket->setProperty("answered", true);
        socket->write("no\n");
        socket->disconnectFromServer();
    };
    if (newline < 0) {
        if (buffered.size() > kMaxHeaderBytes) refuse();
        return; // the header is still coming
    }
    const QByteArray header = buffered.left(newline);
    bool ok = false;
    const int length = header.startsWith(kHeader) ? header.mid(int(sizeof(kHeader)) - 1).toInt(&ok) : -1;
    if (!ok || newline > kMaxHeaderBytes || length <= 0 || length > kMaxPathBytes) {
        refuse();
        return;
    }
    if (buffered.size() < newline + 1 + length) return; // the path is still coming
    QString path;
    if (buffered.size() > newline + 1 + length || !IsAcceptablePath(buffered.mid(newline + 1, length), &path)) {
        refuse();
        return;
    }
    socket->readAll();
    socket->setProperty("answered", true);
    socket->write("ok\n");
    socket->disconnectFromServer();
    // Opened on the event loop: the open may ask about an edited picture.
    QTimer::singleShot(0, this, [this, path] {
        if (m_open) m_open(path);
    });
}

bool InstanceHandOver::Send(const QString& socketPath, const QString& path, int timeoutMs)
{
    const QByteArray bytes = path.toUtf8();
    if (bytes.isEmpty() || bytes.size() > kMaxPathBytes) return false;
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running instance may still be starting: its socket comes once its window stands.
    for (;;) {
        // Only a socket of our own user is spoken to.
        struct stat st {};
        if (::lstat(QFile::encodeName(socketPath).constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
            st.st_uid == ::getuid()) {
            socket.connectToServer(socketPath);
            if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) break;
        }
        if (deadline.hasExpired()) return false;
        QThread::msleep(100);
    }
    socket.write(kHeader + QByteArray::number(bytes.size()) + '\n' + bytes);
    if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())))) return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        answer += socket.readAll();
    }
    return answer == "ok\n";
}
