// The update package: its table is read from the end of the file and the files it
// lists are unpacked. Whatever the bytes, a table that is accepted lies inside the
// file, and unpacking writes only the listed files, inside the target folder, with
// the listed bytes.
#include "FuzzTarget.h"

#include "updater/SelfExtractor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

LUMIQO_FUZZ_TARGET(UpdatePackage)
{
    const QString package = fuzz::ScratchFolder() + QStringLiteral("/update.pkg");
    if (!fuzz::WriteBytes(package, data, size)) std::abort();

    CSelfExtractor extractor;
    const int table = extractor.ReadTable(package);
    if (table != SFX_SUCCESS) {
        FUZZ_CHECK(table == SFX_BAD_MARKER || table == SFX_NO_ENTRIES || table == SFX_OPEN_FAILED);
        FUZZ_CHECK(extractor.GetCount() == 0);
        return 0;
    }
    const uint32_t count = extractor.GetCount();
    FUZZ_CHECK(count >= 1 && count <= uint32_t(SFX_MAX_ENTRIES));
    FUZZ_CHECK(extractor.GetTrailerLength() <= size);
    QHash<QString, QByteArray> expected;
    for (uint32_t i = 0; i < count; ++i) {
        const CPackageEntry& e = extractor.GetEntry(int(i));
        FUZZ_CHECK(ValidatePackageName(e.name.toUtf8(), nullptr));
        FUZZ_CHECK(std::uint64_t(e.offset) + e.size <= size - extractor.GetTrailerLength());
        FUZZ_CHECK(!expected.contains(e.name));
        expected.insert(e.name, QByteArray(reinterpret_cast<const char*>(data) + e.offset, qsizetype(e.size)));
    }

    const QString target = fuzz::ScratchFolder() + QStringLiteral("/install/");
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    extractor.SetPackagePath(package);
    const int result = extractor.ExtractAll(target, nullptr, nullptr);
    FUZZ_CHECK(result == SFX_SUCCESS || result == SFX_CREATE_FAILED);

    // Every file in the target folder is a listed one with its bytes; when all
    // were written, every listed file is there.
    int found = 0;
    QDirIterator it(target, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = file.mid(target.size());
        FUZZ_CHECK(!QFileInfo(file).isSymLink());
        FUZZ_CHECK(expected.contains(relative));
        QFile f(file);
        FUZZ_CHECK(f.open(QIODevice::ReadOnly));
        FUZZ_CHECK(f.readAll() == expected.value(relative));
        ++found;
    }
    if (result == SFX_SUCCESS) FUZZ_CHECK(found == int(count));
    QDir(target).removeRecursively();
    return 0;
}
