// Merging a focus stack slice by slice: the fused picture keeps, per pixel, the
// pixel of the slice with the largest focus measure (ties to the later slice).
#include "focalix/Focalix.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace focalix {

namespace {

// MergeRows relies on this: it copies bytes, with one or three of them per pixel.
bool IsSlice(const cv::Mat& image)
{
    return !image.empty() && image.dims == 2 && (image.type() == CV_8UC3 || image.type() == CV_8UC1);
}

// All five pictures must have the same size. Pixel x starts at byte x * Channels, so x = 5 in a
// BGR row copies bytes 15 to 17.
template <int Channels>
void MergeRows(const cv::Mat& slice, const cv::Mat& measure, cv::Mat& fused, cv::Mat& focus, cv::Mat& index,
               ushort sliceIndex)
{
    for (int y = 0; y < fused.rows; ++y) {
        const uchar* s = slice.ptr<uchar>(y);
        const float* g = measure.ptr<float>(y);
        uchar* r = fused.ptr<uchar>(y);
        float* f = focus.ptr<float>(y);
        ushort* k = index.ptr<ushort>(y);
        for (int x = 0; x < fused.cols; ++x) {
            // With 4.0 stored, a new 4.0 replaces it and 3.9 does not, so the stored measure never
            // falls.
            if (std::abs(g[x]) >= std::abs(f[x])) {
                for (int c = 0; c < Channels; ++c) r[x * Channels + c] = s[x * Channels + c];
                f[x] = g[x];
                k[x] = sliceIndex;
            }
        }
    }
}

} // namespace

// The clone is needed because later merges write into m_fused, which must not be the caller's
// picture. The first slice wins everywhere at the start, hence the zero index map.
int FocusStack::Begin(const cv::Mat& first)
{
    if (!IsSlice(first)) return FOCALIX_ERR_INPUT;
    try {
        m_fused = first.clone();
        const int rc = ExtendDeepOfField(m_fused, m_focus);
        if (rc != FOCALIX_OK) return rc;
        m_index = cv::Mat::zeros(first.size(), CV_16UC1);
        if (m_align) {
            const int arc = m_aligner.SetReference(first);
            if (arc != FOCALIX_OK) return arc;
        }
    } catch (const cv::Exception&) {
        return FOCALIX_ERR_FAILED;
    }
    // Set last: on a new object a failed Begin leaves 0, which Add and Finish refuse.
    m_count = 1;
    return FOCALIX_OK;
}

int FocusStack::Add(const cv::Mat& slice)
{
    if (m_count == 0 || !IsSlice(slice) || slice.size() != m_fused.size() || slice.type() != m_fused.type())
        return FOCALIX_ERR_INPUT;
    // The index map is 16-bit: 65535 is the last index that fits, and 65536 would wrap to 0, the
    // first slice.
    if (m_count > 0xFFFF) return FOCALIX_ERR_INPUT;
    try {
        cv::Mat aligned, covered;
        if (m_align) {
            const int rc = m_aligner.Align(slice, aligned, covered);
            if (rc != FOCALIX_OK) return rc;
        } else {
            aligned = slice;
        }
        cv::Mat measure;
        const int rc = ExtendDeepOfField(aligned, measure);
        if (rc != FOCALIX_OK) return rc;
        // Uncovered pixels hold repeated border colour. Their zero lies below the floor of 0.001
        // in every stored measure, so they lose. An empty mask means the whole slice counts.
        if (!covered.empty()) measure.setTo(0.0f, covered == 0);
        const auto k = static_cast<ushort>(m_count);
        if (m_fused.channels() == 3)
            MergeRows<3>(aligned, measure, m_fused, m_focus, m_index, k);
        else
            MergeRows<1>(aligned, measure, m_fused, m_focus, m_index, k);
    } catch (const cv::Exception&) {
        return FOCALIX_ERR_FAILED;
    }
    ++m_count;
    return FOCALIX_OK;
}

int FocusStack::Finish(cv::Mat& result) const
{
    if (m_count == 0) return FOCALIX_ERR_TOO_FEW;
    try {
        cv::Mat smoothed;
        // Sigma 0 lets OpenCV derive it from the kernel: 0.3 * ((3 - 1) * 0.5 - 1) + 0.8 = 0.8,
        // the value the sharpening amount is tuned for.
        cv::GaussianBlur(m_fused, smoothed, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
        return usm(smoothed, result);
    } catch (const cv::Exception&) {
        return FOCALIX_ERR_FAILED;
    }
}

int FuseFocusStack(int count, const SliceLoader& load, cv::Mat& fused, const FocusStackOptions& options)
{
    if (count < 1 || !load) return FOCALIX_ERR_TOO_FEW;
    FocusStack stack(options.align);
    for (int k = 0; k < count; ++k) {
        if (options.cancel && options.cancel->load()) return FOCALIX_ERR_CANCELLED;
        cv::Mat slice;
        try {
            slice = load(k);
        } catch (...) {
            // An exception from the loader ends as an empty picture and is reported as unreadable.
            slice.release();
        }
        if (slice.empty()) return FOCALIX_ERR_UNREADABLE;
        const int rc = k == 0 ? stack.Begin(slice) : stack.Add(slice);
        if (rc != FOCALIX_OK) return rc;
        slice.release();
        if (options.progress) options.progress(k + 1, count);
    }
    // Catches a cancel raised during the last slice or its progress call, before the final
    // smoothing.
    if (options.cancel && options.cancel->load()) return FOCALIX_ERR_CANCELLED;
    if (!options.sharpen) {
        // Shares the pixels without copying; the stack goes away on return and leaves them to the
        // caller.
        fused = stack.Fused();
        return FOCALIX_OK;
    }
    cv::Mat result;
    const int rc = stack.Finish(result);
    // Assigned on success only, so a failed finish leaves the caller's picture as it was.
    if (rc == FOCALIX_OK) fused = result;
    return rc;
}

} // namespace focalix
