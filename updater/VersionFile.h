// The version file ("version.ini") beside the program and on the update server, and
// the signed description of the package that the server's copy carries.
//
//   [Version] version, version_id    [Url] url    [File] file, size, sha256
//   [Signature] ed25519 = base64 signature over ManifestMessage()
#pragma once

#include <QByteArray>
#include <QString>

class IniFile;

inline constexpr char kVersionFileName[] = "version.ini";
inline constexpr char kPublicKeyFileName[] = "LumqUpdate.pub";
// Upper bound of a package: 4 GiB of payload plus the largest table.
inline constexpr qint64 kMaxPackageSize = qint64(0xFFFFFFFFu) + 14 + 256 * (12 + 1000);

struct VersionInfo {
    QString version = QStringLiteral("0.0.0.0");
    int versionId = 0;
    QString url;
    QString file;
    // Only in the server's copy:
    qint64 size = -1;       // package bytes, -1 when absent or not a number
    QByteArray sha256;      // lower-case hex, empty when absent or malformed
    QByteArray signature;   // raw bytes, empty when absent
};

// Reads a version file; absent values take the defaults above and defaultUrl.
VersionInfo ReadVersionFile(const QString& path, const QString& defaultUrl);
VersionInfo ReadVersionInfo(const IniFile& ini, const QString& defaultUrl);

// The bytes the publisher signs: version id, version, server address, file name,
// size and digest.
QByteArray ManifestMessage(const VersionInfo& info);

enum class ManifestCheck {
    Ok,
    NoKey,          // the installed public key is missing or unreadable
    BadFields,      // file name not plain, size or digest missing or out of range
    BadSignature,   // unsigned or not signed by our key
    NotNewer,       // a signed version id not above the installed one
};
ManifestCheck VerifyManifest(const VersionInfo& info, const QString& publicKeyPath, int localVersionId);

// Text of a version file at all: UTF-8 without NUL bytes, with a "Version" section
// (an error page or random bytes are not).
bool IsVersionFileText(const QByteArray& bytes);

// [A-Za-z0-9._-]+, not "." or "..".
bool IsPlainFileName(const QString& name);
// http:// or https:// with a host, ending with '/'.
bool IsUsableServerUrl(const QString& url);

// Writes the server's version file for a package: size, digest and signature
// computed here (publishing and tests).
bool WriteSignedVersionFile(const QString& path, VersionInfo info, const QString& packagePath,
                            const QString& privateKeyPath, QString* error = nullptr);
