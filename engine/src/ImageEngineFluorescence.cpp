// Pseudo-colouring, shifting and combining of fluorescence slots, and channel loads.
#include "engine/ImageEngine.h"

#include "BitmapRows.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The engine's current picture (sharing its pixels), or an invalid one.
LqImage CurrentOf(const CImageEngine* engine)
{
    if (!engine) return LqImage();
    return engine->GetCurrentImage();
}

// Holds a value within 0 to 255, so -5 gives 0 and 300 gives 255.
int ClampByte(int v)
{
    return std::clamp(v, 0, 255);
}

} // namespace

// Only a null destination fails. With no picture loaded it still returns 1 and hands over an
// invalid image, so callers must test the image itself.
int CImageEngine::CopyImageTo(LqImage* dst) const
{
    if (!dst) return 0;
    *dst = GetCurrentImage();
    return 1;
}

// Tints the target's picture with the first dye in the list. It locks and changes the target, not
// this engine. All work happens on copies and the picture is replaced last, so every return of 0
// leaves it as it was.
int CImageEngine::ApplyPseudoColor(PseudoColorParams* params, CImageEngine* target, BOOL dominantChannel)
{
    if (!params || !target || params->dyes.empty()) return 0;
    std::lock_guard<std::recursive_mutex> lock(target->m_lock);
    if (!target->m_current || !target->m_current->IsValid()) return 0;
    const LqImage source = *target->m_current;
    const cv::Mat& px = source.Pixels();
    const int w = px.cols;
    const int h = px.rows;
    const int cn = px.channels();
    const int bpp = cn * 8;

    // The level helpers take bitmap rows padded to 4 bytes.
    const std::ptrdiff_t stride = BitmapRowBytes(w, bpp);
    // A 5 pixel wide colour row has 15 bytes and takes 16 here. The zero fill gives the padding
    // bytes a defined value.
    std::vector<BYTE> rows;
    cv::Mat out;
    try {
        rows.assign(static_cast<size_t>(stride) * h, 0);
        out.create(h, w, CV_8UC3);
    } catch (const std::exception&) {
        return 0;
    }
    for (int y = 0; y < h; ++y) std::copy_n(px.ptr<BYTE>(y), static_cast<size_t>(w) * cn, rows.data() + y * stride);

    const DyeInfo& dye = params->dyes.front();
    // Blue, green, red, matching the byte order of the pixels. The clamp also keeps the table
    // products below within one byte.
    const int tint[3] = {ClampByte(dye.blue), ClampByte(dye.green), ClampByte(dye.red)};

    if (params->autoLevels) {
        if (cn == 1) {
            WORD lo = 0, hi = 255;
            FindMinMax8(rows.data(), w, h, lo, hi);
            ApplyLevels8(lo, hi, rows.data(), w, h);
        } else {
            WORD range[6];
            FindChannelMinMax(rows.data(), w, h, range);
            // Raise the black points by the dye's full channels: the channel of the
            // dye's colour by 2, the other two by 3, each kept below its maximum.
            auto raise = [&range](int channel, int by) {
                // The first three entries are the minima and the next three the maxima: a minimum
                // of 10 with a maximum of 200, raised by 2, becomes 12.
                range[channel] = static_cast<WORD>(std::min<int>(range[channel] + by, range[channel + 3] - 1));
            };
            // The three tests are not exclusive, so their raises add up. A white dye passes all of
            // them and raises each channel by 2 + 3 + 3 = 8; a dye component of 254 raises
            // nothing.
            if (tint[2] == 255) {
                raise(0, 2);
                raise(1, 3);
                raise(2, 3);
            }
            if (tint[1] == 255) {
                raise(1, 2);
                raise(0, 3);
                raise(2, 3);
            }
            if (tint[0] == 255) {
                raise(2, 2);
                raise(0, 3);
                raise(1, 3);
            }
            ApplyLevelsPerChannel(range, rows.data(), w, h);
        }
    }

    // Intensity source: the grey value, the dominant channel, or each byte itself.
    int intensity = -1; // -1: the three bytes as they are
    if (cn == 1) {
        intensity = 0;
    } else if (dominantChannel) {
        // Summed after the levels were applied, so the stretched values decide which channel
        // dominates. The loop stops at the picture width and leaves the padding out.
        std::uint64_t sums[3] = {0, 0, 0};
        for (int y = 0; y < h; ++y) {
            const BYTE* row = rows.data() + y * stride;
            std::uint64_t s0 = 0, s1 = 0, s2 = 0;
            for (int x = 0; x < w; ++x) {
                s0 += row[3 * x];
                s1 += row[3 * x + 1];
                s2 += row[3 * x + 2];
            }
            sums[0] += s0;
            sums[1] += s1;
            sums[2] += s2;
        }
        // Sums of 100, 100 and 90 choose index 1; three equal sums choose index 2.
        intensity = 0;
        for (int c = 1; c < 3; ++c)
            if (sums[c] >= sums[intensity]) intensity = c; // on equal sums the later byte
    }

    // One table per output channel, with the division rounding down: value 100 with tint 128 gives
    // 12800 / 255 = 50. Tint 255 keeps the value and tint 0 blackens the channel.
    BYTE tables[3][256];
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) tables[c][v] = static_cast<BYTE>(v * tint[c] / 255);
    for (int y = 0; y < h; ++y) {
        const BYTE* in = rows.data() + y * stride;
        BYTE* o = out.ptr<BYTE>(y);
        if (intensity < 0) {
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) o[3 * x + c] = tables[c][in[3 * x + c]];
        } else {
            for (int x = 0; x < w; ++x) {
                // A single value drives all three outputs. For a grey picture cn is 1 and
                // intensity 0, so this is simply byte x.
                const BYTE v = in[x * cn + intensity];
                o[3 * x] = tables[0][v];
                o[3 * x + 1] = tables[1][v];
                o[3 * x + 2] = tables[2][v];
            }
        }
    }
    LqImage result(out, source.GetType());
    if (!result.IsValid()) return 0;
    *target->m_current = std::move(result);
    target->m_hasImage = true;
    return 1;
}

// Moves the target's pixels within an unchanged picture size; what leaves the frame is lost.
// Returns 0 without touching the picture when the shift is too large.
int CImageEngine::ShiftImage(CImageEngine* target, int dx, int dy)
{
    if (!target) return 0;
    std::lock_guard<std::recursive_mutex> lock(target->m_lock);
    if (!target->m_current || !target->m_current->IsValid()) return 0;
    const cv::Mat src = target->m_current->Pixels();
    const int w = src.cols;
    const int h = src.rows;
    const int p = src.channels();
    // The limit is the padded bitmap row: a shift of up to that many bytes is taken
    // (and blackens the whole row when it reaches past the pixels).
    const long long rowBytes = BitmapRowBytes(w, p * 8);
    // Widened before taking the absolute value, because the lowest int has no positive counterpart
    // in int.
    const long long ax = std::llabs(static_cast<long long>(dx));
    const long long ay = std::llabs(static_cast<long long>(dy));
    // A grey picture 5 pixels wide has 8-byte rows: a shift of 8 is accepted and gives black, 9 is
    // refused. Passing this test also bounds dx and dy, so negating them below cannot overflow.
    if (ax * p > rowBytes || ay > h) return 0;

    cv::Mat out;
    try {
        // Starts black, which is what the uncovered edges keep.
        out = cv::Mat::zeros(h, w, src.type());
    } catch (const std::exception&) {
        return 0;
    }
    // Right by dx, up by dy: destination (x + dx, y - dy) in top-down rows.
    const int sx0 = std::max(0, -dx), dx0 = std::max(0, dx);
    // With h = 80 and dy = 5, source rows 5 to 79 land on rows 0 to 74.
    const int sy0 = std::max(0, dy), dy0 = std::max(0, -dy);
    const long long cols = w - ax;
    const long long lines = h - ay;
    if (cols > 0 && lines > 0) {
        const cv::Rect from(sx0, sy0, static_cast<int>(cols), static_cast<int>(lines));
        const cv::Rect to(dx0, dy0, static_cast<int>(cols), static_cast<int>(lines));
        src(from).copyTo(out(to));
    }
    LqImage& current = *target->m_current;
    // Fetched before the pixels are replaced and put back afterwards; the alpha plane itself is
    // not shifted.
    const cv::Mat alpha = current.Alpha();
    current.SetPixels(out);
    current.SetAlpha(alpha);
    return 1;
}

// Adds up the pictures of the engines and saves the result through this engine. Returns 1 when
// saved, -1 when sizes differ and 0 for other failures. Null engines and those without a valid
// picture are skipped.
int CImageEngine::CombineAll(std::vector<CImageEngine*>* engines, QString* outputPath, int maxRightShift,
                             int maxUpShift, int maxLeftShift, int maxDownShift)
{
    if (!engines || !outputPath) return 0;
    std::vector<LqImage> images;
    for (CImageEngine* engine : *engines) {
        LqImage image = CurrentOf(engine);
        if (image.IsValid()) images.push_back(std::move(image));
    }
    if (images.empty()) return 0;
    // A lone picture is saved whole: neither the 24-bit test nor the shift margins apply to it.
    if (images.size() == 1) return SaveImage(&images.front(), *outputPath) ? 1 : 0;

    const LqImage& first = images.front();
    if (first.GetBpp() != 24) return 0;
    const int w = first.GetWidth();
    const int h = first.GetHeight();
    cv::Mat sum;
    try {
        // The snapshots share pixels with their engines, so the sum needs its own copy; adding in
        // place would alter the first engine's picture.
        sum = first.Pixels().clone();
        for (size_t i = 1; i < images.size(); ++i) {
            const LqImage& next = images[i];
            if (next.GetWidth() != w || next.GetHeight() != h) return -1;
            if (next.GetBpp() != 24) return 0;
            cv::add(sum, next.Pixels(), sum); // saturates at 255
        }
    } catch (const std::exception&) {
        return 0;
    }
    LqImage combined(sum, first.GetType());
    if (maxRightShift != 0 || maxUpShift != 0 || maxLeftShift != 0 || maxDownShift != 0) {
        // The area every shifted slot covers: right and bottom exclusive.
        const long long left = maxRightShift;
        // Down and left shifts are expected as negative numbers, as in ShiftImage. For 100 x 80
        // with right 10, up 5, left -6 and down -4, the edges are left 10, top 4, right 94 and
        // bottom 75.
        const long long top = std::llabs(static_cast<long long>(maxDownShift));
        const long long right = static_cast<long long>(w) + maxLeftShift;
        const long long bottom = static_cast<long long>(h) - maxUpShift;
        // Margins past the picture are clipped to it; nothing left saves nothing.
        auto inside = [](long long v, int limit) { return static_cast<int>(std::clamp<long long>(v, 0, limit)); };
        // QRect corners are inclusive, hence the - 1 on the exclusive right and bottom edges.
        const QRect area(QPoint(inside(left, w), inside(top, h)), QPoint(inside(right, w) - 1, inside(bottom, h) - 1));
        LqImage cropped;
        if (!combined.Crop(area, &cropped)) return 0;
        return SaveImage(&cropped, *outputPath) ? 1 : 0;
    }
    return SaveImage(&combined, *outputPath) ? 1 : 0;
}

// Takes one channel of another engine's picture, or the whole picture, as this engine's current
// one.
int CImageEngine::LoadChannelFrom(CImageEngine* source, int channel)
{
    if (!source) return 0;
    LqImage copy;
    {
        // Released before this engine's own lock is taken, so two engines loading from each other
        // cannot block one another.
        std::lock_guard<std::recursive_mutex> lock(source->m_lock);
        if (!source->m_current || !source->m_current->IsValid()) return 0;
        source->CopyImageTo(&copy);
    }
    auto loaded = std::make_unique<LqImage>();
    // Only the low byte counts: 256 selects case 0, and -1 becomes 255 and copies the whole
    // picture. A failed split returns before the current picture is replaced.
    switch (channel & 0xFF) {
    case 0:
        if (!copy.SplitRGB(loaded.get(), nullptr, nullptr)) return 0;
        break;
    case 1:
        if (!copy.SplitRGB(nullptr, loaded.get(), nullptr)) return 0;
        break;
    case 2:
        if (!copy.SplitRGB(nullptr, nullptr, loaded.get())) return 0;
        break;
    default:
        *loaded = copy;
        break;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        SetCurrent(std::move(loaded));
    }
    // Reached only after a successful load, so a failed one keeps the zoom and stamp settings.
    m_zoom = 1.0f;
    m_stamp.text.clear();
    m_stamp.showDate = FALSE;
    m_stamp.showTime = FALSE;
    return 1;
}
