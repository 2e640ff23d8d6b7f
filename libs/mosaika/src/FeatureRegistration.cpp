// Registration by features, the way OpenCV's stitcher does it for flat scans: ORB
// features, affine best-of-two-nearest matching, affine estimation over the maximum
// spanning tree, then affine-partial bundle adjustment. Run in steps so progress
// moves and cancel is honoured between tiles and between batches of pairs.
#include "StitchRun.h"

#include <opencv2/features2d.hpp>
#include <opencv2/stitching/detail/matchers.hpp>
#include <opencv2/stitching/detail/motion_estimators.hpp>

#include <cmath>

namespace mosaika {

namespace {

constexpr size_t kMinFeatures = 12;
constexpr int kMatchBatches = 4;

// OpenCV's matcher draws its RANSAC samples from the calling thread's generator:
// seed it for the run, so the same tiles always give the same mosaic, and give the
// caller's generator back afterwards.
class FixedRandom {
public:
    FixedRandom() : m_saved(cv::theRNG()) { cv::theRNG() = cv::RNG(0x6d6f53746974ULL); }
    ~FixedRandom() { cv::theRNG() = m_saved; }

private:
    cv::RNG m_saved;
};

// Tiles of one scan share the magnification: a placement that shrinks or grows a
// tile by a quarter has matched the wrong things.
bool Plausible(const std::vector<cv::detail::CameraParams>& cameras)
{
    for (const cv::detail::CameraParams& c : cameras) {
        if (c.R.empty() || c.R.rows != 3 || c.R.cols != 3) return false;
        cv::Mat_<double> r;
        c.R.convertTo(r, CV_64F);
        for (double v : r)
            if (!std::isfinite(v)) return false;
        const double det = r(0, 0) * r(1, 1) - r(0, 1) * r(1, 0);
        if (det < 0.8 * 0.8 || det > 1.25 * 1.25) return false;
    }
    return true;
}

int Register(const Tiles& tiles, Run& run, double from, double to, Placement& placement)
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
        // Too few to be matched at all: not a case for features.
        if (features[i].keypoints.size() < kMinFeatures) return MO_ERR_NOT_REGISTERED;
        run.Step(from, featuresEnd, i + 1, n);
    }

    // All pairs, in a few batches so cancel and progress get a say; each batch keeps
    // OpenCV's own pairing (both directions filled, the reverse transform inverted)
    // and its matching in parallel.
    cv::detail::AffineBestOf2NearestMatcher matcher(false, false);
    std::vector<std::pair<int, int>> all;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j) all.emplace_back(i, j);
    const int batches = std::min(static_cast<int>(all.size()), kMatchBatches);
    std::vector<cv::detail::MatchesInfo> pairwise(static_cast<size_t>(n) * n);
    for (int b = 0; b < batches; ++b) {
        if (run.Cancelled()) return MO_ERR_CANCELLED;
        cv::Mat mask = cv::Mat::zeros(n, n, CV_8U);
        for (size_t k = b; k < all.size(); k += batches) mask.at<uchar>(all[k].first, all[k].second) = 1;
        std::vector<cv::detail::MatchesInfo> batch;
        matcher(features, batch, mask.getUMat(cv::ACCESS_READ));
        for (size_t k = b; k < all.size(); k += batches) {
            const auto [i, j] = all[k];
            pairwise[static_cast<size_t>(i) * n + j] = batch[static_cast<size_t>(i) * n + j];
            pairwise[static_cast<size_t>(j) * n + i] = batch[static_cast<size_t>(j) * n + i];
        }
        run.Step(featuresEnd, matchEnd, b + 1, batches);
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

    if (!Plausible(cameras)) return MO_ERR_NOT_REGISTERED;
    placement.cameras = cameras;
    run.Reach(to);
    return MO_OK;
}

} // namespace

int RegisterByFeatures(const Tiles& tiles, Run& run, double from, double to, Placement& placement)
{
    FixedRandom seeded;
    try {
        return Register(tiles, run, from, to, placement);
    } catch (const cv::Exception&) {
        // Degenerate features (a tile with almost none): let correlation try.
        return MO_ERR_NOT_REGISTERED;
    }
}

} // namespace mosaika
