// One strict HTTP download to a file, asynchronous on the caller's thread: only a
// 200 answer is accepted, no redirects, a Content-Length that disagrees with the
// expected size is refused, the body is capped, streamed to a file written beside
// its target (renamed into place only when complete) and hashed as it arrives.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;
class Sha256;

class HttpFetcher : public QObject {
    Q_OBJECT
public:
    // The download results the update dialog reports.
    enum Result {
        Ok = 0,
        Stopped = 1,        // Cancel
        OpenFailed = 2,     // no usable address
        ConnectFailed = 3,  // the server could not be reached
        RequestFailed = 4,  // refused answer: not 200, wrong length
        ReadFailed = 5,     // broken, short, oversized or unwritable transfer
    };

    explicit HttpFetcher(QNetworkAccessManager* manager, QObject* parent = nullptr);
    ~HttpFetcher() override;

    // expectedSize -1 when unknown. finished() follows exactly once, never from
    // inside Start.
    void Start(const QUrl& url, const QString& targetPath, qint64 expectedSize, qint64 maxSize,
               int transferTimeoutMs);
    void Stop();
    bool IsRunning() const { return m_running; }

    qint64 Received() const { return m_received; }
    QByteArray DigestHex() const { return m_digest; }
    // What went wrong, in plain words, after a failed transfer.
    QString ErrorText() const { return m_error; }

signals:
    // Percent of the announced length; only when the server announced one.
    void progress(int percent);
    void finished(int result);

private:
    void OnMetaData();
    void OnReadyRead();
    void OnFinished();
    void Finish(int result, const QString& why = QString());

    QNetworkAccessManager* m_manager;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<Sha256> m_hash;
    QByteArray m_digest;
    QString m_error;
    QString m_url;
    qint64 m_expected = -1;
    qint64 m_max = 0;
    qint64 m_contentLength = -1;
    qint64 m_received = 0;
    int m_lastPercent = -1;
    int m_timeoutMs = 0; // longest silence of the server
    bool m_headersSeen = false;
    bool m_running = false;
};
