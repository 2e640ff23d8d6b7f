/*
 * Downloads one http or https address into a file and hashes it on the way, driven by the signals
 * of a single QNetworkReply. Start resets the state and sends the request; the header, data and
 * end handlers then each check their part of the answer, and the body passes chunk by chunk
 * through the size cap, the file and the hash. Each reported outcome goes through Finish, which
 * clears m_running, lets go of file and reply and emits finished(). A handler that calls another
 * one must test m_running again afterwards, because the inner call may have ended the transfer.
 */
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
    // Disconnect first: abort() emits the reply's signals at once, and they would reach an object
    // that is being destroyed. No finished() is emitted from here, and an uncommitted QSaveFile
    // discards what it wrote.
    if (m_reply) {
        m_reply->disconnect(this);
        if (!m_reply->isFinished()) m_reply->abort();
        m_reply->deleteLater();
    }
}

// Call it only when no transfer is running, since all the state of the previous one is overwritten
// here.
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
    m_error.clear();
    m_url = url.toDisplayString();
    m_timeoutMs = transferTimeoutMs;
    m_hash = std::make_unique<Sha256>();

    const bool usable = url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
    // The old target goes before anything can fail, so a file found there later can only come from
    // a completed download, not from an earlier run.
    QFile::remove(targetPath);
    m_file = std::make_unique<QSaveFile>(targetPath);
    if (!usable || !m_file->open(QIODevice::WriteOnly)) {
        const int result = usable ? ReadFailed : OpenFailed;
        const QString why = usable ? QStringLiteral("%1 cannot be written").arg(targetPath)
                                   : QStringLiteral("%1 is not a web address").arg(url.toDisplayString());
        // Reported through the event loop so that the caller gets Start back first; with this
        // object as context the call is dropped if the fetcher is destroyed meanwhile.
        QTimer::singleShot(0, this, [this, result, why] { Finish(result, why); });
        return;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("LumqUpdate"));
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Accept-Encoding", "identity"); // lengths and digests are of the raw bytes
    // A redirect is not followed but delivered as an ordinary answer, which the check for status
    // 200 then refuses.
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

// Emits finished(Stopped) before it returns, with an empty error text; does nothing when idle.
void HttpFetcher::Stop()
{
    if (m_running) Finish(Stopped);
}

void HttpFetcher::OnMetaData()
{
    if (!m_reply || !m_running) return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status there is nothing to judge yet; m_headersSeen stays false and OnFinished
    // checks the status again.
    if (!status.isValid()) return;
    m_headersSeen = true;
    if (status.toInt() != 200) {
        Finish(RequestFailed, QStringLiteral("%1 answered HTTP %2").arg(m_url).arg(status.toInt()));
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) {
        bool ok = false;
        m_contentLength = length.toLongLong(&ok);
        // Refusing here saves the transfer: with 1000 bytes expected, an announced 1200 ends it
        // before any of the body is written. With no expected size only m_max limits the length,
        // and it is then the number shown in the message.
        if (!ok || m_contentLength < 0 || m_contentLength > m_max ||
            (m_expected >= 0 && m_contentLength != m_expected)) {
            Finish(RequestFailed, QStringLiteral("%1 announced %2 bytes, not the %3 expected")
                                      .arg(m_url).arg(m_contentLength).arg(m_expected >= 0 ? m_expected : m_max));
            return;
        }
    }
}

void HttpFetcher::OnReadyRead()
{
    if (!m_reply || !m_running) return;
    // The status must be judged before any body byte is stored, or the text of an error page could
    // end up in the file.
    if (!m_headersSeen) OnMetaData();
    if (!m_running) return;
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty()) return;
    const qint64 limit = m_expected >= 0 ? m_expected : m_max;
    // Tested before the write, so the file never grows past the limit: with a limit of 1000 and
    // 900 received, a chunk of 200 makes 1100 and is refused whole.
    if (m_received + data.size() > limit) {
        Finish(ReadFailed, QStringLiteral("%1 sent more than the %2 bytes expected").arg(m_url).arg(limit));
        return;
    }
    if (m_file->write(data) != data.size()) {
        Finish(ReadFailed, QStringLiteral("%1: %2").arg(m_file->fileName(), m_file->errorString()));
        return;
    }
    m_hash->Update(data);
    m_received += data.size();
    // Also keeps a length of 0 out of the division. 512 of 2048 bytes give 25, and the signal is
    // sent only when the whole percent changes, not for each chunk.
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
    if (m_reply->isOpen()) OnReadyRead(); // whatever is still buffered
    if (!m_running) return;
    const QString netError = QStringLiteral("%1: %2").arg(m_url, m_reply->errorString());
    switch (m_reply->error()) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::OperationCanceledError:
        // Our own stops never get here (Finish disconnects first): this is the
        // transfer timeout, which Qt reports as "Operation canceled".
        Finish(m_headersSeen ? ReadFailed : ConnectFailed,
               QStringLiteral("%1: the server sent nothing for %2 s").arg(m_url).arg((m_timeoutMs + 999) / 1000));
        return;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        Finish(ConnectFailed, netError);
        return;
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        Finish(RequestFailed, netError);
        return;
    default:
        // The same error means different things by its moment: before any header the server counts
        // as not reached, afterwards as a broken transfer.
        Finish(m_headersSeen ? ReadFailed : ConnectFailed, netError);
        return;
    }
    // Catches answers that OnMetaData could not judge; a missing status converts to 0 and is
    // refused as well.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        Finish(RequestFailed, QStringLiteral("%1 answered HTTP %2").arg(m_url).arg(status));
        return;
    }
    // An unknown size is -1 and skips its comparison. With 1000 bytes announced and 600 received
    // the transfer counts as broken off, even though Qt reported no error.
    if ((m_expected >= 0 && m_received != m_expected) || (m_contentLength >= 0 && m_received != m_contentLength)) {
        Finish(ReadFailed, QStringLiteral("%1 broke off after %2 bytes").arg(m_url).arg(m_received));
        return;
    }
    // The digest is taken before commit() so that a file whose hash failed is never renamed into
    // place.
    m_digest = m_hash->FinalHex();
    if (m_digest.isEmpty() || !m_file->commit()) {
        m_digest.clear();
        Finish(ReadFailed, QStringLiteral("%1: %2").arg(m_file->fileName(), m_file->errorString()));
        return;
    }
    Finish(Ok);
}

// The first call wins; later ones return at once. The digest survives only with Ok, and file and
// reply are released before the signal, so a slot connected to finished() may open the file or
// call Start again.
void HttpFetcher::Finish(int result, const QString& why)
{
    if (!m_running) return;
    m_running = false;
    m_error = why;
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
