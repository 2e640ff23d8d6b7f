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

// The tables of brightness, contrast and gamma in the pipeline's order, chained.
TableChain ToneTables(int brightness, int contrast, int gamma)
{
    TableChain chain;
    unsigned char table[256];
    if (brightness != 0) {
        LqImage::LightTable(brightness, 0, table);
        chain.Add(table);
    }
    if (contrast != 0) {
        LqImage::LightTable(0, contrast, table);
        chain.Add(table);
    }
    if (gamma != 100) {
        LqImage::GammaTable(static_cast<float>(gamma) * 0.01f, table);
        chain.Add(table);
    }
    return chain;
}

// src through the tone tables, saturation, sharpening and the after-table (levels),
// as row-band passes that fold the tables into their reads and writes. False without
// memory for the result.
bool RenderStages(const cv::Mat& src, cv::Mat& out, cv::Mat& stage, const TableChain& before, int saturation,
                  float sigma, const TableChain& after)
{
    const bool saturate = saturation != 0 && src.channels() == 3;
    const bool sharpen = sigma != 0.0f;
    const unsigned char* pre = before.Get();
    const unsigned char* post = after.Get();
    TableChain both = before;
    both.Add(after.Table());
    if (saturate && sharpen) {
        if (!SaturatePixels(src, stage, saturation, pre, nullptr)) return false;
        // Without memory to sharpen, the saturated picture is levelled as it is.
        return SharpenPixels(stage, out, sigma, nullptr, post) || LutPixels(stage, out, after.Table());
    }
    if (saturate) return SaturatePixels(src, out, saturation, pre, post);
    if (sharpen) return SharpenPixels(src, out, sigma, pre, post) || LutPixels(src, out, both.Table());
    return LutPixels(src, out, both.Table());
}

} // namespace

BOOL CImageEngine::ApplyAdjustments()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_current || !m_base) return FALSE;

    LqImage work = *m_base; // shares the base's pixels; every step below makes new ones

    // Each quantity is applied while it or its last applied value is off its default.
    const int brightness = m_adjust.brightness.load();
    if (brightness != 0 || m_adjust.appliedBrightness != 0) m_adjust.appliedBrightness = brightness;
    const int contrast = m_adjust.contrast.load();
    if (contrast != 0 || m_adjust.appliedContrast != 0) m_adjust.appliedContrast = contrast;
    const int gamma = m_adjust.gamma.load();
    if (gamma != 100 || m_adjust.appliedGamma != 100) m_adjust.appliedGamma = gamma;
    const TableChain before = ToneTables(brightness, contrast, gamma);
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
    const float sigma = static_cast<float>(sharpness) * 0.1f;
    TableChain both = before;
    both.Add(levels);
    if ((saturation == 0 || src.channels() != 3) && sigma == 0.0f && !both.Get()) {
        // Nothing changes a sample: the base's own pixels are shown.
        work.SetType(m_current->GetType());
        *m_current = std::move(work);
        return TRUE;
    }
    // The last pass writes into the engine's render buffer when only the engine and
    // the shown picture hold it (we hold the lock), so a large picture needs no new
    // buffer, and no fresh pages, per render.
    const cv::Mat& shown = m_current->Pixels();
    cv::Mat& out = Reusable(m_renderBuffer, src, shown);
    cv::Mat& stage = Reusable(m_stageBuffer, src, shown);
    if (!RenderStages(src, out, stage, before, saturation, sigma, after)) {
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

LqImage CImageEngine::AdjustedBeforeLevels() const
{
    LqImage work;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_base) return LqImage();
        work = *m_base;
    }
    const TableChain before = ToneTables(m_adjust.brightness.load(), m_adjust.contrast.load(), m_adjust.gamma.load());
    const int saturation = m_adjust.saturation.load();
    const float sigma = static_cast<float>(m_adjust.sharpness.load()) * 0.1f;
    const cv::Mat src = work.Pixels();
    if ((saturation == 0 || src.channels() != 3) && sigma == 0.0f && !before.Get()) return work;
    cv::Mat out;
    cv::Mat stage;
    if (!RenderStages(src, out, stage, before, saturation, sigma, TableChain())) return work;
    const cv::Mat alpha = work.Alpha();
    work.SetPixels(out);
    work.SetAlpha(alpha);
    return work;
}

void CImageEngine::CommitAdjustments()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_current) return;
        m_base = std::make_unique<LqImage>(*m_current);
        m_revert = *m_current;
    }
    // The committed picture is the file's only when nothing was changed before.
    m_revertIsFile = m_saved.load() != FALSE;
    m_changedSinceRevert = false;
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
    // Back to the picture as its file holds it: nothing is left to save.
    m_saved = m_revertIsFile ? TRUE : FALSE;
    m_changedSinceRevert = false;
    ResetAdjustments();
}

template <typename Turn>
BOOL CImageEngine::TurnBoth(Turn turn)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_current) return FALSE;
        if (!turn(*m_current)) return FALSE;
        // The base turns too, so the next re-render keeps the turn; it keeps its own
        // (unadjusted) pixels so the adjustments are not applied twice.
        if (m_base) turn(*m_base);
    }
    // A turned picture is an edit to save like any other.
    MarkEdited();
    return TRUE;
}

BOOL CImageEngine::Flip()
{
    return TurnBoth([](LqImage& i) { return i.Flip(); });
}

BOOL CImageEngine::Mirror()
{
    return TurnBoth([](LqImage& i) { return i.Mirror(); });
}

BOOL CImageEngine::RotateLeft()
{
    return TurnBoth([](LqImage& i) { return i.RotateLeft(); });
}

BOOL CImageEngine::RotateRight()
{
    return TurnBoth([](LqImage& i) { return i.RotateRight(); });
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
