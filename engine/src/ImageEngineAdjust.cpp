// The adjustment re-render, commit and revert, turns, and the unsharp mask.
#include "engine/ImageEngine.h"

#include "AdjustKernels.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Several per-sample tables chained into one.
class TableChain {
public:
    TableChain()
    {
        for (int v = 0; v < 256; ++v) m_table[v] = static_cast<unsigned char>(v);
    }
    void Add(const unsigned char next[256])
    {
        for (int v = 0; v < 256; ++v) m_table[v] = next[m_table[v]];
    }
    bool IsIdentity() const
    {
        for (int v = 0; v < 256; ++v)
            if (m_table[v] != v) return false;
        return true;
    }
    // The table, or null when it changes nothing.
    const unsigned char* Get() const { return IsIdentity() ? nullptr : m_table; }
    const unsigned char* Table() const { return m_table; }

private:
    unsigned char m_table[256];
};

// A buffer of the given size and type that only the engine holds (else a new one).
cv::Mat& Reusable(cv::Mat& buffer, const cv::Mat& like, const cv::Mat& shown)
{
    const bool reusable = !buffer.empty() && buffer.u &&
                          (buffer.u->refcount == 1 || (buffer.u->refcount == 2 && shown.data == buffer.data)) &&
                          buffer.size() == like.size() && buffer.type() == like.type();
    if (!reusable) buffer.release();
    return buffer;
}

} // namespace

BOOL CImageEngine::ApplyAdjustments()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_current || !m_base) return FALSE;

    LqImage work = *m_base; // shares the base's pixels; every step below makes new ones
    TableChain before; // brightness, contrast, gamma: ahead of saturation and sharpening
    unsigned char table[256];

    const int brightness = m_adjust.brightness.load();
    if (brightness != 0 || m_adjust.appliedBrightness != 0) {
        m_adjust.appliedBrightness = brightness;
        LqImage::LightTable(brightness, 0, table);
        before.Add(table);
    }
    const int contrast = m_adjust.contrast.load();
    if (contrast != 0 || m_adjust.appliedContrast != 0) {
        m_adjust.appliedContrast = contrast;
        LqImage::LightTable(0, contrast, table);
        before.Add(table);
    }
    const int gamma = m_adjust.gamma.load();
    if (gamma != 100 || m_adjust.appliedGamma != 100) {
        m_adjust.appliedGamma = gamma;
        LqImage::GammaTable(static_cast<float>(gamma) * 0.01f, table);
        before.Add(table);
    }
    const int saturation = m_adjust.saturation.load();
    if (saturation != 0 || m_adjust.appliedSaturation != 0) m_adjust.appliedSaturation = saturation;
    const int sharpness = m_adjust.sharpness.load();
    if (sharpness != 0 || m_adjust.appliedSharpness != 0) m_adjust.appliedSharpness = sharpness;
    const int low = m_adjust.levelLow.load();
    const int high = m_adjust.levelHigh.load();
    m_adjust.appliedLevelLow = low;
    m_adjust.appliedLevelHigh = high;
    BYTE levels[256];
    BuildLevelsTable(low, high, levels);
    TableChain after;
    after.Add(levels);

    // Saturation of 0 and of a grey picture changes nothing, nor does a sharpness of 0.
    const cv::Mat src = work.Pixels();
    const bool saturate = saturation != 0 && src.channels() == 3;
    const float sigma = static_cast<float>(sharpness) * 0.1f;
    const bool sharpen = sigma != 0.0f;
    const unsigned char* pre = before.Get();
    const unsigned char* post = after.Get();

    // The stages run as row-band passes that fold the tables into their reads and
    // writes; the last one writes into the engine's render buffer when only the engine
    // and the shown picture hold it (we hold the lock), so a large picture needs no
    // new buffer, and no fresh pages, per render.
    TableChain both = before;
    both.Add(levels);
    if (!saturate && !sharpen && !both.Get()) {
        // Nothing changes a sample: the base's own pixels are shown.
        work.SetType(m_current->GetType());
        *m_current = std::move(work);
        return TRUE;
    }
    const cv::Mat& shown = m_current->Pixels();
    cv::Mat& out = Reusable(m_renderBuffer, src, shown);
    bool ok = true;
    if (saturate && sharpen) {
        cv::Mat& stage = Reusable(m_stageBuffer, src, shown);
        ok = SaturatePixels(src, stage, saturation, pre, nullptr);
        // Without memory to sharpen, the saturated picture is levelled as it is.
        if (ok && !SharpenPixels(stage, out, sigma, nullptr, post)) ok = LutPixels(stage, out, after.Table());
    } else if (saturate) {
        ok = SaturatePixels(src, out, saturation, pre, post);
    } else if (sharpen) {
        if (!SharpenPixels(src, out, sigma, pre, post)) ok = LutPixels(src, out, both.Table());
    } else {
        ok = LutPixels(src, out, both.Table());
    }
    if (!ok) {
        // No memory for the result: show the base rather than a partial render.
        m_renderBuffer.release();
        *m_current = *m_base;
        return FALSE;
    }
    const cv::Mat alpha = work.Alpha();
    work.SetPixels(out);
    work.SetAlpha(alpha);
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
    cv::Mat dst;
    if (!SharpenPixels(image.Pixels(), dst, sigma, nullptr, nullptr)) return false;
    const cv::Mat alpha = image.Alpha();
    image.SetPixels(dst);
    image.SetAlpha(alpha);
    return true;
}
