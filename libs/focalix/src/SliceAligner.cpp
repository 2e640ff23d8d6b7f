// Affine alignment of focus-stack slices onto the first slice: ECC on reduced,
// smoothed grey pictures, coarse level first, then a finer one. A slice's own blur
// differs from the reference's, so the pictures are smoothed before matching and a
// warp is kept only when it matches better than no warp at all.
#include "focalix/Focalix.h"

#include "FocalixTuning.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>

namespace focalix {

namespace {

using namespace focalix::tuning;

cv::Mat Grey(const cv::Mat& image)
{
    cv::Mat grey;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    else
        grey = image;
    return grey;
}

cv::Mat Reduce(const cv::Mat& grey, double scale)
{
    cv::Mat reduced;
    if (scale < 1.0) {
        const cv::Size size(std::max(8, static_cast<int>(std::lround(grey.cols * scale))),
                            std::max(8, static_cast<int>(std::lround(grey.rows * scale))));
        cv::resize(grey, reduced, size, 0, 0, cv::INTER_AREA);
    } else {
        reduced = grey;
    }
    cv::Mat f;
    reduced.convertTo(f, CV_32F);
    cv::GaussianBlur(f, f, cv::Size(), kAlignSmoothSigma, kAlignSmoothSigma, cv::BORDER_REPLICATE);
    return f;
}

// Full-picture pixel -> level pixel, pixel centres kept in place.
cv::Matx33d ToLevel(cv::Size full, cv::Size level)
{
    const double sx = double(level.width) / full.width, sy = double(level.height) / full.height;
    return cv::Matx33d(sx, 0, 0.5 * sx - 0.5, 0, sy, 0.5 * sy - 0.5, 0, 0, 1);
}

cv::Matx33d Homogeneous(const cv::Matx23d& w)
{
    return cv::Matx33d(w(0, 0), w(0, 1), w(0, 2), w(1, 0), w(1, 1), w(1, 2), 0, 0, 1);
}

cv::Matx23d Affine(const cv::Matx33d& h)
{
    return cv::Matx23d(h(0, 0), h(0, 1), h(0, 2), h(1, 0), h(1, 1), h(1, 2));
}

// Largest distance between where two warps put the picture's corners.
double LargestCornerShift(const cv::Matx23d& a, const cv::Matx23d& b, cv::Size size)
{
    double worst = 0;
    for (const cv::Point2d c : {cv::Point2d(0, 0), cv::Point2d(size.width - 1, 0), cv::Point2d(0, size.height - 1),
                                cv::Point2d(size.width - 1, size.height - 1)}) {
        const cv::Point2d pa(a(0, 0) * c.x + a(0, 1) * c.y + a(0, 2), a(1, 0) * c.x + a(1, 1) * c.y + a(1, 2));
        const cv::Point2d pb(b(0, 0) * c.x + b(0, 1) * c.y + b(0, 2), b(1, 0) * c.x + b(1, 1) * c.y + b(1, 2));
        worst = std::max(worst, std::hypot(pa.x - pb.x, pa.y - pb.y));
    }
    return worst;
}

double LargestCornerShift(const cv::Matx23d& w, cv::Size size)
{
    return LargestCornerShift(w, cv::Matx23d(1, 0, 0, 0, 1, 0), size);
}

bool Plausible(const cv::Matx23d& w, cv::Size size)
{
    const double det = w(0, 0) * w(1, 1) - w(0, 1) * w(1, 0);
    if (!std::isfinite(det) || std::abs(std::sqrt(std::abs(det)) - 1.0) > kMaxScaleChange) return false;
    if (std::abs(w(0, 1)) > kMaxScaleChange || std::abs(w(1, 0)) > kMaxScaleChange) return false;
    return LargestCornerShift(w, size) <= kMaxShiftFraction * std::max(size.width, size.height);
}

} // namespace

int SliceAligner::SetReference(const cv::Mat& reference)
{
    if (reference.empty() || (reference.type() != CV_8UC3 && reference.type() != CV_8UC1)) return FOCALIX_ERR_INPUT;
    try {
        m_size = reference.size();
        const double longSide = std::max(m_size.width, m_size.height);
        const double fine = std::min(1.0, kFineSide / longSide);
        const double coarse = std::min(1.0, kCoarseSide / longSide);
        const cv::Mat grey = Grey(reference);
        m_levelCount = 0;
        if (coarse < 0.75 * fine) m_levels[m_levelCount++] = Level{coarse, Reduce(grey, coarse)};
        m_levels[m_levelCount++] = Level{fine, Reduce(grey, fine)};
    } catch (const cv::Exception&) {
        m_levelCount = 0;
        return FOCALIX_ERR_FAILED;
    }
    m_lastWarp = cv::Matx23d(1, 0, 0, 0, 1, 0);
    m_lastMoved = false;
    m_found = 0;
    return FOCALIX_OK;
}

int SliceAligner::Align(const cv::Mat& slice, cv::Mat& aligned, cv::Mat& covered)
{
    if (m_levelCount == 0 || slice.size() != m_size || (slice.type() != CV_8UC3 && slice.type() != CV_8UC1))
        return FOCALIX_ERR_INPUT;
    const cv::Matx23d identity(1, 0, 0, 0, 1, 0);
    try {
        const cv::Mat grey = Grey(slice);
        cv::Mat reduced[2];
        for (int i = 0; i < m_levelCount; ++i) reduced[i] = Reduce(grey, m_levels[i].scale);

        // Steady drift: start from the last warp found, moved on by the last step.
        cv::Matx23d guess = identity;
        if (m_found >= 2)
            guess = m_track[1] + (m_track[1] - m_track[0]);
        else if (m_found == 1)
            guess = m_track[1];
        if (!Plausible(guess, m_size)) guess = identity;

        cv::Matx23d candidate = identity;
        auto run = [&](const cv::Matx23d& start) -> bool {
            cv::Matx23d w = start;
            for (int i = 0; i < m_levelCount; ++i) {
                const cv::Matx33d p = ToLevel(m_size, m_levels[i].reference.size());
                cv::Mat wl(Affine(p * Homogeneous(w) * p.inv()));
                wl.convertTo(wl, CV_32F);
                const int iterations = i + 1 < m_levelCount ? kCoarseIterations : kFineIterations;
                try {
                    const cv::TermCriteria until(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, iterations,
                                                 kEccEpsilon);
                    cv::findTransformECC(m_levels[i].reference, reduced[i], wl, cv::MOTION_AFFINE, until,
                                         cv::noArray(), 1);
                } catch (const cv::Exception&) {
                    return false; // flat or diverging pictures
                }
                cv::Mat_<double> level;
                wl.convertTo(level, CV_64F);
                const cv::Matx23d refined = Affine(p.inv() * Homogeneous(cv::Matx23d(level.ptr<double>())) * p);
                // A finer level only refines: a jump of more than a few of the coarser
                // level's pixels means it locked onto something else.
                if (i > 0 && LargestCornerShift(refined, w, m_size) > kMaxRefineStep / m_levels[i - 1].scale)
                    return false;
                w = refined;
                if (!Plausible(w, m_size)) return false;
            }
            candidate = w;
            return true;
        };

        bool found = run(guess);
        if (!found && guess != identity) found = run(identity);
        const cv::Matx23d warp = found ? candidate : identity;
        if (found) {
            m_track[0] = m_track[1];
            m_track[1] = warp;
            ++m_found;
        }
        m_lastWarp = warp;
        m_lastMoved = LargestCornerShift(warp, m_size) >= kStillPixels;
        if (!m_lastMoved) {
            aligned = slice;
            covered.release();
            return FOCALIX_OK;
        }
        cv::Mat w(warp), moved;
        // Into a fresh picture: the caller's `aligned` may share the slice's pixels.
        cv::warpAffine(slice, moved, w, m_size, cv::INTER_LANCZOS4 | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
        aligned = moved;
        // Covered: the pixel's centre falls on the slice (the nearest slice pixel exists).
        cv::warpAffine(cv::Mat(m_size, CV_8UC1, cv::Scalar(255)), covered, w, m_size,
                       cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar(0));
    } catch (const cv::Exception&) {
        return FOCALIX_ERR_FAILED;
    }
    return FOCALIX_OK;
}

} // namespace focalix
