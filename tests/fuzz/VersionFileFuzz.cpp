// The update version file ("version.ini", the server's copy included): any text
// reads without harm; nothing unsigned passes, and signed, its fields decide;
// an address and file name that pass their checks name a file on that server.
#include "FuzzTarget.h"

#include "platform/IniFile.h"
#include "updater/UpdateCrypto.h"
#include "updater/VersionFile.h"

#include <QUrl>

LUMIQO_FUZZ_TARGET(VersionFile)
{
    static const QString keyFolder = [] {
        const QString folder = fuzz::ScratchFolder();
        if (!GenerateEd25519KeyPair(folder + QStringLiteral("/publisher.pem"), folder + QStringLiteral("/public.pem")))
            std::abort();
        return folder;
    }();
    const QString privateKey = keyFolder + QStringLiteral("/publisher.pem");
    const QString publicKey = keyFolder + QStringLiteral("/public.pem");

    const QString path = fuzz::ScratchFolder() + QStringLiteral("/version.ini");
    if (!fuzz::WriteBytes(path, data, size)) std::abort();
    const QString defaultUrl = QStringLiteral("http://update.invalid/lumiqo/");
    VersionInfo info = ReadVersionFile(path, defaultUrl);

    FUZZ_CHECK(info.size >= -1);
    FUZZ_CHECK(info.sha256.isEmpty() || info.sha256.size() == 64);
    // Nothing unsigned (or signed by another key) passes.
    const ManifestCheck unsignedCheck = VerifyManifest(info, publicKey, 0);
    FUZZ_CHECK(unsignedCheck != ManifestCheck::Ok && unsignedCheck != ManifestCheck::NotNewer);

    // Signed by our key, the fields alone decide.
    info.signature = SignEd25519(privateKey, ManifestMessage(info));
    FUZZ_CHECK(info.signature.size() == 64);
    const bool fieldsOk = IsPlainFileName(info.file) && info.size >= 0 && info.size <= kMaxPackageSize &&
                          !info.sha256.isEmpty();
    const ManifestCheck check = VerifyManifest(info, publicKey, 0);
    if (!fieldsOk)
        FUZZ_CHECK(check == ManifestCheck::BadFields);
    else
        FUZZ_CHECK(check == (info.versionId > 0 ? ManifestCheck::Ok : ManifestCheck::NotNewer));

    // The package address stays on the server the version file names.
    if (IsUsableServerUrl(info.url) && IsPlainFileName(info.file)) {
        const QUrl server(info.url, QUrl::StrictMode);
        const QUrl package(info.url + info.file, QUrl::StrictMode);
        FUZZ_CHECK(package.isValid());
        FUZZ_CHECK(package.scheme() == server.scheme() && package.host() == server.host() &&
                   package.port() == server.port());
        FUZZ_CHECK(package.path() == server.path() + info.file);
    }
    return 0;
}
