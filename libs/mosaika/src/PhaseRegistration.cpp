// Registration by phase correlation, for tiles too plain for features (a few cells
// on an empty background): every pair is correlated on reduced grey pictures, the
// wrap-around ambiguity of the correlation is settled by the normalised correlation
// of the overlap each reading implies, the accepted pairs are refined on their
// overlaps at the working scale, and the tile positions are the least-squares fit
// of all accepted pair shifts. Translation only: tiles of a scan share scale.
#include "StitchRun.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <numeric>

namespace mosaika {

namespace {

constexpr double kCoarseMegapixels = 0.15;
constexpr double kMinOverlapFraction = 0.04; // of the smaller tile
constexpr int kMinOverlapSide = 8;
constexpr double kMinCorrelation = 0.6;
constexpr double kMinSpread = 2.0;           // grey levels: flat overlaps say nothing
constexpr double kMaxResidual = 3.0;         // working pixels, after the fit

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

cv::Mat ZeroMean(const cv::Mat& m, cv::Size size)
{
    cv::Mat padded = cv::Mat::zeros(size, CV_32F);
    cv::Mat centred = m - cv::mean(m)[0];
    centred.copyTo(padded(cv::Rect(0, 0, m.cols, m.rows)));
    return padded;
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

int RegisterByPhase(const Tiles& tiles, Run& run, double from, double to, Placement& placement)
{
    const int n = static_cast<int>(tiles.work.size());
    const double area = double(tiles.work[0].total());
    const double coarse = std::min(1.0, std::sqrt(kCoarseMegapixels * 1e6 / area));

    std::vector<cv::Mat> small(n), work(n);
    cv::Size common(0, 0);
    for (int k = 0; k < n; ++k) {
        small[k] = GreyFloat(tiles.work[k], coarse);
        work[k] = GreyFloat(tiles.work[k], 1.0);
        common.width = std::max(common.width, small[k].cols);
        common.height = std::max(common.height, small[k].rows);
    }
    std::vector<cv::Mat> centred(n);
    for (int k = 0; k < n; ++k) centred[k] = ZeroMean(small[k], common);
    cv::Mat window;
    cv::createHanningWindow(window, common, CV_32F);

    std::vector<Pair> pairs;
    const int total = n * (n - 1) / 2;
    int done = 0;
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (run.Cancelled()) return MO_ERR_CANCELLED;
            run.Step(from, to, done++, total);
            const double minArea = kMinOverlapFraction * std::min(small[i].total(), small[j].total());
            double response = 0;
            const cv::Point2d s = cv::phaseCorrelate(centred[i], centred[j], window, &response);
            if (!std::isfinite(s.x) || !std::isfinite(s.y)) continue;
            // The correlation is periodic: the shift may be off by a whole picture.
            double best = -1;
            cv::Point bestShift;
            for (int wx = -1; wx <= 1; ++wx) {
                for (int wy = -1; wy <= 1; ++wy) {
                    const cv::Point d(static_cast<int>(std::lround(-s.x + wx * common.width)),
                                      static_cast<int>(std::lround(-s.y + wy * common.height)));
                    const double r = OverlapCorrelation(small[i], small[j], d, minArea);
                    if (r > best) {
                        best = r;
                        bestShift = d;
                    }
                }
            }
            if (best < kMinCorrelation) continue;
            // Refine on the overlap at the working scale: only a small shift is left.
            const cv::Point d0(static_cast<int>(std::lround(bestShift.x / coarse)),
                               static_cast<int>(std::lround(bestShift.y / coarse)));
            const cv::Rect ri = Overlap(work[i].size(), work[j].size(), d0);
            cv::Point2d shift(d0);
            if (ri.width >= 16 && ri.height >= 16) {
                cv::Mat a = work[i](ri) - cv::mean(work[i](ri))[0];
                cv::Mat b = work[j](ri - d0) - cv::mean(work[j](ri - d0))[0];
                cv::Mat w;
                cv::createHanningWindow(w, a.size(), CV_32F);
                const cv::Point2d fine = cv::phaseCorrelate(a, b, w);
                if (std::isfinite(fine.x) && std::isfinite(fine.y) && std::abs(fine.x) < 1.5 / coarse &&
                    std::abs(fine.y) < 1.5 / coarse)
                    shift -= fine;
            }
            pairs.push_back(Pair{i, j, shift, best});
        }
    }
    if (!Connected(n, pairs)) return MO_ERR_NOT_REGISTERED;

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
        std::vector<Pair> fewer = pairs;
        fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(worst));
        if (!Connected(n, fewer)) return MO_ERR_NOT_REGISTERED;
        pairs.swap(fewer);
        origins = FitOrigins(n, pairs);
    }

    placement.cameras.assign(n, cv::detail::CameraParams());
    for (int k = 0; k < n; ++k) {
        cv::Mat r = cv::Mat::eye(3, 3, CV_32F);
        r.at<float>(0, 2) = static_cast<float>(origins[k].x);
        r.at<float>(1, 2) = static_cast<float>(origins[k].y);
        placement.cameras[k].R = r;
    }
    run.Reach(to);
    return MO_OK;
}

} // namespace mosaika
