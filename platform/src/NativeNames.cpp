/*
 * Carries file names between native bytes and QString without loss, even when they are not valid
 * UTF-8. FileNameFromNative turns each undecodable byte into a lone low surrogate and
 * NativeFileName turns it back; the open and stat helpers pass their paths through the latter.
 */
#include "platform/NativeNames.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only bytes from 0x80 up fail to decode, so escapes lie in U+DC80 to U+DCFF: byte 0xE9 becomes
// U+DCE9.
constexpr char16_t kEscapeBase = 0xDC00;

// The length of the well-formed UTF-8 sequence at bytes[i], 0 when there is none.
int Utf8SequenceAt(const QByteArray& bytes, qsizetype i, char32_t& code)
{
    const auto at = [&bytes](qsizetype k) { return quint8(bytes[k]); };
    const quint8 lead = at(i);
    int length = 0;
    // The smallest code point that needs this length: C0 AF decodes to 0x2F, below 0x80, and is
    // rejected.
    char32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size()) return 0;
    for (int k = 1; k < length; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) return 0;
        code = code << 6 | (at(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are not UTF-8.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

} // namespace

QString FileNameFromNative(const QByteArray& native)
{
    QString out;
    out.reserve(native.size());
    for (qsizetype i = 0; i < native.size();) {
        char32_t code = 0;
        const int length = Utf8SequenceAt(native, i, code);
        if (length == 0) {
            out.append(QChar(char16_t(kEscapeBase + quint8(native[i]))));
            // Only one byte is skipped, so a valid sequence right after a bad byte is still
            // recognised.
            ++i;
            continue;
        }
        out.append(QString::fromUcs4(&code, 1));
        i += length;
    }
    return out;
}

QByteArray NativeFileName(const QString& name)
{
    QByteArray out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        // A real pair is consumed whole, or its low half could pass for an escape: U+1F480 is D83D
        // DC80.
        const bool paired = QChar::isHighSurrogate(unit) && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            out.append(char(unit - kEscapeBase));
        } else if (paired) {
            out += QStringView(name).mid(i, 2).toUtf8();
            ++i;
        } else {
            out += QStringView(name).mid(i, 1).toUtf8();
        }
    }
    return out;
}

bool OpenForReading(QFile& file, const QString& path)
{
    const int fd = ::open(NativeFileName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return true;
    ::close(fd);
    return false;
}

bool StatRegularFile(const QString& path, qint64* size, qint64* mtimeNs)
{
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts. On failure the outputs stay
    // untouched.
    if (::stat(NativeFileName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (size) *size = static_cast<qint64>(st.st_size);
    if (mtimeNs) *mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}
