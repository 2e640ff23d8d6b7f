// The adjustment re-render, commit and revert, turns, and the unsharp mask.
#include "engine/ImageEngine.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Several per-sample tables chained into one, applied once.
class TableChain {
public:
    TableChain()
    {
        for (int v = 0; v < 256; ++v) m_table[v] = static_cast<unsigned char>(v);
    }
    void Add(const unsigned char next[256])
    {
        for (int v = 0; v < 256; ++v) m_table[v] = next[m_table[v]];
        m_pending = true;
    }
    // into: a buffer of the picture's size and type to write into (else a new one).
    void ApplyTo(LqImage& image, cv::Mat into = cv::Mat())
    {
        if (!m_pending) return;
        bool identity = true;
        for (int v = 0; v < 256 && identity; ++v) identity = m_table[v] == v;
        if (!identity) {
            if (into.size() == image.Pixels().size() && into.type() == image.Pixels().type() &&
                into.data != image.Pixels().data) {
                cv::LUT(image.Pixels(), cv::Mat(1, 256, CV_8UC1, m_table), into);
                const cv::Mat alpha = image.Alpha();
                image.SetPixels(into);
                image.SetAlpha(alpha);
            } else {
                image.Lut(m_table);
            }
        }
        *this = TableChain();
    }

private:
    unsigned char m_table[256];
    bool m_pending = false;
};

} // namespace

BOOL CImageEngine::ApplyAdjustments()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_current || !m_base) return FALSE;

    LqImage work = *m_base; // shares the base's pixels; every step below makes new ones
    TableChain tables;
    unsigned char table[256];

    const int brightness = m_adjust.brightness.load();
    if (brightness != 0 || m_adjust.appliedBrightness != 0) {
        m_adjust.appliedBrightness = brightness;
        LqImage::LightTable(brightness, 0, table);
        tables.Add(table);
    }
    const int contrast = m_adjust.contrast.load();
    if (contrast != 0 || m_adjust.appliedContrast != 0) {
        m_adjust.appliedContrast = contrast;
        LqImage::LightTable(0, contrast, table);
        tables.Add(table);
    }
    const int gamma = m_adjust.gamma.load();
    if (gamma != 100 || m_adjust.appliedGamma != 100) {
        m_adjust.appliedGamma = gamma;
        LqImage::GammaTable(static_cast<float>(gamma) * 0.01f, table);
        tables.Add(table);
    }
    const int saturation = m_adjust.saturation.load();
    if (saturation != 0 || m_adjust.appliedSaturation != 0) {
        m_adjust.appliedSaturation = saturation;
        tables.ApplyTo(work);
        work.Saturate(saturation, 1);
    }
    const int sharpness = m_adjust.sharpness.load();
    if (sharpness != 0 || m_adjust.appliedSharpness != 0) {
        m_adjust.appliedSharpness = sharpness;
        tables.ApplyTo(work);
        SharpenImage(work, sharpness);
    }
    const int low = m_adjust.levelLow.load();
    const int high = m_adjust.levelHigh.load();
    m_adjust.appliedLevelLow = low;
    m_adjust.appliedLevelHigh = high;
    BYTE levels[256];
    BuildLevelsTable(low, high, levels);
    tables.Add(levels);
    // The last pass writes into the engine's render buffer when only the engine and
    // the shown picture hold it (we hold the lock): a large picture then needs no new
    // buffer, and no fresh pages, per render.
    const cv::Mat& shown = m_current->Pixels();
    const bool reusable = !m_renderBuffer.empty() && m_renderBuffer.u &&
                          (m_renderBuffer.u->refcount == 1 ||
                           (m_renderBuffer.u->refcount == 2 && shown.data == m_renderBuffer.data)) &&
                          m_renderBuffer.size() == work.Pixels().size() && m_renderBuffer.type() == work.Pixels().type();
    if (!reusable) {
        m_renderBuffer.release();
        if (!work.Pixels().empty()) m_renderBuffer.create(work.Pixels().size(), work.Pixels().type());
    }
    tables.ApplyTo(work, m_renderBuffer);

    work.SetType(m_current->GetType());
    *m_current = std::move(work);
    return TRUE;
}

void CImageEngine::CommitAdjustments()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_current) return;
        m_base = std::make_unique<LqImage>(*m_current);
        m_revert = *m_current;
    }
    ResetAdjustments();
}

void CImageEngine::RevertAdjustments()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_current) return;
        *m_current = m_revert;
        m_base = std::make_unique<LqImage>(m_revert);
    }
    ResetAdjustments();
}

namespace {
template <typename Turn>
BOOL TurnBoth(std::recursive_mutex& mutex, std::unique_ptr<LqImage>& current, std::unique_ptr<LqImage>& base, Turn turn)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!current) return FALSE;
    const bool ok = turn(*current);
    // The base turns too, so the next re-render keeps the turn; it keeps its own
    // (unadjusted) pixels so the adjustments are not applied twice.
    if (ok && base) turn(*base);
    return ok ? TRUE : FALSE;
}
} // namespace

BOOL CImageEngine::Flip()
{
    return TurnBoth(m_lock, m_current, m_base, [](LqImage& i) { return i.Flip(); });
}

BOOL CImageEngine::Mirror()
{
    return TurnBoth(m_lock, m_current, m_base, [](LqImage& i) { return i.Mirror(); });
}

BOOL CImageEngine::RotateLeft()
{
    return TurnBoth(m_lock, m_current, m_base, [](LqImage& i) { return i.RotateLeft(); });
}

BOOL CImageEngine::RotateRight()
{
    return TurnBoth(m_lock, m_current, m_base, [](LqImage& i) { return i.RotateRight(); });
}

// --- Unsharp mask ------------------------------------------------------------------

void CImageEngine::SharpenTaps(float sigma, int taps[11])
{
    const long double s = sigma;
    const long double pi = 3.14159265358979323846264338327950288L;
    const long double norm = std::sqrt(1.0L / (2.0L * pi * s * s));
    for (int i = -5; i <= 5; ++i)
        taps[i + 5] = static_cast<int>(1000.0L * norm * std::exp(-static_cast<long double>(i * i) / (2.0L * s * s)));
}

BOOL CImageEngine::Sharpen()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_current) return FALSE;
    return SharpenImage(*m_current, m_adjust.sharpness.load()) ? TRUE : FALSE;
}

bool CImageEngine::SharpenImage(LqImage& image, int sharpness)
{
    if (!image.IsValid()) return false;
    const float sigma = static_cast<float>(sharpness) * 0.1f;
    if (sigma == 0.0f) return true; // amount 0: the picture is unchanged
    int taps[11];
    SharpenTaps(sigma, taps);

    const cv::Mat src = image.Pixels();
    const int w = src.cols;
    const int h = src.rows;
    const int cn = src.channels(); // a grey picture's three equal samples give one result
    const int rowLen = w * cn;
    cv::Mat dst(h, w, src.type());
    // Border columns and rows mirror with the edge pixel repeated (column -1 is column 0).
    std::vector<int> colIndex(static_cast<size_t>(w + 10));
    for (int x = -5; x < w + 5; ++x) colIndex[x + 5] = cv::borderInterpolate(x, w, cv::BORDER_REFLECT);
    // Taps that are 0 add nothing: leave them out of the loops.
    std::vector<std::pair<int, int>> used; // offset 0..10, tap
    for (int i = 0; i < 11; ++i)
        if (taps[i] != 0) used.emplace_back(i, taps[i]);

    constexpr int kBand = 32;
    try {
        cv::parallel_for_(cv::Range(0, (h + kBand - 1) / kBand), [&](const cv::Range& bands) {
            std::vector<int> horizontal(static_cast<size_t>(kBand + 10) * rowLen);
            std::vector<int> padded(static_cast<size_t>(w + 10) * cn);
            std::vector<int> acc(static_cast<size_t>(rowLen));
            for (int band = bands.start; band < bands.end; ++band) {
                const int y0 = band * kBand;
                const int y1 = std::min(h, y0 + kBand);
                // Horizontal pass over the band's rows and the 5 mirrored ones around them.
                for (int r = y0 - 5; r < y1 + 5; ++r) {
                    const uchar* row = src.ptr<uchar>(cv::borderInterpolate(r, h, cv::BORDER_REFLECT));
                    for (int x = 0; x < w + 10; ++x)
                        for (int c = 0; c < cn; ++c) padded[static_cast<size_t>(x) * cn + c] = row[colIndex[x] * cn + c];
                    std::fill(acc.begin(), acc.end(), 0);
                    for (const auto& [i, tap] : used) {
                        const int* in = padded.data() + i * cn;
                        for (int k = 0; k < rowLen; ++k) acc[k] += tap * in[k];
                    }
                    int* out = horizontal.data() + static_cast<size_t>(r - (y0 - 5)) * rowLen;
                    for (int k = 0; k < rowLen; ++k) out[k] = acc[k] / 1000;
                }
                // Vertical pass, difference and amount.
                for (int y = y0; y < y1; ++y) {
                    std::fill(acc.begin(), acc.end(), 0);
                    for (const auto& [i, tap] : used) {
                        const int* in = horizontal.data() + static_cast<size_t>(y - y0 + i) * rowLen;
                        for (int k = 0; k < rowLen; ++k) acc[k] += tap * in[k];
                    }
                    const uchar* in = src.ptr<uchar>(y);
                    uchar* out = dst.ptr<uchar>(y);
                    for (int k = 0; k < rowLen; ++k) {
                        const int blur = std::clamp(acc[k] / 1000, 0, 255);
                        const int v = in[k];
                        const int d = v - blur;
                        const float r = sigma * static_cast<float>(d) + static_cast<float>(v);
                        out[k] = d == 0 ? static_cast<uchar>(v) : static_cast<uchar>(std::clamp(static_cast<int>(r), 0, 255));
                    }
                }
            }
        });
    } catch (const std::exception&) {
        return false; // work buffers could not be had: the picture stays as it was
    }
    const cv::Mat alpha = image.Alpha();
    image.SetPixels(dst);
    image.SetAlpha(alpha);
    return true;
}
