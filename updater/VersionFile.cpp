/*
 * Turns version files into VersionInfo and back, and decides whether a server's copy may be acted
 * on. Parsing reports no errors: a bad size, digest or signature becomes a marker value that
 * VerifyManifest turns down. WriteSignedVersionFile and VerifyManifest both take the signed bytes
 * from ManifestMessage, so values read back must equal those written.
 */
#include "updater/VersionFile.h"

#include "platform/IniFile.h"
#include "updater/UpdateCrypto.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace {

const QString kVersion = QStringLiteral("Version");
const QString kUrl = QStringLiteral("Url");
const QString kFile = QStringLiteral("File");
const QString kSignature = QStringLiteral("Signature");

bool IsLowerHex(const QByteArray& s)
{
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

} // namespace

VersionInfo ReadVersionInfo(const IniFile& ini, const QString& defaultUrl)
{
    VersionInfo info;
    info.version = ini.GetString(kVersion, QStringLiteral("version"), QStringLiteral("0.0.0.0"));
    info.versionId = ini.GetInt(kVersion, QStringLiteral("version_id"), 0);
    info.url = ini.GetString(kUrl, QStringLiteral("url"), defaultUrl);
    info.file = ini.GetString(kFile, QStringLiteral("file"), QString());

    bool ok = false;
    // ok is needed because a failed conversion also yields 0: "0" stays 0, while "abc" and "-5"
    // both give -1.
    const qint64 size = ini.GetString(kFile, QStringLiteral("size")).toLongLong(&ok);
    info.size = ok && size >= 0 ? size : -1;
    const QByteArray digest = ini.GetString(kFile, QStringLiteral("sha256")).toLatin1().toLower();
    if (digest.size() == 64 && IsLowerHex(digest)) info.sha256 = digest;
    const QByteArray sig = ini.GetString(kSignature, QStringLiteral("ed25519")).toLatin1();
    // Without the abort flag Qt skips invalid characters and returns bytes even for damaged text;
    // with it the result is empty.
    info.signature = QByteArray::fromBase64(sig, QByteArray::AbortOnBase64DecodingErrors);
    return info;
}

VersionInfo ReadVersionFile(const QString& path, const QString& defaultUrl)
{
    IniFile ini;
    ini.Load(path);
    return ReadVersionInfo(ini, defaultUrl);
}

QByteArray ManifestMessage(const VersionInfo& info)
{
    // v2 signs the server address too: it is recorded in the local version file and
    // asked at every later check, so an unsigned one would let a single altered answer
    // move all of them to another server.
    QByteArray m("LumqUpdate package v2\n");
    // Labels, order and line ends are part of the signed bytes, so changing one makes existing
    // signatures fail. Numbers are printed from parsed values: a size written as 0042 is signed as
    // 42.
    m += "version_id=" + QByteArray::number(info.versionId) + '\n';
    m += "version=" + info.version.toUtf8() + '\n';
    m += "url=" + info.url.toUtf8() + '\n';
    m += "file=" + info.file.toUtf8() + '\n';
    m += "size=" + QByteArray::number(info.size) + '\n';
    m += "sha256=" + info.sha256 + '\n';
    return m;
}

bool IsVersionFileText(const QByteArray& bytes)
{
    // NUL is valid UTF-8, so the decoder would let it through.
    if (bytes.contains('\0')) return false;
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Naming the type QString runs the lazy decoder here; with auto, hasError() would be asked
    // before any decoding. Stateless makes a sequence cut off at the end an error.
    const QString text = decoder(bytes);
    if (decoder.hasError()) return false;
    IniFile ini;
    ini.FromText(text);
    return ini.HasSection(kVersion);
}

bool IsPlainFileName(const QString& name)
{
    // Unlike $, \z refuses a trailing newline, which would add a line to ManifestMessage. With no
    // slash allowed, the name cannot point into another folder.
    static const QRegularExpression re(QStringLiteral("\\A[A-Za-z0-9._-]{1,255}\\z"));
    return re.match(name).hasMatch() && name != u"." && name != u"..";
}

bool IsUsableServerUrl(const QString& url)
{
    const QUrl u(url, QUrl::StrictMode);
    // The final slash is tested on the raw text, and a query such as "?a=/" would pass that test,
    // so queries and fragments are refused separately.
    return u.isValid() && (u.scheme() == u"http" || u.scheme() == u"https") && !u.host().isEmpty() &&
           u.userInfo().isEmpty() && !u.hasQuery() && !u.hasFragment() && url.endsWith(u'/');
}

ManifestCheck VerifyManifest(const VersionInfo& info, const QString& publicKeyPath, int localVersionId)
{
    if (!QFileInfo(publicKeyPath).isFile()) return ManifestCheck::NoKey;
    // Trust first: what an unsigned file says is not looked at.
    if (!VerifyEd25519(publicKeyPath, ManifestMessage(info), info.signature)) return ManifestCheck::BadSignature;
    if (!IsPlainFileName(info.file) || info.size < 0 || info.size > kMaxPackageSize || info.sha256.isEmpty())
        return ManifestCheck::BadFields;
    // An equal id is refused too: with 1005 installed, 1005 gives NotNewer and 1006 gives Ok. An
    // older file with a genuine signature therefore cannot roll the program back.
    if (info.versionId <= localVersionId) return ManifestCheck::NotNewer;
    return ManifestCheck::Ok;
}

bool WriteSignedVersionFile(const QString& path, VersionInfo info, const QString& packagePath,
                            const QString& privateKeyPath, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    if (!IsPlainFileName(info.file)) return fail(QStringLiteral("package file name must be plain: %1").arg(info.file));
    if (!IsUsableServerUrl(info.url)) return fail(QStringLiteral("unusable server url: %1").arg(info.url));
    // Size and digest replace whatever the caller passed and must be set before ManifestMessage
    // runs, since both are signed. A missing package gives size 0, so the empty digest is what
    // reveals it.
    info.size = QFileInfo(packagePath).size();
    info.sha256 = Sha256FileHex(packagePath);
    if (info.sha256.isEmpty()) return fail(QStringLiteral("cannot read %1").arg(packagePath));
    info.signature = SignEd25519(privateKeyPath, ManifestMessage(info));
    if (info.signature.isEmpty()) return fail(QStringLiteral("cannot sign with %1").arg(privateKeyPath));

    IniFile ini;
    ini.SetString(kVersion, QStringLiteral("version"), info.version);
    ini.SetString(kVersion, QStringLiteral("version_id"), QString::number(info.versionId));
    ini.SetString(kUrl, QStringLiteral("url"), info.url);
    ini.SetString(kFile, QStringLiteral("file"), info.file);
    ini.SetString(kFile, QStringLiteral("size"), QString::number(info.size));
    ini.SetString(kFile, QStringLiteral("sha256"), QString::fromLatin1(info.sha256));
    ini.SetString(kSignature, QStringLiteral("ed25519"), QString::fromLatin1(info.signature.toBase64()));
    if (!ini.Save(path)) return fail(QStringLiteral("cannot write %1").arg(path));
    return true;
}
