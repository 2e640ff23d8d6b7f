/*
 * Builds an update package in two passes over the same list of sources. BuildTrailer checks names
 * and sizes and computes the complete trailer without writing any output; WritePackage then copies
 * the contents in the same order and appends that trailer. The offsets hold only if both passes
 * see the same files, so the sources must not change in between. The two public functions differ
 * just in where the bytes go, a memory buffer or a QSaveFile.
 */
#include "updater/PackageBuilder.h"

#include "updater/SelfExtractor.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {

// Lowest byte first, whatever the machine's own order: 258 is written as 02 01 00 00.
void AppendLe32(QByteArray& out, uint32_t v)
{
    const char bytes[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    out.append(bytes, 4);
}

bool Fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

qint64 SourceSize(const PackageSource& s)
{
    return s.sourcePath.isEmpty() ? s.data.size() : QFileInfo(s.sourcePath).size();
}

// Checks the list and builds the trailer for it.
bool BuildTrailer(const std::vector<PackageSource>& files, QByteArray* trailer, QString* error)
{
    if (files.empty()) return Fail(error, QStringLiteral("no files to pack"));
    if (files.size() > size_t(SFX_MAX_ENTRIES))
        return Fail(error, QStringLiteral("more than %1 files").arg(SFX_MAX_ENTRIES));
    // Holds the normalized names, so "bin\app" and "bin/app" count as the same entry, just as they
    // do for the reader.
    QSet<QString> seen;
    qint64 offset = 0;
    trailer->clear();
    for (const PackageSource& s : files) {
        const QByteArray raw = s.name.toUtf8();
        QString normal;
        if (!ValidatePackageName(raw, &normal)) return Fail(error, QStringLiteral("refused name: %1").arg(s.name));
        if (seen.contains(normal)) return Fail(error, QStringLiteral("duplicate name: %1").arg(s.name));
        seen.insert(normal);
        if (!s.sourcePath.isEmpty() && !QFileInfo(s.sourcePath).isFile())
            return Fail(error, QStringLiteral("not a file: %1").arg(s.sourcePath));
        const qint64 size = SourceSize(s);
        // Summed in 64 bits. Passing this test also guarantees that offset and size each fit the
        // 32-bit fields below.
        if (offset + size > qint64(UINT32_MAX)) return Fail(error, QStringLiteral("payload exceeds 4 GiB"));
        // Files of 100 and 50 bytes get the offsets 0 and 100.
        AppendLe32(*trailer, uint32_t(offset));
        AppendLe32(*trailer, uint32_t(size));
        trailer->append(raw);
        // The length follows the name because the table is read backwards from the end of the
        // file; the reader needs it to find where the record begins.
        AppendLe32(*trailer, uint32_t(raw.size()));
        offset += size;
    }
    AppendLe32(*trailer, uint32_t(files.size()));
    trailer->append(SFX_MARKER, SFX_MARKER_LENGTH);
    return true;
}

bool WritePackage(QIODevice& out, const std::vector<PackageSource>& files, const QByteArray& trailer,
                  QString* error)
{
    for (const PackageSource& s : files) {
        if (s.sourcePath.isEmpty()) {
            if (out.write(s.data) != s.data.size()) return Fail(error, QStringLiteral("write failed"));
            continue;
        }
        QFile in(s.sourcePath);
        if (!in.open(QIODevice::ReadOnly)) return Fail(error, QStringLiteral("cannot read %1").arg(s.sourcePath));
        const qint64 expected = SourceSize(s);
        qint64 copied = 0;
        // Copies up to 1 MiB at a time and never more than the size taken above, so bytes added to
        // the file during the copy are left out. An empty read before that size means the file
        // shrank or failed, and would otherwise repeat forever.
        while (copied < expected) {
            const QByteArray chunk = in.read(std::min<qint64>(1 << 20, expected - copied));
            if (chunk.isEmpty()) return Fail(error, QStringLiteral("%1 changed while packing").arg(s.sourcePath));
            if (out.write(chunk) != chunk.size()) return Fail(error, QStringLiteral("write failed"));
            copied += chunk.size();
        }
    }
    if (out.write(trailer) != trailer.size()) return Fail(error, QStringLiteral("write failed"));
    return true;
}

} // namespace

QByteArray BuildPackageBytes(const std::vector<PackageSource>& files, QString* error)
{
    QByteArray trailer;
    if (!BuildTrailer(files, &trailer, error)) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!WritePackage(buffer, files, trailer, error)) return {};
    return bytes;
}

bool BuildPackageFile(const QString& path, const std::vector<PackageSource>& files, QString* error)
{
    QByteArray trailer;
    // Runs before the output is opened, so a refused list leaves nothing on disk.
    if (!BuildTrailer(files, &trailer, error)) return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return Fail(error, QStringLiteral("cannot create %1").arg(path));
    // On failure the temporary file is dropped and a package already at path stays as it was.
    if (!WritePackage(out, files, trailer, error)) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) return Fail(error, QStringLiteral("cannot write %1").arg(path));
    return true;
}
