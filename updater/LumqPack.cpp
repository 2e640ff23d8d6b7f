// Publishing tool for updates: builds a package, makes the signing key pair and
// writes the signed version file that the updater checks.
#include "updater/PackageBuilder.h"
#include "updater/SelfExtractor.h"
#include "updater/UpdateCrypto.h"
#include "updater/VersionFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace {

// Exit status 2 marks a wrong command line, as against 1 from Fail for a command that was
// understood but did not succeed.
int Usage()
{
    std::fputs("usage:\n"
               "  LumqPack pack <package> <file>[=<name in package>]...\n"
               "  LumqPack list <package>\n"
               "  LumqPack keygen <private.pem> <public.pem>\n"
               "  LumqPack sign <private.pem> <package> <version> <version_id> <server url/> <version.ini>\n",
               stderr);
    return 2;
}

int Fail(const QString& text)
{
    std::fprintf(stderr, "LumqPack: %s\n", qPrintable(text));
    return 1;
}

// The first '=' splits an argument: "build/app=bin/app" packs build/app under the name bin/app,
// while "docs/readme.txt" alone is stored as readme.txt, without its folder. The names themselves
// are checked by BuildPackageFile.
int Pack(const QStringList& args)
{
    if (args.size() < 2) return Usage();
    std::vector<PackageSource> files;
    for (const QString& spec : args.mid(1)) {
        PackageSource s;
        const qsizetype eq = spec.indexOf(u'=');
        s.sourcePath = eq < 0 ? spec : spec.left(eq);
        s.name = eq < 0 ? QFileInfo(spec).fileName() : spec.mid(eq + 1);
        files.push_back(s);
    }
    QString error;
    if (!BuildPackageFile(args[0], files, &error)) return Fail(error);
    return 0;
}

// Prints offset, size and name of each entry in package order. ReadTable checks the whole table
// first, so a damaged package prints no partial list.
int List(const QStringList& args)
{
    if (args.size() != 1) return Usage();
    CSelfExtractor sfx;
    const int result = sfx.ReadTable(args[0]);
    if (result != SFX_SUCCESS) return Fail(QStringLiteral("not a valid package (%1)").arg(result));
    for (uint32_t i = 0; i < sfx.GetCount(); ++i) {
        const CPackageEntry& e = sfx.GetEntry(int(i));
        std::printf("%10u %10u  %s\n", e.offset, e.size, qPrintable(e.name));
    }
    return 0;
}

int Keygen(const QStringList& args)
{
    if (args.size() != 2) return Usage();
    QString error;
    if (!GenerateEd25519KeyPair(args[0], args[1], &error)) return Fail(error);
    return 0;
}

// The arguments are, in order, private key, package, version, version id, server address and the
// version file to write.
int Sign(const QStringList& args)
{
    if (args.size() != 6) return Usage();
    VersionInfo info;
    info.version = args[2];
    bool ok = false;
    // Base 10 and the range of int apply, so "12" passes while "1.2", "0x10" or a number too large
    // for int is refused.
    info.versionId = args[3].toInt(&ok);
    if (!ok) return Fail(QStringLiteral("version_id must be a decimal integer"));
    info.url = args[4];
    // Only the last path component is recorded: "dist/app.pkg" becomes "app.pkg".
    info.file = QFileInfo(args[1]).fileName();
    CSelfExtractor sfx;
    // The package is read back before signing, so that no signature is issued for a file whose
    // table the extractor would reject.
    if (sfx.ReadTable(args[1]) != SFX_SUCCESS) return Fail(QStringLiteral("%1 is not a valid package").arg(args[1]));
    QString error;
    if (!WriteSignedVersionFile(args[5], info, args[1], args[0], &error)) return Fail(error);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The first argument is the program's own name; each command receives only what follows its
    // keyword.
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) return Usage();
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    if (command == u"pack") return Pack(rest);
    if (command == u"list") return List(rest);
    if (command == u"keygen") return Keygen(rest);
    if (command == u"sign") return Sign(rest);
    return Usage();
}
