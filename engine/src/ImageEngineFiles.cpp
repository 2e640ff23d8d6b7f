// Saving, file information and the high-depth TIFF front end of the image engine.
#include "engine/ImageEngine.h"

#include "TiffHeader.h"

#include "platform/FileWrites.h"
#include "platform/IniFile.h"
#include "platform/NativeNames.h"
#include "platform/Paths.h"
#include "platform/UiServices.h"
#include "tiffwriter/TiffWriter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

const char kGifWarning[] = "The image will be saved as a true color GIF!\n"
                           "This is ok for VexoView, but not for many other programs.\n"
                           "For better compatibility, please use DecreaseBpp to 8 bits or less.";

// An unedited picture from a 16-bit file whose samples the TIFF writer can keep. The
// samples held decide grey or colour: a damaged header may count its samples
// otherwise (a TIFF without its samples-per-pixel tag reads as grey), and the
// picture's 16 bits must not be lost to that.
bool KeepsHighDepth(const LqImage& image, int recordedBpp)
{
    const cv::Mat& s = image.Source16();
    if (s.empty() || (recordedBpp != 16 && recordedBpp != 48)) return false;
    return s.channels() == 1 || s.channels() == 3;
}

} // namespace

BOOL CImageEngine::SaveByExtension(const LqImage& image, const QString& path)
{
    const QString ext = FindExtension(path).toLower();
    const int formatId = FindType(ext);
    if (ext.isEmpty() || formatId == IMAGE_FORMAT_UNKNOWN) {
        m_lastSaveError = QStringLiteral("Unknown file format.");
        return FALSE;
    }
    if (formatId == IMAGE_FORMAT_TIF && (image.GetBpp() > 8 || KeepsHighDepth(image, m_bitsPerPixel))) {
        if (SaveAsTiff(path, &image) == 1) return TRUE;
        m_lastSaveError = QStringLiteral("Cannot write the TIFF file.");
        // libtiff keeps its reason to itself; the folder tells the usual ones.
        const qint64 bytes = qint64(image.GetWidth()) * image.GetHeight() * 6;
        const QString cause = WriteFailureCause(path, bytes);
        if (!cause.isEmpty()) m_lastSaveError += QLatin1Char(' ') + cause;
        return FALSE;
    }
    if (image.Save(path, formatId)) return TRUE;
    m_lastSaveError = image.GetLastError();
    return FALSE;
}

BOOL CImageEngine::SaveImageAs(const QString& path)
{
    // Save a snapshot (shares the pixels): the lock is not held during the encoding.
    LqImage snapshot;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_current) return FALSE;
        snapshot = *m_current;
    }
    const bool asRevert = !m_changedSinceRevert;
    if (!SaveImage(&snapshot, path)) return FALSE;
    m_revertIsFile = asRevert;
    return TRUE;
}

BOOL CImageEngine::SaveImage(const LqImage* image, const QString& path)
{
    if (!image || !image->IsValid()) return FALSE;
    if (FindType(FindExtension(path).toLower()) == IMAGE_FORMAT_GIF && image->GetBpp() > 8)
        AfxMessageBox(QString::fromUtf8(kGifWarning), MB_ICONINFORMATION);
    const BOOL ok = SaveByExtension(*image, path);
    if (ok) m_saved = TRUE;
    return ok;
}

BOOL CImageEngine::SaveWithOverlays(const QString& path)
{
    const QString ext = FindExtension(path).toLower();
    const int formatId = FindType(ext);
    int bpp = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_current) return FALSE;
        bpp = m_current->GetBpp();
    }
    if (ext.isEmpty() || formatId == IMAGE_FORMAT_UNKNOWN) {
        // A save that writes nothing says why.
        m_lastSaveError = QStringLiteral("Unknown file format.");
        ShowMessageBox(m_lastSaveError, AppTitle(), MB_OK);
        return FALSE;
    }
    // The depth that will be saved is the one after burning: burned overlays make a
    // colour picture. The box is shown before the lock is taken.
    if (WillBurnOverlays()) bpp = 24;
    if (formatId == IMAGE_FORMAT_GIF && bpp > 8) AfxMessageBox(QString::fromUtf8(kGifWarning), MB_ICONINFORMATION);

    LqImage burned;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_current) return FALSE;
        const LqImage backup = *m_current;
        if (LqImage* result = BurnOverlays()) burned = *result;
        *m_current = backup;
    }
    const BOOL ok = burned.IsValid() && SaveByExtension(burned, path);
    // The file now holds the revert copy only when nothing changed it since and no
    // stamp was burned in.
    const bool asRevert = !m_changedSinceRevert && !StampShows();

    m_stamp.showDate = FALSE;
    m_stamp.showTime = FALSE;
    m_stamp.text.clear();
    if (ok) {
        m_saved = TRUE;
        m_revertIsFile = asRevert;
        WriteNote(QString());
        return TRUE;
    }
    ShowMessageBox(m_lastSaveError, AppTitle(), MB_OK);
    return FALSE;
}

BOOL CImageEngine::SaveAsDialog(QString& chosenPath, BOOL replace)
{
    int formatId = IMAGE_FORMAT_UNKNOWN;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_current) return FALSE;
        formatId = m_current->GetType();
    }
    // The picture's whole path, so the dialog starts in the picture's folder rather
    // than in whichever folder another dialog (an export) used last.
    QString name = m_fileName.isEmpty() || m_path.isEmpty() ? m_fileName : m_path;
    if (replace && name.isEmpty() && formatId != IMAGE_FORMAT_UNKNOWN) {
        // ".jpg" for "*.jpg;*.jpeg", ".wbm" for "*.wbmp".
        const QString patterns = GetExtFromType(formatId);
        if (patterns.startsWith(QLatin1Char('*'))) name = patterns.mid(1, 4);
    }
    int chosenFormat = formatId;
    if (!PromptForFileName(name, QString(), 0, OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, FALSE, &chosenFormat))
        return FALSE;
    if (!SaveWithOverlays(name)) return FALSE;
    chosenPath = name;
    return TRUE;
}

// --- File information --------------------------------------------------------------------

QString CImageEngine::FormatSizeText(qint64 size)
{
    if (size < 1024) return QString::asprintf("%lld Byte", static_cast<long long>(size));
    if (size < 1048576) return QString::asprintf("%0.1f KB", size / 1024.0);
    return QString::asprintf("%0.1f MB", size / 1048576.0);
}

void CImageEngine::ReadImageFileInfo(const QString& path)
{
    int width = 0, height = 0, bpp = 0;
    bool tiff = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_current) return;
        width = m_current->GetWidth();
        height = m_current->GetHeight();
        bpp = m_current->GetBpp();
        tiff = m_current->GetType() == IMAGE_FORMAT_TIF;
        // A picture decoded from 16-bit samples shows the file's depth (16 for grey,
        // 48 for colour), not the 8 bits it is held at.
        const int held = bpp / 8 + (m_current->HasAlpha() ? 1 : 0);
        const int source = m_current->GetSourceBpp();
        if (held > 0 && source == 16 * held) bpp = source;
    }
    // A TIFF's depth is that of its header (1 for a bilevel file, 8 for a 256-colour
    // palette, 48 for 16-bit RGB), which the TIFF writer keeps on saving.
    int tiffBpp = 0;
    if (tiff && ReadTiffBitsPerPixel(path, tiffBpp)) bpp = tiffBpp;

    // By the name's own bytes: a name that is not UTF-8 has no file under Qt's.
    qint64 bytes = 0, modifiedNs = 0;
    if (StatRegularFile(path, &bytes, &modifiedNs)) {
        const QDateTime modified = QDateTime::fromMSecsSinceEpoch(modifiedNs / 1000000);
        m_modifiedTime = static_cast<std::time_t>(modified.toSecsSinceEpoch());
        m_modifiedText = modified.toString(QStringLiteral("yyyy/MM/dd/ HH:mm:ss"));
        m_fileSize = bytes;
        m_sizeText = FormatSizeText(m_fileSize);
        m_path = path;
        m_fileName = FileNameOf(path);
        const QString stored = GetPrivateProfileString(NoteSection(m_fileName), QLatin1String(kNoteKey), QString(),
                                                       NoteFilePath(m_path, m_modifiedTime));
        m_note = DecodeNote(stored).left(kNoteMaxLength);
    }
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bpp;
}

void CImageEngine::GetImageFileInfo(ImageFileInfo& out) const
{
    if (!HasImage()) return;
    out.path = m_path;
    out.fileName = m_fileName;
    out.modifiedText = m_modifiedText;
    out.note = m_note;
    out.sizeText = m_sizeText;
    out.bitsPerPixel = m_bitsPerPixel;
    out.width = m_width;
    out.height = m_height;
    out.fileSize = m_fileSize;
    out.modifiedTime = m_modifiedTime;
}

void CImageEngine::GetImageFileInfo(ImageFileInfo* out) const
{
    if (out) GetImageFileInfo(*out);
}

void CImageEngine::SetImagePath(const QString& path)
{
    if (path.isEmpty()) return;
    m_path = path;
    m_fileName = FileNameOf(path);
}

// --- TIFF ----------------------------------------------------------------------------

int CImageEngine::SaveAsTiff(const QString& path, const LqImage* image)
{
    if (!image || !image->IsValid()) return 0;
    // Written as the other formats are, through QSaveFile: into an unnamed file in the
    // target's folder that takes the name only when whole, so a failed write (a full
    // disk) never leaves a damaged picture under the name, and a killed program leaves
    // no hidden copy behind. The TIFF writer reaches that file by its descriptor's
    // name. A write-protected target stays; the writer's own message when its output
    // cannot be opened.
    const QFileInfo target(path);
    QSaveFile file(path);
    if ((target.exists() && !target.isWritable()) || !file.open(QIODevice::WriteOnly)) {
        std::fputs("Cannot open file for output.\n", stderr);
        return 0;
    }
    const QString work = QStringLiteral("/proc/self/fd/%1").arg(file.handle());
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    int result = -1;
    try {
        if (KeepsHighDepth(*image, m_bitsPerPixel)) {
            // Unedited 16-bit picture: its own samples go back out.
            const cv::Mat& s = image->Source16();
            if (s.channels() == 3) {
                cv::Mat rgb;
                cv::cvtColor(s, rgb, cv::COLOR_BGR2RGB);
                result = tiffwriter::WriteTiff16(work, w, h, tiffwriter::kPhotometricRgb, 48,
                                                 tiffwriter::kCompressionNone, 1, rgb.ptr<uint16_t>(),
                                                 static_cast<std::ptrdiff_t>(rgb.step1()));
            } else {
                result = tiffwriter::WriteTiff16(work, w, h, tiffwriter::kPhotometricGrey, 16,
                                                 tiffwriter::kCompressionNone, 1, s.ptr<uint16_t>(),
                                                 static_cast<std::ptrdiff_t>(s.step1()));
            }
        } else if (m_bitsPerPixel == 48) {
            // 8-bit samples widened to 16 bits (v x 256), red, green, blue.
            const cv::Mat& px = image->Pixels();
            cv::Mat rgb16(h, w, CV_16UC3);
            for (int y = 0; y < h; ++y) {
                const uchar* s = px.ptr<uchar>(y);
                uint16_t* d = rgb16.ptr<uint16_t>(y);
                if (px.channels() == 1) {
                    for (int x = 0; x < w; ++x) d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = static_cast<uint16_t>(s[x] << 8);
                } else {
                    for (int x = 0; x < w; ++x) {
                        d[3 * x] = static_cast<uint16_t>(s[3 * x + 2] << 8);
                        d[3 * x + 1] = static_cast<uint16_t>(s[3 * x + 1] << 8);
                        d[3 * x + 2] = static_cast<uint16_t>(s[3 * x] << 8);
                    }
                }
            }
            result = tiffwriter::WriteTiff16(work, w, h, tiffwriter::kPhotometricRgb, 48, tiffwriter::kCompressionNone,
                                             1, rgb16.ptr<uint16_t>(), static_cast<std::ptrdiff_t>(rgb16.step1()));
        } else {
            const cv::Mat& px = image->Pixels();
            tiffwriter::RowLayout layout;
            layout.stride = static_cast<std::ptrdiff_t>(px.step);
            layout.bottomUp = false;
            layout.bgr = true;
            if (px.channels() == 3)
                result = tiffwriter::WriteTiff8(work, w, h, tiffwriter::kPhotometricRgb, 24,
                                                tiffwriter::kCompressionNone, 1, nullptr, 0, px.data, layout);
            else
                result = tiffwriter::WriteTiff8(work, w, h, tiffwriter::kPhotometricGrey, 8,
                                                tiffwriter::kCompressionNone, 1, nullptr, 0, px.data, layout);
        }
    } catch (const std::exception&) {
        return 0; // out of memory for the working copy
    }
    if (result != tiffwriter::kWriteOk) {
        file.cancelWriting();
        return 0;
    }
    // The picture keeps the permissions of the file it replaces, or gets the usual ones.
    file.setPermissions(target.exists() ? QFile::permissions(path)
                                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return file.commit() ? 1 : 0;
}

int CImageEngine::WriteTiff8(const QString& path, int width, int height, int photometric, int bitsPerPixel,
                             int compression, int reorderMode, const BYTE* palette, int paletteCount,
                             const BYTE* pixels)
{
    return tiffwriter::WriteTiff8(path, width, height, photometric, bitsPerPixel, compression, reorderMode, palette,
                                  paletteCount, pixels);
}

int CImageEngine::WriteTiff16(const QString& path, int width, int height, int photometric, int bitsPerPixel,
                              int compression, int reorderMode, const WORD* samples)
{
    return tiffwriter::WriteTiff16(path, width, height, photometric, bitsPerPixel, compression, reorderMode, samples);
}

void CImageEngine::ReorderSamples16(void* buffer, std::size_t byteCount, int mode)
{
    tiffwriter::ReorderSamples16(buffer, byteCount, mode);
}

void CImageEngine::FlipDibRows(int width, int height, int bitsPerPixel, void* buffer)
{
    tiffwriter::FlipDibRows(width, height, bitsPerPixel, buffer);
}

int CImageEngine::GetRgbBuffer(BYTE* dst, const LqImage* image)
{
    if (!dst || !image || !image->IsValid()) return 0;
    const cv::Mat& px = image->Pixels();
    const int w = px.cols;
    const int h = px.rows;
    for (int k = 0; k < h; ++k) {
        // Stored row k of the bottom-up layout is picture row h - 1 - k.
        const uchar* s = px.ptr<uchar>(h - 1 - k);
        BYTE* d = dst + static_cast<std::size_t>(k) * w * 3;
        if (px.channels() == 3) {
            std::memcpy(d, s, static_cast<std::size_t>(w) * 3);
        } else {
            for (int x = 0; x < w; ++x) d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = s[x];
        }
    }
    return 1;
}
