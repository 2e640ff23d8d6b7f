// Registration by features, the way OpenCV's stitcher does it for flat scans: ORB
// features, affine best-of-two-nearest matching, affine estimation over the maximum
// spanning tree, then affine-partial bundle adjustment. Run in steps so progress
// moves and cancel is honoured between tiles and between rows of pairs.
#include "StitchRun.h"

#include <opencv2/features2d.hpp>
#include <opencv2/stitching/detail/matchers.hpp>
#include <opencv2/stitching/detail/motion_estimators.hpp>

#include <cmath>

namespace mosaika {

bool PlausiblePlacement(const Placement& placement)
{
    for (const cv::detail::CameraParams& c : placement.cameras) {
        if (c.R.empty() || c.R.rows != 3 || c.R.cols != 3) return false;
        cv::Mat_<double> r;
        c.R.convertTo(r, CV_64F);
        for (double v : r)
            if (!std::isfinite(v)) return false;
        const double det = r(0, 0) * r(1, 1) - r(0, 1) * r(1, 0);
        // Tiles of one scan share the magnification: a placement that shrinks or
        // grows a tile by a quarter has matched the wrong things.
        if (det < 0.8 * 0.8 || det > 1.25 * 1.25) return false;
    }
    return true;
}

int RegisterByFeatures(const Tiles& tiles, Run& run, double from, double to, Placement& placement)
{
    const int n = static_cast<int>(tiles.work.size());
    const double featuresEnd = from + (to - from) * 0.55;
    const double matchEnd = from + (to - from) * 0.9;

    std::vector<cv::detail::ImageFeatures> features(n);
    cv::Ptr<cv::Feature2D> finder = cv::ORB::create();
    for (int i = 0; i < n; ++i) {
        if (run.Cancelled()) return MO_ERR_CANCELLED;
        cv::detail::computeImageFeatures(finder, tiles.work[i], features[i]);
        features[i].img_idx = i;
        run.Step(from, featuresEnd, i + 1, n);
    }

    // All pairs, one row of the pair table at a time; each row keeps OpenCV's own
    // pairing (both directions filled, the reverse transform inverted).
    cv::detail::AffineBestOf2NearestMatcher matcher(false, false);
    std::vector<cv::detail::MatchesInfo> pairwise(static_cast<size_t>(n) * n);
    for (int i = 0; i + 1 < n; ++i) {
        if (run.Cancelled()) return MO_ERR_CANCELLED;
        cv::Mat rowMask = cv::Mat::zeros(n, n, CV_8U);
        rowMask.row(i).colRange(i + 1, n).setTo(1);
        std::vector<cv::detail::MatchesInfo> row;
        matcher(features, row, rowMask.getUMat(cv::ACCESS_READ));
        for (int j = i + 1; j < n; ++j) {
            pairwise[static_cast<size_t>(i) * n + j] = row[static_cast<size_t>(i) * n + j];
            pairwise[static_cast<size_t>(j) * n + i] = row[static_cast<size_t>(j) * n + i];
        }
        run.Step(featuresEnd, matchEnd, i + 1, n - 1);
    }
    matcher.collectGarbage();

    // Every tile must join: a mosaic that silently drops a tile is not what was asked.
    std::vector<cv::detail::ImageFeatures> kept = features;
    std::vector<cv::detail::MatchesInfo> keptPairs = pairwise;
    const std::vector<int> component = cv::detail::leaveBiggestComponent(kept, keptPairs, kPanoConfidence);
    if (static_cast<int>(component.size()) != n) return MO_ERR_NOT_REGISTERED;
    if (run.Cancelled()) return MO_ERR_CANCELLED;

    std::vector<cv::detail::CameraParams> cameras;
    cv::detail::AffineBasedEstimator estimator;
    if (!estimator(features, pairwise, cameras)) return MO_ERR_NOT_REGISTERED;
    for (cv::detail::CameraParams& c : cameras) {
        cv::Mat r;
        c.R.convertTo(r, CV_32F);
        c.R = r;
    }
    cv::detail::BundleAdjusterAffinePartial adjuster;
    adjuster.setConfThresh(kPanoConfidence);
    if (!adjuster(features, pairwise, cameras)) return MO_ERR_NOT_REGISTERED;

    placement.cameras = cameras;
    if (!PlausiblePlacement(placement)) return MO_ERR_NOT_REGISTERED;
    run.Reach(to);
    return MO_OK;
}

} // namespace mosaika
