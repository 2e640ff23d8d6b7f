/*
 * Checks, saves, resizes and measures frames that lie in memory as a header followed by pixel
 * rows, bottom row first and colour samples in b, g, r order. The public functions pass a frame
 * through IsFrame before they touch its pixels, because the row arithmetic relies on the header
 * fields it checks. WriteFrameFile picks one of four format writers, lets it fill a temporary file
 * and then renames that over the target. The writers differ in whether they turn the rows
 * top-down, swap the colour order or cut samples to eight bits. Nothing is kept between calls.
 */
#include "FrameOps.h"

#include "Specimen.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <csetjmp>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <jpeglib.h>
#include <tiffio.h>

namespace sdksim {
namespace {

// Drops the result of fclose, which is why the writers flush and check before they return.
// unique_ptr skips the closer for a null pointer, so a failed fopen needs no special care.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Picture row y (from the top) of a frame: its samples as stored.
const std::uint8_t* PictureRow(const std::uint8_t* frame, const SdkFrameHeader& h, int y)
{
    // In a frame of 480 rows, picture row 0 is stored row 479. The cast to size_t comes before the
    // multiplication so that large frames do not overflow int.
    return frame + h.headerLength + std::size_t(h.height - 1 - y) * h.rowLength;
}

// 8-bit value of sample i of a row.
inline int Sample8(const std::uint8_t* row, int i, int bytes)
{
    // Two-byte samples have their low byte first, so the byte at 2 * i + 1 is the high one: 0xABCD
    // gives 0xAB.
    return bytes == 1 ? row[i] : row[2 * i + 1];
}

// Colour becomes 24-bit and grey 8-bit with a palette; deeper samples lose their low byte. BMP
// wants b, g, r as stored, so no swap is needed.
bool WriteBmp(const std::uint8_t* frame, const SdkFrameHeader& h, const std::string& path)
{
    const int c = h.samplesPerPixel, b = h.bytesPerSample();
    // BMP rows are padded to a multiple of four bytes: 5 colour pixels take 15 bytes, and (15 + 3)
    // & ~3 gives 16.
    const int rowOut = (h.width * (c == 3 ? 3 : 1) + 3) & ~3;
    const std::uint32_t palette = c == 3 ? 0 : 1024;
    const std::uint32_t offset = 54 + palette;
    const std::uint32_t size = offset + std::uint32_t(rowOut) * h.height;
    // Zero-filled, so the header fields not set below, such as the compression type, stay 0, which
    // means uncompressed.
    std::uint8_t hdr[54] = {'B', 'M'};
    sdkframe::wr32(hdr + 2, size);
    sdkframe::wr32(hdr + 10, offset);
    sdkframe::wr32(hdr + 14, 40);
    sdkframe::wr32(hdr + 18, h.width);
    // A positive height declares bottom-up rows, which lets the loop below write them in stored
    // order.
    sdkframe::wr32(hdr + 22, h.height);
    sdkframe::wr16(hdr + 26, 1);
    sdkframe::wr16(hdr + 28, c == 3 ? 24 : 8);
    sdkframe::wr32(hdr + 34, std::uint32_t(rowOut) * h.height);
    sdkframe::wr32(hdr + 46, c == 3 ? 0 : 256);
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    bool ok = std::fwrite(hdr, 1, 54, f.get()) == 54;
    if (c != 3)
        for (int i = 0; i < 256 && ok; ++i) {
            const std::uint8_t e[4] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
            ok = std::fwrite(e, 1, 4, f.get()) == 4;
        }
    // Only the first n bytes are overwritten per row, so the padding at the end stays zero
    // throughout.
    std::vector<std::uint8_t> row(rowOut, 0);
    const int n = h.width * (c == 3 ? 3 : 1);
    for (int s = 0; s < h.height && ok; ++s) {   // BMP rows are bottom-up, like the frame's
        const std::uint8_t* src = frame + h.headerLength + std::size_t(s) * h.rowLength;
        for (int i = 0; i < n; ++i) row[i] = std::uint8_t(Sample8(src, i, b));
        ok = std::fwrite(row.data(), 1, row.size(), f.get()) == row.size();
    }
    // Buffered data may reach the disk only here, so a full disk can first show up in this flush.
    return ok && std::fflush(f.get()) == 0;
}

// Keeps the full sample depth: a 16-bit frame gives a 16-bit TIFF.
bool WriteTiff(const std::uint8_t* frame, const SdkFrameHeader& h, const std::string& path)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return false;
    const int c = h.samplesPerPixel, b = h.bytesPerSample();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(h.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(h.height));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(c));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, std::uint16_t(8 * b));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, std::uint32_t(16));
    // Each row is copied first because the colour swap works in place and the frame is const.
    std::vector<std::uint8_t> row(std::size_t(h.width) * c * b);
    bool ok = true;
    for (int y = 0; y < h.height && ok; ++y) {
        const std::uint8_t* src = PictureRow(frame, h, y);
        std::memcpy(row.data(), src, row.size());
        // Swaps byte by byte to serve both depths: with two-byte samples, pixel 1 exchanges bytes
        // 6 and 7 with bytes 10 and 11.
        if (c == 3)   // stored b, g, r; TIFF wants r, g, b
            for (int x = 0; x < h.width; ++x)
                for (int k = 0; k < b; ++k) std::swap(row[(x * 3) * b + k], row[(x * 3 + 2) * b + k]);
        ok = TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0) >= 0;
    }
    // TIFFClose returns nothing, so write errors have to be collected by flushing first.
    ok = ok && TIFFFlush(t) == 1;
    TIFFClose(t);
    return ok;
}

struct JpegError {
    // Has to stay the first member: libjpeg hands back a pointer to this part, and JpegErrorExit
    // casts it to the whole struct.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg's own handler ends the process, and a replacement must not return; this one jumps back
// into WriteJpeg.
void JpegErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

bool WriteJpeg(const std::uint8_t* frame, const SdkFrameHeader& h, const std::string& path)
{
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    const int c = h.samplesPerPixel;
    std::vector<std::uint8_t> row(std::size_t(h.width) * c);
    // Zeroed so that jpeg_destroy_compress finds null pointers if creation itself fails.
    jpeg_compress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    // Has to follow jpeg_std_error, which installs the default handler.
    err.mgr.error_exit = JpegErrorExit;
    // The file and the row buffer are created before this point, so a jump skips no destructor and
    // the return below releases both.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f.get());
    cinfo.image_width = h.width;
    cinfo.image_height = h.height;
    cinfo.input_components = c;
    cinfo.in_color_space = c == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // Reads in_color_space, so it comes after that is set, and resets the quality, so it comes
    // before jpeg_set_quality.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < h.height; ++y) {
        const std::uint8_t* src = PictureRow(frame, h, y);
        for (int x = 0; x < h.width; ++x)
            for (int k = 0; k < c; ++k)
                row[std::size_t(x) * c + k] = std::uint8_t(Sample8(src, x * c + (c == 3 ? 2 - k : 0), h.bytesPerSample()));
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fflush(f.get()) == 0 && !std::ferror(f.get());
}

// Writes the rows without the header, bottom-up as stored and including any bytes between a row's
// last sample and rowLength.
bool WriteRaw(const std::uint8_t* frame, const SdkFrameHeader& h, const std::string& path)
{
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    const std::size_t n = std::size_t(h.rowLength) * h.height;
    return std::fwrite(frame + h.headerLength, 1, n, f.get()) == n && std::fflush(f.get()) == 0;
}

} // namespace

// Reads the header straight away, so the caller must have that many bytes readable. The row check
// keeps sample access inside a row: 100 pixels of three two-byte samples need a rowLength of at
// least 600.
bool IsFrame(const std::uint8_t* frame)
{
    if (!frame) return false;
    const SdkFrameHeader h = sdkframe::ReadHeader(frame);
    if (!h.valid() || h.width == 0 || h.height == 0) return false;
    if (h.samplesPerPixel != 1 && h.samplesPerPixel != 3) return false;
    return h.rowLength >= std::size_t(h.width) * h.samplesPerPixel * h.bytesPerSample();
}

bool FrameFits(const std::uint8_t* frame, std::size_t capacity)
{
    if (!IsFrame(frame)) return false;
    const SdkFrameHeader h = sdkframe::ReadHeader(frame);
    // Takes the larger of the two sizes the header gives, so neither way of measuring the pixels
    // can pass capacity.
    std::size_t end = std::size_t(h.headerLength) + std::max(std::size_t(h.rowLength) * h.height, h.pixelBytes());
    if (h.kind == SDK_FRAME_DECODED) end += std::size_t(SDK_HISTOGRAM_BLOCKS) * SDK_HISTOGRAM_BLOCK_BYTES;
    return end <= capacity;
}

bool WriteFrameFile(const std::uint8_t* frame, const std::string& basePath, int format)
{
    if (!IsFrame(frame) || basePath.empty()) return false;
    const SdkFrameHeader h = sdkframe::ReadHeader(frame);
    const char* ext = format == SDK_FORMAT_RAW ? ".raw" : format == SDK_FORMAT_TIFF ? ".tif"
                    : format == SDK_FORMAT_JPEG ? ".jpg" : format == SDK_FORMAT_BMP ? ".bmp" : nullptr;
    // An unknown format ends here, before any file is created, so the default case below can only
    // mean BMP.
    if (!ext) return false;
    // Written under a temporary name and renamed when complete: a failed write
    // (full disk, file size limit) never leaves a partial picture or harms an older one.
    // The temporary name is hidden and short, so a program killed mid-write leaves
    // nothing among the user's pictures (and a name at the length limit still fits).
    const std::string target = basePath + ext;
    // The temporary file goes into the target's own folder because rename cannot move a file
    // between file systems.
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    std::string temp = folder + "/.sdk-XXXXXX.part";
    // Cleared so that a value left by earlier work is not taken for the cause of a failure here.
    errno = 0;
    // The 5 is the length of ".part"; mkstemps fills in the six X in place, so temp then holds the
    // real name.
    const int fd = ::mkstemps(temp.data(), 5);
    if (fd < 0) return false;
    ::close(fd);
    // The picture gets the permissions of the file it replaces, or those of a new one.
    struct stat old {};
    // The mask drops the file type bits: 0100644 becomes 0644. mkstemps creates files for the
    // owner alone, hence the chmod below.
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : mode_t(0644);
    bool ok = false;
    switch (format) {
    case SDK_FORMAT_RAW: ok = WriteRaw(frame, h, temp); break;
    case SDK_FORMAT_TIFF: ok = WriteTiff(frame, h, temp); break;
    case SDK_FORMAT_JPEG: ok = WriteJpeg(frame, h, temp); break;
    default: ok = WriteBmp(frame, h, temp); break;
    }
    // Permissions are set before the rename, so the picture never appears under its final name
    // with the temporary ones.
    if (ok && ::chmod(temp.c_str(), mode) == 0 && std::rename(temp.c_str(), target.c_str()) == 0) return true;
    // errno tells the caller why (a full disk, a file size limit); the clean-up keeps it.
    const int cause = errno ? errno : EIO;
    // May itself change errno, so the cause is saved before and put back after.
    std::remove(temp.c_str());
    errno = cause;
    return false;
}

// Blends the four nearest source samples for each output sample. Source rows are read while output
// rows are written, so the buffers must not overlap, and dst needs room for the header plus height
// rows of width * c * b bytes.
bool ResizeFrame(const std::uint8_t* src, std::uint8_t* dst, int width, int height)
{
    if (!IsFrame(src) || !dst || width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
    const SdkFrameHeader h = sdkframe::ReadHeader(src);
    const int c = h.samplesPerPixel, b = h.bytesPerSample();
    // The row length is a 16-bit header field: at six bytes per pixel, 10922 is the widest row
    // that fits.
    if (std::size_t(width) * c * b > 65535) return false;
    SdkFrameHeader d = h;
    d.width = std::uint16_t(width);
    d.height = std::uint16_t(height);
    d.rowLength = std::uint16_t(width * c * b);
    std::vector<std::uint8_t> head(src, src + h.headerLength);
    std::memcpy(dst, head.data(), head.size());
    // Only width, height and row length change; the rest of the header is the source's.
    sdkframe::wr16(dst + 4, d.width);
    sdkframe::wr16(dst + 6, d.height);
    sdkframe::wr16(dst + 14, d.rowLength);
    const float sx = float(h.width) / width, sy = float(h.height) / height;
    // Column positions and weights are the same for every row, so they are worked out once.
    std::vector<int> x0(width), x1(width);
    std::vector<std::uint16_t> fxw(width);
    for (int x = 0; x < width; ++x) {
        // Aligns pixel centres. Halving a width gives sx = 2, so x = 0 lands on 0.5 and averages
        // columns 0 and 1. Enlarging can give a negative position at the edge, which is held at 0.
        const float p = std::max(0.f, (x + 0.5f) * sx - 0.5f);
        x0[x] = std::min(int(p), h.width - 1);
        // At the last column both neighbours are the same sample, so nothing is read past the row.
        x1[x] = std::min(x0[x] + 1, h.width - 1);
        fxw[x] = std::uint16_t((p - int(p)) * 256);
    }
    for (int y = 0; y < height; ++y) {
        const float p = std::max(0.f, (y + 0.5f) * sy - 0.5f);
        const int y0 = std::min(int(p), h.height - 1), y1 = std::min(y0 + 1, h.height - 1);
        const int fy = int((p - int(p)) * 256);
        const std::uint8_t* r0 = src + h.headerLength + std::size_t(y0) * h.rowLength;
        const std::uint8_t* r1 = src + h.headerLength + std::size_t(y1) * h.rowLength;
        std::uint8_t* o = dst + d.headerLength + std::size_t(y) * d.rowLength;
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < c; ++k) {
                auto at = [&](const std::uint8_t* r, int xx) -> int {
                    const std::size_t i = std::size_t(xx) * c + k;
                    return b == 1 ? r[i] : sdkframe::rd16(r + 2 * i);
                };
                const int fx = fxw[x];
                const int top = at(r0, x0[x]) * (256 - fx) + at(r0, x1[x]) * fx;
                const int bot = at(r1, x0[x]) * (256 - fx) + at(r1, x1[x]) * fx;
                // Each pair of weights adds up to 256, so the sum is scaled by 65536 and 32768
                // rounds it. Samples 10 and 21 with fx = 128 and fy = 0 give 3968, then 1015808,
                // and 16 after rounding. Sixteen-bit samples would overflow int here, hence the
                // 64-bit products.
                const int v = int((std::int64_t(top) * (256 - fy) + std::int64_t(bot) * fy + 32768) >> 16);
                const std::size_t i = std::size_t(x) * c + k;
                if (b == 1)
                    o[i] = std::uint8_t(v);
                else
                    sdkframe::wr16(o + 2 * i, std::uint16_t(v));
            }
    }
    return true;
}

bool AreaMeans(const std::uint8_t* frame, SdkRect area, double means[3])
{
    if (!IsFrame(frame)) return false;
    const SdkFrameHeader h = sdkframe::ReadHeader(frame);
    // The area is a copy, so clipping leaves the caller's alone. Right and bottom are exclusive,
    // and an area wholly outside the frame ends up empty and is refused.
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::min<std::int32_t>(area.right, h.width);
    area.bottom = std::min<std::int32_t>(area.bottom, h.height);
    if (area.right <= area.left || area.bottom <= area.top) return false;
    const int c = h.samplesPerPixel, b = h.bytesPerSample();
    const bool bayer = h.kind == SDK_FRAME_RAW_BAYER;
    std::uint64_t sum[3] = {0, 0, 0}, count[3] = {0, 0, 0};
    for (int y = area.top; y < area.bottom; ++y) {
        // The mosaic is looked up by stored row, not picture row; in a frame of even height the
        // two differ in parity.
        const int stored = h.height - 1 - y;
        const std::uint8_t* row = frame + h.headerLength + std::size_t(stored) * h.rowLength;
        for (int x = area.left; x < area.right; ++x) {
            if (c == 3) {
                for (int k = 0; k < 3; ++k) {
                    sum[k] += std::uint64_t(Sample8(row, x * 3 + k, b));
                    ++count[k];
                }
            } else {
                const int v = Sample8(row, x, b);
                const int k = bayer ? BayerChannel(stored, x) : 1;
                sum[k] += std::uint64_t(v);
                ++count[k];
            }
        }
    }
    // Grey samples were gathered in channel 1 alone and are now copied to the other two.
    if (c == 1 && !bayer) {
        sum[0] = sum[2] = sum[1];
        count[0] = count[2] = count[1];
    }
    // A small Bayer area can miss a channel, as a single pixel does; its mean is then 0 rather
    // than a division by zero.
    for (int k = 0; k < 3; ++k) means[k] = count[k] ? double(sum[k]) / double(count[k]) : 0.0;
    return true;
}

} // namespace sdksim
