// "Open with Lumiqo" while Lumiqo runs: a second start with a picture hands the path
// to the running instance over a local socket beside the single-instance lock, in the
// user's runtime folder, reachable by the same user only. The running instance takes
// only a well-formed absolute path of an existing file and shows it as a start with
// that picture would.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

class InstanceHandOver : public QObject {
public:
    // open runs on the event loop, after the sender has had its answer.
    explicit InstanceHandOver(std::function<void(const QString&)> open, QObject* parent = nullptr);
    ~InstanceHandOver() override;

    // Serves socketPath; only the holder of the single-instance lock calls this, so a
    // socket left there is a dead instance's and is replaced.
    bool Listen(const QString& socketPath);
    QString SocketPath() const;

    // The second start's side: true when the running instance took the path.
    static bool Send(const QString& socketPath, const QString& path, int timeoutMs);

    // The socket beside the single-instance lock file.
    static QString SocketPathBeside(const QString& lockFilePath);

    // The longest message taken: a path of PATH_MAX bytes.
    static constexpr int kMaxPathBytes = 4096;

private:
    void OnConnection();
    void OnReadable(QLocalSocket* socket);

    std::function<void(const QString&)> m_open;
    QLocalServer* m_server; // child of this
};
