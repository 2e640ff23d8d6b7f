// The blank canvas behind live video: written as a black grey JPEG, opened from memory.
// The file is opened at every preview start and on every switch to the Capture tab;
// decoding it would register OpenCV's fallback decoders for the rest of the run (about
// 10 MB resident) only to get a picture known beforehand.
#include "engine/ImageEngine.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <sys/mman.h>

#include <cstring>

namespace {

// Zeroed pixels on fresh anonymous pages: the kernel backs a page with memory only
// when it is first written (reads see its shared zero page), so the untouched black
// canvas costs no resident memory. Where no mapping is had, zeroed ordinary memory.
class ZeroPageAllocator final : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step, cv::AccessFlag flags,
                           cv::UMatUsageFlags usage) const override
    {
        const cv::MatAllocator* ordinary = cv::Mat::getStdAllocator();
        if (data) return ordinary->allocate(dims, sizes, type, data, step, flags, usage);
        size_t total = CV_ELEM_SIZE(type);
        for (int i = dims - 1; i >= 0; --i) {
            if (step) step[i] = total;
            total *= static_cast<size_t>(sizes[i]);
        }
        void* pages = total ? mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) : MAP_FAILED;
        if (pages == MAP_FAILED) {
            cv::UMatData* u = ordinary->allocate(dims, sizes, type, nullptr, step, flags, usage);
            std::memset(u->data, 0, u->size);
            return u;
        }
        // Whole huge pages would be filled on a read where the huge zero page is off.
        madvise(pages, total, MADV_NOHUGEPAGE);
        auto* u = new cv::UMatData(this);
        u->data = u->origdata = static_cast<uchar*>(pages);
        u->size = total;
        return u;
    }
    bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }
    void deallocate(cv::UMatData* u) const override
    {
        if (!u) return;
        munmap(u->origdata, u->size);
        delete u;
    }
};

// A black 8-bit single-channel picture whose pixels take memory only once written.
cv::Mat BlackGrey(int width, int height)
{
    static ZeroPageAllocator* const allocator = new ZeroPageAllocator(); // outlives every picture
    cv::Mat pixels;
    pixels.allocator = allocator;
    pixels.create(height, width, CV_8UC1);
    pixels.allocator = nullptr; // later buffers of copies are ordinary ones
    return pixels;
}

// The digest of a file's bytes; empty when it cannot be read.
QByteArray DigestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return hash.result();
}

} // namespace

BOOL CImageEngine::WriteBlankCanvas(const QString& path, int width, int height)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_blankCanvas = BlankCanvasFile();
    }
    if (path.isEmpty() || width <= 0 || height <= 0) return FALSE;
    QImage blank(width, height, QImage::Format_Grayscale8);
    if (blank.isNull()) return FALSE;
    blank.fill(0);
    if (!blank.save(path, "JPG")) return FALSE;

    const QFileInfo info(path);
    BlankCanvasFile written{info.absoluteFilePath(), width, height, info.size(), DigestOf(path)};
    if (written.digest.isEmpty()) return FALSE;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_blankCanvas = std::move(written);
    return TRUE;
}

bool CImageEngine::BlankCanvasAt(const QString& path, LqImage& out) const
{
    BlankCanvasFile canvas;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        canvas = m_blankCanvas;
    }
    if (canvas.path.isEmpty() || path.isEmpty()) return false;
    const QFileInfo info(path);
    if (info.absoluteFilePath() != canvas.path) return false;
    // Rewritten, replaced or removed since: the file says what it holds. The bytes
    // are compared, not the file's times, which tick too coarsely to tell.
    if (!info.isFile() || info.size() != canvas.bytes || DigestOf(path) != canvas.digest) return false;

    // What decoding the grey JPEG gives: 8-bit single-channel samples, all zero.
    out = LqImage(BlackGrey(canvas.width, canvas.height), IMAGE_FORMAT_JPG);
    out.SetSourceBpp(8);
    return out.IsValid();
}
