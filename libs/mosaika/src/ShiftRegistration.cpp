// Registration by translation, the way a microscope stage moves: tiles of a scan
// share scale and rotation, so what is left between two tiles is a shift.
//
// RegisterByPhase, for tiles too plain for features (a few cells on an empty
// background), finds every pair's shift by phase correlation on reduced grey
// pictures, zero-padded to twice their size so a shift has one reading and tapered
// only at their edges so overlaps along the edges still count; the strongest peaks
// are judged by the normalised correlation of the overlap each implies.
// RefineByOverlaps starts from the placement features gave. Either way every pair's
// shift is then refined on its overlap at the working scale (phase correlation for
// whole pixels, ECC for the fraction), and the tile positions are the least-squares
// fit of all accepted pair shifts, dropping pairs that disagree with the rest.
#include "StitchRun.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <numeric>

namespace mosaika {

namespace {

constexpr double kCoarseMegapixels = 0.15;
constexpr double kMinOverlapFraction = 0.04; // of the smaller tile
constexpr int kMinOverlapSide = 8;
constexpr double kMinCorrelation = 0.6;
constexpr double kMinSpread = 2.0;           // grey levels: flat overlaps say nothing
constexpr double kMaxResidual = 3.0;         // working pixels, after the fit
constexpr int kPeaks = 5;                    // correlation peaks judged per pair
constexpr int kTaper = 8;                    // pixels of cosine taper at tile edges
constexpr double kRefinePixels = 25000;      // overlap pixels used to refine a pair

struct Pair {
    int i, j;
    cv::Point2d shift; // tile j's origin in tile i's pixels, at the working scale
    double weight;
};

cv::Mat GreyFloat(const cv::Mat& bgr, double scale)
{
    cv::Mat grey, f;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    if (scale < 1.0) cv::resize(grey, grey, cv::Size(), scale, scale, cv::INTER_AREA);
    grey.convertTo(f, CV_32F);
    return f;
}

// Overlap of tile i (origin 0) and tile j (origin d) in tile i's pixels.
cv::Rect Overlap(cv::Size a, cv::Size b, cv::Point d)
{
    return cv::Rect(cv::Point(0, 0), a) & cv::Rect(d, b);
}

// Normalised correlation of the overlap; -1 when it is too small or flat.
double OverlapCorrelation(const cv::Mat& a, const cv::Mat& b, cv::Point d, double minArea)
{
    const cv::Rect ra = Overlap(a.size(), b.size(), d);
    if (ra.width < kMinOverlapSide || ra.height < kMinOverlapSide || ra.area() < minArea) return -1;
    const cv::Mat pa = a(ra), pb = b(ra - d);
    cv::Scalar ma, sa, mb, sb;
    cv::meanStdDev(pa, ma, sa);
    cv::meanStdDev(pb, mb, sb);
    if (sa[0] < kMinSpread || sb[0] < kMinSpread) return -1;
    cv::Mat za = pa - ma[0], zb = pb - mb[0];
    return za.dot(zb) / (double(ra.area()) * sa[0] * sb[0]);
}

// Zero-mean, edge-tapered picture in the top-left corner of a zero canvas, as a
// complex spectrum.
cv::Mat Spectrum(const cv::Mat& grey, cv::Size canvas)
{
    cv::Mat tapered = grey - cv::mean(grey)[0];
    for (int y = 0; y < tapered.rows; ++y) {
        float* row = tapered.ptr<float>(y);
        const double wy = std::min(1.0, std::min(y, tapered.rows - 1 - y) / double(kTaper));
        for (int x = 0; x < tapered.cols; ++x) {
            const double wx = std::min(1.0, std::min(x, tapered.cols - 1 - x) / double(kTaper));
            const double w = 0.25 * (1 - std::cos(CV_PI * wx)) * (1 - std::cos(CV_PI * wy));
            row[x] = static_cast<float>(row[x] * w);
        }
    }
    cv::Mat padded = cv::Mat::zeros(canvas, CV_32F);
    tapered.copyTo(padded(cv::Rect(0, 0, grey.cols, grey.rows)));
    cv::Mat spectrum;
    cv::dft(padded, spectrum, cv::DFT_COMPLEX_OUTPUT);
    return spectrum;
}

// Shifts d (tile j's origin in tile i's pixels) at the strongest peaks of the
// phase correlation of tiles i and j.
std::vector<cv::Point> Peaks(const cv::Mat& fi, const cv::Mat& fj)
{
    cv::Mat cross;
    cv::mulSpectrums(fi, fj, cross, 0, true);
    std::vector<cv::Mat> parts;
    cv::split(cross, parts);
    cv::Mat magnitude;
    cv::magnitude(parts[0], parts[1], magnitude);
    magnitude += 1e-6f;
    parts[0] /= magnitude;
    parts[1] /= magnitude;
    cv::merge(parts, cross);
    cv::Mat surface;
    cv::idft(cross, surface, cv::DFT_REAL_OUTPUT | cv::DFT_SCALE);
    std::vector<cv::Point> peaks;
    for (int k = 0; k < kPeaks; ++k) {
        cv::Point at;
        cv::minMaxLoc(surface, nullptr, nullptr, nullptr, &at);
        peaks.emplace_back(at.x > surface.cols / 2 ? at.x - surface.cols : at.x,
                           at.y > surface.rows / 2 ? at.y - surface.rows : at.y);
        // Suppress the peak and its neighbours (the surface wraps around).
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                surface.at<float>((at.y + dy + surface.rows) % surface.rows,
                                  (at.x + dx + surface.cols) % surface.cols) = -1e9f;
    }
    return peaks;
}

struct UnionFind {
    std::vector<int> parent;
    explicit UnionFind(int n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    int Find(int x) { return parent[x] == x ? x : parent[x] = Find(parent[x]); }
    void Join(int a, int b) { parent[Find(a)] = Find(b); }
};

bool Connected(int n, const std::vector<Pair>& pairs)
{
    UnionFind uf(n);
    for (const Pair& p : pairs) uf.Join(p.i, p.j);
    for (int k = 1; k < n; ++k)
        if (uf.Find(k) != uf.Find(0)) return false;
    return true;
}

// Weighted least squares of origins with tile 0 fixed at (0, 0).
std::vector<cv::Point2d> FitOrigins(int n, const std::vector<Pair>& pairs)
{
    cv::Mat a = cv::Mat::zeros(n - 1, n - 1, CV_64F), bx = cv::Mat::zeros(n - 1, 1, CV_64F),
            by = cv::Mat::zeros(n - 1, 1, CV_64F);
    for (const Pair& p : pairs) {
        // p_j - p_i = shift
        const int u[2] = {p.i - 1, p.j - 1};
        const double sign[2] = {-1, 1};
        for (int r = 0; r < 2; ++r) {
            if (u[r] < 0) continue;
            for (int c = 0; c < 2; ++c)
                if (u[c] >= 0) a.at<double>(u[r], u[c]) += p.weight * sign[r] * sign[c];
            bx.at<double>(u[r]) += p.weight * sign[r] * p.shift.x;
            by.at<double>(u[r]) += p.weight * sign[r] * p.shift.y;
        }
    }
    cv::Mat x, y;
    cv::solve(a, bx, x, cv::DECOMP_SVD);
    cv::solve(a, by, y, cv::DECOMP_SVD);
    std::vector<cv::Point2d> origins(n, cv::Point2d(0, 0));
    for (int k = 1; k < n; ++k) origins[k] = cv::Point2d(x.at<double>(k - 1), y.at<double>(k - 1));
    return origins;
}

} // namespace

namespace {

// Tile j's origin in tile i's pixels, to a few hundredths of a pixel, from a guess
// good to a few pixels: phase correlation of the overlap (reduced when large)
// settles the whole pixels, ECC (translation only, insensitive to gain) the
// fraction. False when the overlap is too small or does not match.
bool RefinePair(const cv::Mat& a, const cv::Mat& b, cv::Point2d guess, cv::Point2d& shift, double& correlation)
{
    const double minArea = kMinOverlapFraction * std::min(a.total(), b.total());
    cv::Point d0(static_cast<int>(std::lround(guess.x)), static_cast<int>(std::lround(guess.y)));
    cv::Rect ri = Overlap(a.size(), b.size(), d0);
    if (ri.width < 16 || ri.height < 16 || ri.area() < minArea) return false;
    // Enough pixels for both steps, no more: large overlaps are matched reduced.
    const double reduce = std::min(1.0, std::sqrt(kRefinePixels / double(ri.area())));
    {
        cv::Mat pa, pb;
        cv::resize(a(ri), pa, cv::Size(), reduce, reduce, cv::INTER_AREA);
        cv::resize(b(ri - d0), pb, pa.size(), 0, 0, cv::INTER_AREA);
        pa -= cv::mean(pa)[0];
        pb -= cv::mean(pb)[0];
        cv::Mat window;
        cv::createHanningWindow(window, pa.size(), CV_32F);
        // pb shows pa moved by minus the residual; phaseCorrelate reports that move.
        const cv::Point2d residual = cv::phaseCorrelate(pa, pb, window) / reduce;
        if (!std::isfinite(residual.x) || !std::isfinite(residual.y)) return false;
        if (std::abs(residual.x) > 0.25 * ri.width || std::abs(residual.y) > 0.25 * ri.height) return false;
        d0 = cv::Point(static_cast<int>(std::lround(d0.x - residual.x)),
                       static_cast<int>(std::lround(d0.y - residual.y)));
    }
    ri = Overlap(a.size(), b.size(), d0);
    if (ri.width < 16 || ri.height < 16 || ri.area() < minArea) return false;
    correlation = OverlapCorrelation(a, b, d0, minArea);
    if (correlation < kMinCorrelation) return false;

    // Tile i's overlap as the template and tile j's, a few pixels wider, as the
    // input: the input pixel for template pixel u is u + margin + (residual).
    const int margin = 3;
    const cv::Rect rb = (ri - d0) & cv::Rect(cv::Point(0, 0), b.size());
    const cv::Rect wide = cv::Rect(rb.x - margin, rb.y - margin, rb.width + 2 * margin, rb.height + 2 * margin) &
                          cv::Rect(cv::Point(0, 0), b.size());
    cv::Mat templ, input;
    cv::resize(a(ri), templ, cv::Size(), reduce, reduce, cv::INTER_AREA);
    cv::resize(b(wide), input, cv::Size(), reduce, reduce, cv::INTER_AREA);
    const cv::Point2d start = cv::Point2d(rb.tl() - wide.tl()) * reduce;
    cv::Mat warp = (cv::Mat_<float>(2, 3) << 1, 0, start.x, 0, 1, start.y);
    try {
        cv::findTransformECC(templ, input, warp, cv::MOTION_TRANSLATION,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 15, 1e-4), cv::noArray(),
                             1);
    } catch (const cv::Exception&) {
        return false;
    }
    // The fraction ECC found, back at the working scale (pixel centres kept).
    const cv::Point2d moved((warp.at<float>(0, 2) - start.x) / reduce, (warp.at<float>(1, 2) - start.y) / reduce);
    if (std::abs(moved.x) > 1.5 || std::abs(moved.y) > 1.5) return false;
    shift = cv::Point2d(d0) - moved;
    return true;
}

// Runs `work(i, j)` for every pair of tiles in parallel, honouring cancel between
// pairs and moving the progress as pairs finish; false when cancelled.
bool ForEachPair(int n, Run& run, double from, double to, const std::function<void(int, int)>& work)
{
    std::vector<std::pair<int, int>> all;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j) all.emplace_back(i, j);
    std::atomic<int> done{0};
    cv::parallel_for_(cv::Range(0, static_cast<int>(all.size())), [&](const cv::Range& range) {
        for (int k = range.start; k < range.end; ++k) {
            if (run.Cancelled()) return;
            work(all[k].first, all[k].second);
            run.Step(from, to, ++done, static_cast<int>(all.size()));
        }
    });
    return !run.Cancelled();
}

// Origins from accepted pair shifts; false when they do not hold every tile.
bool PlaceByShifts(int n, std::vector<Pair> pairs, Placement& placement)
{
    if (!Connected(n, pairs)) return false;
    // Fit, then drop the pair that disagrees most while the rest still hold together.
    std::vector<cv::Point2d> origins = FitOrigins(n, pairs);
    for (;;) {
        size_t worst = pairs.size();
        double worstResidual = kMaxResidual;
        for (size_t k = 0; k < pairs.size(); ++k) {
            const cv::Point2d r = origins[pairs[k].j] - origins[pairs[k].i] - pairs[k].shift;
            const double e = std::hypot(r.x, r.y);
            if (e > worstResidual) {
                worstResidual = e;
                worst = k;
            }
        }
        if (worst == pairs.size()) break;
        pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(worst));
        if (!Connected(n, pairs)) return false;
        origins = FitOrigins(n, pairs);
    }
    placement.cameras.assign(n, cv::detail::CameraParams());
    for (int k = 0; k < n; ++k) {
        // The camera takes mosaic pixels to tile pixels.
        cv::Mat r = cv::Mat::eye(3, 3, CV_32F);
        r.at<float>(0, 2) = static_cast<float>(-origins[k].x);
        r.at<float>(1, 2) = static_cast<float>(-origins[k].y);
        placement.cameras[k].R = r;
    }
    return true;
}

std::vector<cv::Mat> WorkGrey(const Tiles& tiles)
{
    std::vector<cv::Mat> grey;
    for (const cv::Mat& t : tiles.work) grey.push_back(GreyFloat(t, 1.0));
    return grey;
}

} // namespace

int RegisterByPhase(const Tiles& tiles, Run& run, double from, double to, Placement& placement)
{
    const int n = static_cast<int>(tiles.work.size());
    const double area = double(tiles.work[0].total());
    const double coarse = std::min(1.0, std::sqrt(kCoarseMegapixels * 1e6 / area));

    std::vector<cv::Mat> small(n), spectra(n);
    cv::Size largest(0, 0);
    for (int k = 0; k < n; ++k) {
        small[k] = GreyFloat(tiles.work[k], coarse);
        largest.width = std::max(largest.width, small[k].cols);
        largest.height = std::max(largest.height, small[k].rows);
    }
    const std::vector<cv::Mat> work = WorkGrey(tiles);
    const cv::Size canvas(cv::getOptimalDFTSize(2 * largest.width), cv::getOptimalDFTSize(2 * largest.height));
    for (int k = 0; k < n; ++k) {
        if (run.Cancelled()) return MO_ERR_CANCELLED;
        spectra[k] = Spectrum(small[k], canvas);
    }

    std::vector<Pair> pairs;
    std::mutex pairsLock;
    const bool finished = ForEachPair(n, run, from, to, [&](int i, int j) {
        const double minArea = kMinOverlapFraction * std::min(small[i].total(), small[j].total());
        double best = -1;
        cv::Point bestShift;
        for (const cv::Point& d : Peaks(spectra[i], spectra[j])) {
            const double r = OverlapCorrelation(small[i], small[j], d, minArea);
            if (r > best) {
                best = r;
                bestShift = d;
            }
        }
        if (best < kMinCorrelation) return;
        cv::Point2d shift;
        double correlation = 0;
        if (RefinePair(work[i], work[j], cv::Point2d(bestShift) / coarse, shift, correlation)) {
            std::lock_guard<std::mutex> lock(pairsLock);
            pairs.push_back(Pair{i, j, shift, correlation});
        }
    });
    if (!finished) return MO_ERR_CANCELLED;
    if (!PlaceByShifts(n, pairs, placement)) return MO_ERR_NOT_REGISTERED;
    run.Reach(to);
    return MO_OK;
}

int RefineByOverlaps(const Tiles& tiles, Run& run, double from, double to, Placement& placement)
{
    const int n = static_cast<int>(tiles.work.size());
    // Where each tile's top-left pixel lands in the mosaic.
    std::vector<cv::Point2d> origins(n);
    for (int k = 0; k < n; ++k) {
        cv::Mat_<double> r;
        placement.cameras[k].R.convertTo(r, CV_64F);
        const cv::Matx33d toTile(r(0, 0), r(0, 1), r(0, 2), r(1, 0), r(1, 1), r(1, 2), r(2, 0), r(2, 1), r(2, 2));
        const cv::Vec3d o = toTile.inv() * cv::Vec3d(0, 0, 1);
        origins[k] = cv::Point2d(o[0] / o[2], o[1] / o[2]);
    }
    const std::vector<cv::Mat> work = WorkGrey(tiles);
    std::vector<Pair> pairs;
    std::mutex pairsLock;
    const bool finished = ForEachPair(n, run, from, to, [&](int i, int j) {
        cv::Point2d shift;
        double correlation = 0;
        if (RefinePair(work[i], work[j], origins[j] - origins[i], shift, correlation)) {
            std::lock_guard<std::mutex> lock(pairsLock);
            pairs.push_back(Pair{i, j, shift, correlation});
        }
    });
    if (!finished) return MO_ERR_CANCELLED;
    Placement refined;
    if (!PlaceByShifts(n, pairs, refined)) return MO_ERR_NOT_REGISTERED;
    placement = refined;
    run.Reach(to);
    return MO_OK;
}

} // namespace mosaika
