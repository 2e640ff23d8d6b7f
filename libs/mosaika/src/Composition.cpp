// Composition of registered tiles, the stages of OpenCV's stitcher for flat scans:
// affine warps at the seam scale, block gain compensation (tiles lit or exposed a
// little differently), graph-cut seams on colour, then every tile warped at full
// resolution and fed to a multi-band blender. Cancel is honoured between tiles.
#include "StitchRun.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/stitching/detail/blenders.hpp>
#include <opencv2/stitching/detail/exposure_compensate.hpp>
#include <opencv2/stitching/detail/seam_finders.hpp>
#include <opencv2/stitching/warpers.hpp>

#include <algorithm>

namespace mosaika {

namespace {

// The blender keeps its pyramids in 16-bit integers and truncates at every level:
// fed at 8-bit values it darkens by about a level and loses fine contrast. Fed
// with three fractional bits it keeps both (levels stay far inside 16 bits).
constexpr double kBlendScale = 8.0;

cv::Mat ScaledK(const cv::detail::CameraParams& camera, double aspect)
{
    cv::Mat_<float> k;
    camera.K().convertTo(k, CV_32F);
    k(0, 0) *= static_cast<float>(aspect);
    k(0, 2) *= static_cast<float>(aspect);
    k(1, 1) *= static_cast<float>(aspect);
    k(1, 2) *= static_cast<float>(aspect);
    return k;
}

float MedianFocal(const std::vector<cv::detail::CameraParams>& cameras)
{
    std::vector<double> focals;
    for (const auto& c : cameras) focals.push_back(c.focal);
    std::sort(focals.begin(), focals.end());
    const size_t m = focals.size() / 2;
    return static_cast<float>(focals.size() % 2 ? focals[m] : 0.5 * (focals[m - 1] + focals[m]));
}

} // namespace

int Compose(const Tiles& tiles, Placement placement, Run& run, double from, double to, cv::Mat& mosaic)
{
    const int n = static_cast<int>(tiles.full.size());
    const double seamEnd = from + (to - from) * 0.3;
    const double composeEnd = from + (to - from) * 0.92;
    std::vector<cv::detail::CameraParams>& cameras = placement.cameras;
    cv::AffineWarper warperCreator;
    float warpedScale = MedianFocal(cameras);
    const double seamWorkAspect = tiles.seamScale / tiles.workScale;

    // Seam scale: warp pictures and masks, learn the gains, cut the seams.
    std::vector<cv::Point> corners(n);
    std::vector<cv::UMat> warped(n), warpedF(n), masksWarped(n);
    {
        cv::Ptr<cv::detail::RotationWarper> warper =
            warperCreator.create(static_cast<float>(warpedScale * seamWorkAspect));
        for (int i = 0; i < n; ++i) {
            if (run.Cancelled()) return MO_ERR_CANCELLED;
            cv::Mat small;
            cv::resize(tiles.full[i], small, cv::Size(), tiles.seamScale, tiles.seamScale, cv::INTER_LINEAR_EXACT);
            const cv::Mat k = ScaledK(cameras[i], seamWorkAspect);
            corners[i] = warper->warp(small, k, cameras[i].R, cv::INTER_LINEAR, cv::BORDER_REFLECT, warped[i]);
            cv::Mat mask(small.size(), CV_8U, cv::Scalar(255));
            warper->warp(mask, k, cameras[i].R, cv::INTER_NEAREST, cv::BORDER_CONSTANT, masksWarped[i]);
            warped[i].convertTo(warpedF[i], CV_32F);
            run.Step(from, from + (seamEnd - from) * 0.4, i + 1, n);
        }
    }
    if (run.Cancelled()) return MO_ERR_CANCELLED;
    cv::detail::BlocksGainCompensator compensator;
    compensator.ExposureCompensator::feed(corners, warped, masksWarped);
    run.Reach(from + (seamEnd - from) * 0.6);
    if (run.Cancelled()) return MO_ERR_CANCELLED;
    cv::detail::GraphCutSeamFinder seamFinder(cv::detail::GraphCutSeamFinderBase::COST_COLOR);
    seamFinder.find(warpedF, corners, masksWarped);
    warped.clear();
    warpedF.clear();
    run.Reach(seamEnd);

    // Full resolution: corners and sizes of every warped tile, then feed the blender.
    const double composeWorkAspect = 1.0 / tiles.workScale;
    warpedScale *= static_cast<float>(composeWorkAspect);
    cv::Ptr<cv::detail::RotationWarper> warper = warperCreator.create(warpedScale);
    std::vector<cv::Size> sizes(n);
    for (int i = 0; i < n; ++i) {
        cameras[i].focal *= composeWorkAspect;
        cameras[i].ppx *= composeWorkAspect;
        cameras[i].ppy *= composeWorkAspect;
        cv::Mat k;
        cameras[i].K().convertTo(k, CV_32F);
        const cv::Rect roi = warper->warpRoi(tiles.full[i].size(), k, cameras[i].R);
        corners[i] = roi.tl();
        sizes[i] = roi.size();
    }
    cv::detail::MultiBandBlender blender(false);
    blender.Blender::prepare(corners, sizes);
    for (int i = 0; i < n; ++i) {
        if (run.Cancelled()) return MO_ERR_CANCELLED;
        cv::Mat k;
        cameras[i].K().convertTo(k, CV_32F);
        cv::Mat tileWarped, maskWarped, tileS, dilated, seamMask;
        warper->warp(tiles.full[i], k, cameras[i].R, cv::INTER_LINEAR, cv::BORDER_REFLECT, tileWarped);
        cv::Mat mask(tiles.full[i].size(), CV_8U, cv::Scalar(255));
        warper->warp(mask, k, cameras[i].R, cv::INTER_NEAREST, cv::BORDER_CONSTANT, maskWarped);
        compensator.apply(i, corners[i], tileWarped, maskWarped);
        tileWarped.convertTo(tileS, CV_16S, kBlendScale);
        tileWarped.release();
        cv::dilate(masksWarped[i], dilated, cv::Mat());
        cv::resize(dilated, seamMask, maskWarped.size(), 0, 0, cv::INTER_LINEAR_EXACT);
        maskWarped = seamMask & maskWarped;
        blender.feed(tileS, maskWarped, corners[i]);
        run.Step(seamEnd, composeEnd, i + 1, n);
    }
    if (run.Cancelled()) return MO_ERR_CANCELLED;
    cv::Mat result, resultMask;
    blender.blend(result, resultMask);
    result.convertTo(mosaic, CV_8U, 1.0 / kBlendScale);
    run.Reach(to);
    return MO_OK;
}

} // namespace mosaika
