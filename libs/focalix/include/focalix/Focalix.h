// Focalix: extended depth of field. A focus measure per pixel for one slice of a
// focus stack, the unsharp mask applied to the fused picture, an aligner that maps
// each slice onto the first (focus drives move the picture a little), and a stack
// driver that merges slices one at a time with progress and cancel.
//
// Every function is re-entrant: no state is shared between calls or objects. No
// exception leaves the library; failures are the negative codes below.
#pragma once

#include <opencv2/core.hpp>

#include <atomic>
#include <functional>

#define FOCALIX_API __attribute__((visibility("default")))

constexpr int FOCALIX_OK = 0;
constexpr int FOCALIX_ERR_INPUT = -1;      // empty picture, wrong type, sizes differ
constexpr int FOCALIX_ERR_TOO_FEW = -2;    // a stack needs at least one slice
constexpr int FOCALIX_ERR_UNREADABLE = -3; // the slice loader gave no picture
constexpr int FOCALIX_ERR_CANCELLED = -4;  // the caller asked to stop
constexpr int FOCALIX_ERR_FAILED = -5;     // OpenCV failed (out of memory and the like)

// Fills `focusMap` (made one-channel 32-bit float of the image's size when it is not)
// with the focus measure of an 8-bit grey or BGR picture: the energy of the luma
// Laplacian averaged over a Gaussian window, so the map is smooth and the choice of
// slice it drives has no speckle. Every value is strictly positive, so a zero left in
// a map by a caller (a pixel a slice does not cover) always loses.
FOCALIX_API int ExtendDeepOfField(const cv::Mat& image, cv::Mat& focusMap);

// Sharpens `smoothed` (the fused picture after its 3x3 Gaussian smoothing) into
// `result`: smoothed + amount * (smoothed - blurred smoothed). The amount restores the
// contrast the smoothing took from fine detail without bringing its speckle back.
// `result` is made the size and type of `smoothed` when it is not.
FOCALIX_API int usm(const cv::Mat& smoothed, cv::Mat& result);

namespace focalix {

// Maps slices onto a reference slice (the first of a stack) with an affine warp found
// by ECC on reduced, smoothed grey pictures: scale, shear and shift of a focus drive.
class FOCALIX_API SliceAligner {
public:
    // Keeps the reduced pictures of the reference only.
    int SetReference(const cv::Mat& reference);

    // `aligned` gets the reference's geometry; `covered` (8-bit, 255 or 0) marks the
    // pixels the slice really shows. A slice that did not move measurably is passed
    // through untouched (no resampling). When no warp is found the slice is taken as
    // it stands and the call still succeeds.
    int Align(const cv::Mat& slice, cv::Mat& aligned, cv::Mat& covered);

    // The last warp, reference pixel -> slice pixel (2x3), and whether it moved.
    cv::Matx23d LastWarp() const { return m_lastWarp; }
    bool LastMoved() const { return m_lastMoved; }

private:
    struct Level {
        double scale = 1.0; // reduced size / full size
        cv::Mat reference;  // smoothed grey, 32-bit float
    };
    Level m_levels[2];
    int m_levelCount = 0;
    cv::Size m_size;
    cv::Matx23d m_lastWarp = cv::Matx23d(1, 0, 0, 0, 1, 0);
    bool m_lastMoved = false;
    cv::Matx23d m_track[2]; // the last two warps found, older first: the drift so far
    int m_found = 0;
};

// Merges a focus stack one slice at a time, holding only the fused picture with its
// running maximum and the slice being merged. At every pixel the slice whose focus
// measure is largest wins; ties go to the later slice.
class FOCALIX_API FocusStack {
public:
    explicit FocusStack(bool align = true) : m_align(align) {}

    int Begin(const cv::Mat& first);
    int Add(const cv::Mat& slice);
    // 3x3 Gaussian smoothing of the fused picture, then `usm` into `result`.
    int Finish(cv::Mat& result) const;

    const cv::Mat& Fused() const { return m_fused; }       // before smoothing
    const cv::Mat& FocusMap() const { return m_focus; }    // 32-bit float, winning measure
    const cv::Mat& SliceIndex() const { return m_index; }  // 16-bit, index of the winner
    int SliceCount() const { return m_count; }

private:
    bool m_align;
    int m_count = 0;
    cv::Mat m_fused;
    cv::Mat m_focus;
    cv::Mat m_index;
    SliceAligner m_aligner;
};

// Loads slice `index` (0-based) of a stack; an empty picture means it could not.
using SliceLoader = std::function<cv::Mat(int index)>;

struct FocusStackOptions {
    bool align = true;
    bool sharpen = true;                        // smoothing + usm at the end
    const std::atomic<bool>* cancel = nullptr;  // polled before every slice
    // After each merged slice, on the calling thread: slices done, total.
    std::function<void(int done, int total)> progress;
};

// The whole run: load, align, measure and merge `count` slices, then finish. Cancel
// between slices returns FOCALIX_ERR_CANCELLED and leaves `fused` untouched.
FOCALIX_API int FuseFocusStack(int count, const SliceLoader& load, cv::Mat& fused,
                               const FocusStackOptions& options = {});

} // namespace focalix
