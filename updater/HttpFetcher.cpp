#include "updater/HttpFetcher.h"

#include "updater/UpdateCrypto.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

HttpFetcher::HttpFetcher(QNetworkAccessManager* manager, QObject* parent) : QObject(parent), m_manager(manager)
{
}

HttpFetcher::~HttpFetcher()
{
    if (m_reply) {
        m_reply->disconnect(this);
        if (!m_reply->isFinished()) m_reply->abort();
        m_reply->deleteLater();
    }
}

void HttpFetcher::Start(const QUrl& url, const QString& targetPath, qint64 expectedSize, qint64 maxSize,
                        int transferTimeoutMs)
{
    m_running = true;
    m_expected = expectedSize;
    m_max = maxSize;
    m_contentLength = -1;
    m_received = 0;
    m_lastPercent = -1;
    m_headersSeen = false;
    m_digest.clear();
    m_hash = std::make_unique<Sha256>();

    const bool usable = url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
    QFile::remove(targetPath);
    m_file = std::make_unique<QSaveFile>(targetPath);
    if (!usable || !m_file->open(QIODevice::WriteOnly)) {
        const int result = usable ? ReadFailed : OpenFailed;
        QTimer::singleShot(0, this, [this, result] { Finish(result); });
        return;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("LumqUpdate"));
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Accept-Encoding", "identity"); // lengths and digests are of the raw bytes
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(transferTimeoutMs);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpFetcher::OnMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpFetcher::OnReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &HttpFetcher::OnFinished);
}

void HttpFetcher::Stop()
{
    if (m_running) Finish(Stopped);
}

void HttpFetcher::OnMetaData()
{
    if (!m_reply || !m_running) return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return;
    m_headersSeen = true;
    if (status.toInt() != 200) {
        Finish(RequestFailed);
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) {
        bool ok = false;
        m_contentLength = length.toLongLong(&ok);
        if (!ok || m_contentLength < 0 || m_contentLength > m_max ||
            (m_expected >= 0 && m_contentLength != m_expected)) {
            Finish(RequestFailed);
            return;
        }
    }
}

void HttpFetcher::OnReadyRead()
{
    if (!m_reply || !m_running) return;
    if (!m_headersSeen) OnMetaData();
    if (!m_running) return;
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty()) return;
    const qint64 limit = m_expected >= 0 ? m_expected : m_max;
    if (m_received + data.size() > limit) {
        Finish(ReadFailed);
        return;
    }
    if (m_file->write(data) != data.size()) {
        Finish(ReadFailed);
        return;
    }
    m_hash->Update(data);
    m_received += data.size();
    if (m_contentLength > 0) {
        const int percent = int(m_received * 100 / m_contentLength);
        if (percent != m_lastPercent) {
            m_lastPercent = percent;
            emit progress(percent);
        }
    }
}

void HttpFetcher::OnFinished()
{
    if (!m_reply || !m_running) return;
    OnReadyRead(); // whatever is still buffered
    if (!m_running) return;
    switch (m_reply->error()) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        Finish(ConnectFailed);
        return;
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        Finish(RequestFailed);
        return;
    default:
        Finish(m_headersSeen ? ReadFailed : ConnectFailed);
        return;
    }
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        Finish(RequestFailed);
        return;
    }
    if ((m_expected >= 0 && m_received != m_expected) || (m_contentLength >= 0 && m_received != m_contentLength)) {
        Finish(ReadFailed);
        return;
    }
    m_digest = m_hash->FinalHex();
    if (m_digest.isEmpty() || !m_file->commit()) {
        m_digest.clear();
        Finish(ReadFailed);
        return;
    }
    Finish(Ok);
}

void HttpFetcher::Finish(int result)
{
    if (!m_running) return;
    m_running = false;
    if (result != Ok) m_digest.clear();
    if (m_file && result != Ok) m_file->cancelWriting();
    m_file.reset();
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        // Aborting from inside the reply's own signals would report a second error;
        // the abort follows on the event loop (deleting an unfinished reply aborts it).
        reply->deleteLater();
    }
    emit finished(result);
}
