// Internal pieces of one stitching run: the tiles at their working scales, where
// they were placed, and the run's progress and cancel, shared by the stages.
#pragma once

#include "mosaika/Mosaika.h"

#include <opencv2/core.hpp>
#include <opencv2/stitching/detail/camera.hpp>

#include <algorithm>
#include <vector>

namespace mosaika {

// Scales as OpenCV's stitcher picks them: registration near 0.6 MP per tile, seams
// near 0.1 MP, composition at full resolution.
constexpr double kRegistrationMegapixels = 0.6;
constexpr double kSeamMegapixels = 0.1;
constexpr float kPanoConfidence = 1.0f;

struct Tiles {
    std::vector<cv::Mat> full; // 8-bit BGR, as read
    std::vector<cv::Mat> work; // at workScale
    double workScale = 1.0;
    double seamScale = 1.0;
};

// Camera per tile at the working scale: R is the 3x3 affine (32-bit float) taking
// mosaic pixels to tile pixels, focal 1, as OpenCV's affine warper expects.
struct Placement {
    std::vector<cv::detail::CameraParams> cameras;
};

// Progress and cancel of one run; stages report within their share of 0..1.
class Run {
public:
    explicit Run(MoStitchControl& control) : m_control(control) {}
    bool Cancelled() const { return m_control.cancel.load(); }
    // Only ever rises, also when stages report from several threads.
    void Reach(double fraction)
    {
        fraction = std::min(1.0, fraction);
        double now = m_control.progress.load();
        while (fraction > now && !m_control.progress.compare_exchange_weak(now, fraction)) {
        }
    }
    void Step(double from, double to, int done, int total)
    {
        Reach(from + (to - from) * double(done) / std::max(1, total));
    }
    void SetRegistration(int method) { m_control.registration.store(method); }

private:
    MoStitchControl& m_control;
};

// Each returns MO_OK, MO_ERR_NOT_REGISTERED or MO_ERR_CANCELLED.
int RegisterByFeatures(const Tiles& tiles, Run& run, double from, double to, Placement& placement);
int RegisterByPhase(const Tiles& tiles, Run& run, double from, double to, Placement& placement);
// Turns a placement (from features) into pure shifts refined on every overlap;
// leaves it alone and returns MO_ERR_NOT_REGISTERED when the overlaps do not hold.
int RefineByOverlaps(const Tiles& tiles, Run& run, double from, double to, Placement& placement);

// Warps, gain-compensates, cuts seams and blends; MO_OK or MO_ERR_CANCELLED.
int Compose(const Tiles& tiles, Placement placement, Run& run, double from, double to, cv::Mat& mosaic);

} // namespace mosaika
