#include "updater/SelfExtractor.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QStringConverter>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <sys/statvfs.h>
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

namespace {

QString Cause(const QString& name, int error)
{
    return QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(std::strerror(error)));
}

// One entry written beside its target, waiting to be swapped in.
struct StagedFile {
    std::shared_ptr<Fd> dir;
    QByteArray leaf;
    QByteArray temp;
    QByteArray backup; // the replaced file while the swap may still be undone
    bool existed = false;
    bool swapped = false;
};

QByteArray HiddenName(const char* kind)
{
    return ".lumq-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + kind;
}

// Opens the entry's folder below the target without following links. With create,
// missing folders are made and recorded (outermost first) in *created. Without it, a
// missing folder gives null with *error 0; *deepest (when given) then holds the
// deepest folder that exists on the way and *depth the number of its components.
std::shared_ptr<Fd> OpenEntryFolder(const QString& folder, const QStringList& parts, bool create,
                                    std::vector<QByteArray>* created, int* error,
                                    std::shared_ptr<Fd>* deepest = nullptr, int* depth = nullptr)
{
    auto dir = std::make_shared<Fd>(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir->valid()) {
        *error = errno;
        return nullptr;
    }
    QByteArray path = QFile::encodeName(folder);
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray part = QFile::encodeName(parts[i]);
        path += (path.endsWith('/') ? "" : "/") + part;
        if (create) {
            if (::mkdirat(dir->get(), part.constData(), 0777) == 0) {
                if (created) created->push_back(path);
            } else if (errno != EEXIST) {
                *error = errno;
                return nullptr;
            }
        }
        auto next = std::make_shared<Fd>(::openat(dir->get(), part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next->valid()) {
            *error = errno == ELOOP ? ENOTDIR : errno;
            if (!create && errno == ENOENT) { // a folder the update brings
                *error = 0;
                if (deepest) *deepest = dir;
                if (depth) *depth = i;
            }
            return nullptr;
        }
        dir = std::move(next);
    }
    if (deepest) *deepest = dir;
    if (depth) *depth = int(parts.size()) - 1;
    return dir;
}

// Whether a file can be made in the open folder: tried, not guessed from mode bits
// (a read-only mount, access lists and root's rights all show only in the attempt).
int ProbeWrite(int dir)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray probe = HiddenName(".probe");
        const int fd = ::openat(dir, probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlinkat(dir, probe.constData(), 0);
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// A program file the package adds: the program's own name, or contents that say so
// (an ELF image or a script with its interpreter line).
bool LooksExecutable(const QString& name, const QStringList& programNames, const QByteArray& head)
{
    if (programNames.contains(name)) return true;
    return head.startsWith("\x7f" "ELF") || head.startsWith("#!");
}

// Writes one entry beside its target under a hidden name.
bool StageFile(QFile& package, const CPackageEntry& entry, const QString& folder, const QStringList& programNames,
               StagedFile* staged, std::vector<QByteArray>* created, QString* error)
{
    QStringList parts;
    if (!SplitRelative(entry.name, &parts)) {
        *error = QStringLiteral("%1: not a plain name").arg(entry.name);
        return false;
    }

    // Walk to the entry's folder without following links, creating the folders a new
    // version adds (a file of a missing folder would otherwise be lost).
    int code = 0;
    std::shared_ptr<Fd> dir = OpenEntryFolder(folder, parts, true, created, &code);
    if (!dir) {
        *error = Cause(entry.name, code);
        return false;
    }
    const QByteArray leaf = QFile::encodeName(parts.last());

    mode_t mode = 0666 & ~CurrentUmask();
    struct stat st {};
    bool existed = false;
    if (::fstatat(dir->get(), leaf.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode)) { // link, folder or device
            *error = S_ISLNK(st.st_mode) ? QStringLiteral("%1 is a link, not a file").arg(entry.name)
                                         : QStringLiteral("%1 is not a file").arg(entry.name);
            return false;
        }
        mode = st.st_mode & 07777;
        existed = true;
    } else if (errno != ENOENT) {
        *error = Cause(entry.name, errno);
        return false;
    }

    QByteArray tempName;
    Fd out;
    for (int attempt = 0; attempt < 16 && !out.valid(); ++attempt) {
        tempName = HiddenName(".tmp");
        out = Fd(::openat(dir->get(), tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.valid() && errno != EEXIST) break;
    }
    if (!out.valid()) {
        *error = Cause(entry.name, errno);
        return false;
    }

    int failure = 0;
    if (!package.seek(entry.offset)) failure = EIO;
    char buffer[SFX_COPY_CHUNK];
    QByteArray head; // the first bytes, to know a program file
    qint64 remaining = entry.size;
    while (!failure && remaining > 0) {
        const qint64 chunk = std::min<qint64>(remaining, SFX_COPY_CHUNK);
        const qint64 n = package.read(buffer, chunk);
        if (n <= 0) { // the package ended early: stop rather than repeat the empty read
            failure = EIO;
            break;
        }
        if (head.size() < 4) head.append(buffer, qsizetype(std::min<qint64>(n, 4 - head.size())));
        if (!WriteAll(out.get(), buffer, n)) failure = errno;
        remaining -= n;
    }
    // The format carries no modes: a replaced file keeps its own, a new program file
    // must be able to run.
    if (!existed && LooksExecutable(entry.name, programNames, head)) mode = 0777 & ~CurrentUmask();
    if (!failure && ::fchmod(out.get(), mode) != 0) failure = errno;
    if (!failure && ::fdatasync(out.get()) != 0) failure = errno;
    if (::close(out.release()) != 0 && !failure) failure = errno;
    if (failure) {
        ::unlinkat(dir->get(), tempName.constData(), 0);
        *error = Cause(entry.name, failure);
        return false;
    }
    staged->dir = std::move(dir);
    staged->leaf = leaf;
    staged->temp = tempName;
    staged->existed = existed;
    return true;
}

} // namespace

bool CheckFreeSpace(const QString& folder, qint64 needed, QString* cause)
{
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0) {
        if (cause) *cause = Cause(folder, errno);
        return false;
    }
    const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    if (free >= needed) return true;
    const QLocale c = QLocale::c();
    if (cause)
        *cause = QStringLiteral("not enough free space in %1: %2 needed, %3 free")
                     .arg(folder, c.formattedDataSize(needed), c.formattedDataSize(free));
    return false;
}

qint64 BlocksOf(qint64 bytes)
{
    return (bytes + 4095) / 4096 * 4096;
}

bool CSelfExtractor::CheckTarget(const QString& folder, QString* cause, qint64 reserve) const
{
    auto fail = [cause](const QString& text) {
        if (cause) *cause = text;
        return false;
    };
    const QString target = EnsureTrailingBackslash(folder);
    qint64 needed = reserve;
    QSet<QString> probed; // folders tried for writing, relative to the target
    for (uint32_t i = 0; i < m_count; ++i) {
        const CPackageEntry& entry = m_entries[i];
        QStringList parts;
        if (!SplitRelative(entry.name, &parts)) return fail(QStringLiteral("%1: not a plain name").arg(entry.name));
        // Whole blocks per file, rounded up.
        needed += BlocksOf(entry.size);
        int error = 0;
        std::shared_ptr<Fd> deepest;
        int depth = 0;
        const std::shared_ptr<Fd> dir = OpenEntryFolder(target, parts, false, nullptr, &error, &deepest, &depth);
        if (!dir && error != 0) return fail(Cause(entry.name, error));
        // The folder that will get the file, or the one a new folder is made in.
        const QString where = QStringList(parts.mid(0, depth)).join(u'/');
        if (!probed.contains(where)) {
            probed.insert(where);
            if (const int denied = ProbeWrite(deepest->get())) return fail(Cause(entry.name, denied));
        }
        if (!dir) continue;
        struct stat st {};
        if (::fstatat(dir->get(), QFile::encodeName(parts.last()).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode)) return fail(QStringLiteral("%1 is a link, not a file").arg(entry.name));
            if (!S_ISREG(st.st_mode)) return fail(QStringLiteral("%1 is not a file").arg(entry.name));
        } else if (errno != ENOENT) {
            return fail(Cause(entry.name, errno));
        }
    }
    return CheckFreeSpace(target, needed, cause);
}

int CSelfExtractor::ExtractAll(const QString& folder, ExtractCallback callback, void* user)
{
    m_lastError.clear();
    const QString target = EnsureTrailingBackslash(folder);
    QFile package(m_packagePath);
    if (m_packagePath.isEmpty() || !package.open(QIODevice::ReadOnly)) {
        m_lastError = Cause(m_packagePath, ENOENT);
        return SFX_EXTRACT_OPEN_FAILED;
    }

    std::vector<StagedFile> staged;
    std::vector<QByteArray> created;
    auto undo = [&] {
        for (auto it = staged.rbegin(); it != staged.rend(); ++it) {
            const int d = it->dir->get();
            if (it->swapped) {
                if (it->existed)
                    ::renameat(d, it->backup.constData(), d, it->leaf.constData());
                else
                    ::unlinkat(d, it->leaf.constData(), 0);
            } else {
                if (it->existed && !it->backup.isEmpty()) ::renameat(d, it->backup.constData(), d, it->leaf.constData());
                ::unlinkat(d, it->temp.constData(), 0);
            }
        }
        for (auto it = created.rbegin(); it != created.rend(); ++it) ::rmdir(it->constData());
        return SFX_CREATE_FAILED;
    };

    // Every file is written first; nothing under a target name has changed yet.
    for (int i = int(m_count) - 1; i >= 0; --i) {
        StagedFile file;
        QString error;
        if (!StageFile(package, m_entries[size_t(i)], target, m_programNames, &file, &created, &error)) {
            m_lastError = error;
            return undo();
        }
        staged.push_back(std::move(file));
        if (callback) callback(&m_entries[size_t(i)], user);
    }

    // Then they are swapped in, the replaced ones kept until all are in place.
    for (size_t k = 0; k < staged.size(); ++k) {
        StagedFile& f = staged[k];
        const int d = f.dir->get();
        if (f.existed) {
            f.backup = HiddenName(".old");
            if (::renameat(d, f.leaf.constData(), d, f.backup.constData()) != 0) {
                m_lastError = Cause(QFile::decodeName(f.leaf), errno);
                f.backup.clear();
                return undo();
            }
        }
        if (::renameat(d, f.temp.constData(), d, f.leaf.constData()) != 0) {
            m_lastError = Cause(QFile::decodeName(f.leaf), errno);
            return undo();
        }
        f.swapped = true;
    }
    for (StagedFile& f : staged)
        if (f.existed) ::unlinkat(f.dir->get(), f.backup.constData(), 0);
    return SFX_SUCCESS;
}

