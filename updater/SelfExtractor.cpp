#include "updater/SelfExtractor.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStringConverter>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Longest possible trailer: count, marker and 256 records with 1000-byte names.
constexpr qint64 kMaxTrailer = 14 + qint64(SFX_MAX_ENTRIES) * (12 + SFX_MAX_NAME_LENGTH);

uint32_t ReadLe32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(u[0]) | (uint32_t(u[1]) << 8) | (uint32_t(u[2]) << 16) | (uint32_t(u[3]) << 24);
}

// Components of a relative name, or false when the name may not be written.
bool SplitRelative(const QString& name, QStringList* parts)
{
    if (name.isEmpty()) return false;
    if (name.startsWith(u'/') || name.startsWith(u'\\')) return false;
    if (name.size() >= 2 && name[1] == u':' && name[0].isLetter()) return false; // "C:..."
    QString unified = name;
    unified.replace(u'\\', u'/');
    const QStringList split = unified.split(u'/');
    for (const QString& part : split) {
        if (part.isEmpty() || part == u"." || part == u"..") return false;
        for (QChar c : part)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    }
    if (parts) *parts = split;
    return true;
}

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            if (m_fd >= 0) ::close(m_fd);
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

mode_t CurrentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray& line : lines) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return mode_t(mask & 0777);
            }
        }
    }
    return 022;
}

bool WriteAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

bool ValidatePackageName(const QByteArray& raw, QString* relative)
{
    if (raw.isEmpty() || raw.size() > SFX_MAX_NAME_LENGTH) return false;
    if (raw.contains('\0')) return false;
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = decoder(raw);
    if (decoder.hasError()) return false;
    QStringList parts;
    if (!SplitRelative(name, &parts)) return false;
    if (relative) *relative = parts.join(u'/');
    return true;
}

CSelfExtractor::CSelfExtractor() = default;
CSelfExtractor::~CSelfExtractor() = default;

void CSelfExtractor::Reset()
{
    for (CPackageEntry& e : m_entries) e.Clear();
    m_count = 0;
    m_trailerLength = 0;
}

// On Linux the folder separator is '/'; the name is kept from the format's origin.
QString CSelfExtractor::EnsureTrailingBackslash(const QString& folder)
{
    if (folder.endsWith(u'/')) return folder;
    return folder + u'/';
}

int CSelfExtractor::ReadTable(const QString& path)
{
    Reset();
    if (!QFileInfo(path).isFile()) return SFX_OPEN_FAILED;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return SFX_OPEN_FAILED;

    const qint64 fileSize = file.size();
    if (fileSize < SFX_MARKER_LENGTH) return SFX_BAD_MARKER;
    const qint64 tailSize = std::min(fileSize, kMaxTrailer);
    if (!file.seek(fileSize - tailSize)) return SFX_BAD_MARKER;
    const QByteArray tail = file.read(tailSize);
    if (tail.size() != tailSize) return SFX_BAD_MARKER;
    file.close();

    // p(pos): pointer to the byte that lies pos bytes before the end.
    const char* end = tail.constData() + tail.size();
    if (std::memcmp(end - SFX_MARKER_LENGTH, SFX_MARKER, SFX_MARKER_LENGTH) != 0) return SFX_BAD_MARKER;
    if (tailSize < 14) return SFX_BAD_MARKER;
    const uint32_t count = ReadLe32(end - 14);
    if (count == 0) return SFX_NO_ENTRIES;
    if (count > uint32_t(SFX_MAX_ENTRIES)) return SFX_BAD_MARKER;

    std::array<CPackageEntry, SFX_MAX_ENTRIES> entries;
    QSet<QString> names;
    qint64 pos = 14;
    for (int i = int(count) - 1; i >= 0; --i) {
        if (pos + 4 > tailSize) return SFX_BAD_MARKER;
        const uint32_t nameLength = ReadLe32(end - pos - 4);
        if (nameLength == 0 || nameLength > uint32_t(SFX_MAX_NAME_LENGTH)) return SFX_BAD_MARKER;
        const qint64 recordLength = 12 + qint64(nameLength);
        if (pos + recordLength > tailSize) return SFX_BAD_MARKER;
        const char* record = end - pos - recordLength;
        QString name;
        if (!ValidatePackageName(QByteArray(record + 8, qsizetype(nameLength)), &name)) return SFX_BAD_MARKER;
        if (names.contains(name)) return SFX_BAD_MARKER;
        names.insert(name);
        entries[size_t(i)].offset = ReadLe32(record);
        entries[size_t(i)].size = ReadLe32(record + 4);
        entries[size_t(i)].name = name;
        pos += recordLength;
    }

    const qint64 payloadEnd = fileSize - pos;
    for (uint32_t i = 0; i < count; ++i)
        if (qint64(entries[i].offset) + qint64(entries[i].size) > payloadEnd) return SFX_BAD_MARKER;

    m_entries = std::move(entries);
    m_count = count;
    m_trailerLength = uint32_t(pos);
    return SFX_SUCCESS;
}

int CSelfExtractor::ExtractAll(const QString& folder, ExtractCallback callback, void* user)
{
    const QString target = EnsureTrailingBackslash(folder);
    QFile package(m_packagePath);
    if (m_packagePath.isEmpty() || !package.open(QIODevice::ReadOnly)) return SFX_EXTRACT_OPEN_FAILED;
    bool allWritten = true;
    for (int i = int(m_count) - 1; i >= 0; --i) {
        if (ExtractFile(package, i, target) != SFX_SUCCESS) allWritten = false;
        if (callback) callback(&m_entries[size_t(i)], user);
    }
    return allWritten ? SFX_SUCCESS : SFX_CREATE_FAILED;
}

int CSelfExtractor::ExtractFile(QFile& package, int index, const QString& folder)
{
    if (index < 0 || uint32_t(index) >= m_count) return SFX_CREATE_FAILED;
    const CPackageEntry& entry = m_entries[size_t(index)];
    QStringList parts;
    if (!SplitRelative(entry.name, &parts)) return SFX_CREATE_FAILED;

    // Walk to the entry's folder without following links, creating the folders a new
    // version adds (a file of a missing folder would otherwise be lost).
    Fd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return SFX_CREATE_FAILED;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray part = QFile::encodeName(parts[i]);
        if (::mkdirat(dir.get(), part.constData(), 0777) != 0 && errno != EEXIST) return SFX_CREATE_FAILED;
        Fd next(::openat(dir.get(), part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) return SFX_CREATE_FAILED;
        dir = std::move(next);
    }
    const QByteArray leaf = QFile::encodeName(parts.last());

    mode_t mode = 0666 & ~CurrentUmask();
    struct stat st {};
    if (::fstatat(dir.get(), leaf.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode)) return SFX_CREATE_FAILED; // link, folder or device
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return SFX_CREATE_FAILED;
    }

    QByteArray tempName;
    Fd out;
    for (int attempt = 0; attempt < 16 && !out.valid(); ++attempt) {
        tempName = ".lumq-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
        out = Fd(::openat(dir.get(), tempName.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.valid() && errno != EEXIST) break;
    }
    if (!out.valid()) return SFX_CREATE_FAILED;

    bool ok = package.seek(entry.offset);
    char buffer[SFX_COPY_CHUNK];
    qint64 remaining = entry.size;
    while (ok && remaining > 0) {
        const qint64 chunk = std::min<qint64>(remaining, SFX_COPY_CHUNK);
        const qint64 n = package.read(buffer, chunk);
        if (n <= 0) { // the package ended early: stop rather than repeat the empty read
            ok = false;
            break;
        }
        ok = WriteAll(out.get(), buffer, n);
        remaining -= n;
    }
    ok = ok && ::fchmod(out.get(), mode) == 0 && ::fdatasync(out.get()) == 0;
    ok = (::close(out.release()) == 0) && ok;
    if (ok) ok = ::renameat(dir.get(), tempName.constData(), dir.get(), leaf.constData()) == 0;
    if (!ok) {
        ::unlinkat(dir.get(), tempName.constData(), 0);
        return SFX_CREATE_FAILED;
    }
    return SFX_SUCCESS;
}
