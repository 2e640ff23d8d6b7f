// Synthetic scenes for the fusion benchmarks: a textured colour specimen, focus
// stacks made from it with Gaussian defocus growing with the distance to each
// pixel's focal plane, drifting stacks, and the picture-quality measures.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace fusionbench {

// Colour texture from octaves of smooth noise (periods `finest` to 32 * `finest`
// pixels, equal weight per octave as in natural pictures) with a few sharp-edged
// discs; values stay in 12..243 so an output's black borders are told apart from
// the scene.
inline cv::Mat TexturedScene(cv::Size size, uint64_t seed, int finest = 2)
{
    cv::RNG rng(seed);
    cv::Mat sum = cv::Mat::zeros(size, CV_32FC3);
    for (int period = finest; period <= 32 * finest; period *= 2) {
        cv::Mat small(std::max(2, size.height / period + 2), std::max(2, size.width / period + 2), CV_32FC3);
        rng.fill(small, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(1));
        cv::Mat up;
        cv::resize(small, up, cv::Size(small.cols * period, small.rows * period), 0, 0, cv::INTER_CUBIC);
        sum += up(cv::Rect(cv::Point(0, 0), size));
    }
    cv::Mat grey;
    cv::cvtColor(sum, grey, cv::COLOR_BGR2GRAY);
    // Mostly luminance texture with colour on top, as stained specimens look.
    std::vector<cv::Mat> ch;
    cv::split(sum, ch);
    for (cv::Mat& c : ch) c = 0.65 * grey * 2.2 + 0.35 * c;
    cv::merge(ch, sum);
    cv::Mat scene;
    sum.convertTo(scene, CV_8UC3, 14.0, 128.0);
    const int discs = std::max(4, size.area() / 40000);
    for (int i = 0; i < discs; ++i) {
        const cv::Point c(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const int r = rng.uniform(4, std::max(6, std::min(size.width, size.height) / 20));
        const cv::Scalar colour(rng.uniform(30, 230), rng.uniform(30, 230), rng.uniform(30, 230));
        cv::circle(scene, c, r, colour, rng.uniform(0, 2) ? -1 : 2, cv::LINE_AA);
    }
    cv::max(scene, cv::Scalar::all(12), scene);
    cv::min(scene, cv::Scalar::all(243), scene);
    return scene;
}

// A smooth field in 0..1 (large features), for depth.
inline cv::Mat SmoothField(cv::Size size, uint64_t seed, int period)
{
    cv::RNG rng(seed);
    cv::Mat small(size.height / period + 3, size.width / period + 3, CV_32F);
    rng.fill(small, cv::RNG::UNIFORM, 0, 1);
    cv::Mat up;
    cv::resize(small, up, cv::Size(small.cols * period, small.rows * period), 0, 0, cv::INTER_CUBIC);
    cv::Mat f = up(cv::Rect(cv::Point(period, period), size)).clone();
    cv::GaussianBlur(f, f, cv::Size(), period / 4.0);
    cv::normalize(f, f, 0, 1, cv::NORM_MINMAX);
    return f;
}

inline cv::Mat Blur(const cv::Mat& img, double sigma)
{
    if (sigma < 0.05) return img.clone();
    cv::Mat out;
    cv::GaussianBlur(img, out, cv::Size(), sigma, sigma, cv::BORDER_REFLECT);
    return out;
}

// Plateau depth: the field cut into `slices` levels; slice k blurs each region by
// step * |k - level|.
inline std::vector<cv::Mat> PlateauStack(const cv::Mat& truth, const cv::Mat& field, int slices, double step)
{
    cv::Mat level;
    cv::Mat scaled = field * (slices - 1e-3);
    scaled.convertTo(level, CV_8U, 1.0, -0.5); // floor
    std::vector<cv::Mat> blurred(slices);
    for (int d = 0; d < slices; ++d) blurred[d] = Blur(truth, step * d);
    std::vector<cv::Mat> stack;
    for (int k = 0; k < slices; ++k) {
        cv::Mat slice(truth.size(), truth.type());
        for (int l = 0; l < slices; ++l) blurred[std::abs(k - l)].copyTo(slice, level == l);
        stack.push_back(slice);
    }
    return stack;
}

// Continuous depth: pixel depth = field * (slices - 1); slice k blurs by
// step * |k - depth|, interpolated between blur levels (0.1 * step apart up to
// 1.5 steps, then 7 % apart: the eye, and PSNR, care about relative blur).
inline std::vector<cv::Mat> ContinuousStack(const cv::Mat& truth, const cv::Mat& field, int slices, double step)
{
    std::vector<double> sigma;
    for (double v = 0; v < 1.5 * step; v += 0.1 * step) sigma.push_back(v);
    for (double v = 1.5 * step; v < step * slices; v *= 1.07) sigma.push_back(v);
    sigma.push_back(step * slices);
    std::vector<cv::Mat> blurred;
    for (double v : sigma) blurred.push_back(Blur(truth, v));
    const int levels = static_cast<int>(sigma.size());
    std::vector<cv::Mat> stack;
    for (int k = 0; k < slices; ++k) {
        cv::Mat slice(truth.size(), truth.type());
        for (int y = 0; y < truth.rows; ++y) {
            const float* d = field.ptr<float>(y);
            cv::Vec3b* out = slice.ptr<cv::Vec3b>(y);
            for (int x = 0; x < truth.cols; ++x) {
                const double s = step * std::abs(k - d[x] * (slices - 1));
                const int i0 = static_cast<int>(std::upper_bound(sigma.begin(), sigma.end(), s) - sigma.begin()) - 1;
                const int i = std::clamp(i0, 0, levels - 2);
                const double t = std::clamp((s - sigma[i]) / (sigma[i + 1] - sigma[i]), 0.0, 1.0);
                const cv::Vec3b a = blurred[i].at<cv::Vec3b>(y, x), b = blurred[i + 1].at<cv::Vec3b>(y, x);
                for (int c = 0; c < 3; ++c) out[x][c] = cv::saturate_cast<uchar>(a[c] * (1 - t) + b[c] * t);
            }
        }
        stack.push_back(slice);
    }
    return stack;
}

// Slice k as a drifting focus drive shows it: scaled by 1 + scaleStep * k about the
// centre and moved by k * shift. Returns the forward map scene -> slice too.
inline cv::Mat DriftSlice(const cv::Mat& slice, int k, double scaleStep, cv::Point2d shift)
{
    const double s = 1.0 + scaleStep * k;
    const cv::Point2d c((slice.cols - 1) * 0.5, (slice.rows - 1) * 0.5);
    const cv::Mat m = (cv::Mat_<double>(2, 3) << s, 0, c.x - s * c.x + k * shift.x, 0, s, c.y - s * c.y + k * shift.y);
    cv::Mat out;
    cv::warpAffine(slice, out, m, slice.size(), cv::INTER_LANCZOS4, cv::BORDER_REFLECT);
    return out;
}

// A camera's view of a scene drawn at twice the resolution: each pixel averages
// its 2x2 scene pixels, so pictures are band-limited as real ones are.
inline cv::Mat Sensor(const cv::Mat& scene2x)
{
    cv::Mat out;
    cv::resize(scene2x, out, cv::Size(scene2x.cols / 2, scene2x.rows / 2), 0, 0, cv::INTER_AREA);
    return out;
}

inline double Psnr(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask = cv::Mat())
{
    cv::Mat d;
    cv::absdiff(a, b, d);
    d.convertTo(d, CV_32F);
    d = d.mul(d);
    const cv::Scalar s = cv::mean(d, mask);
    const double mse = (s[0] + s[1] + s[2]) / a.channels();
    return mse <= 1e-12 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

inline double Rms(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask = cv::Mat())
{
    cv::Mat d;
    cv::absdiff(a, b, d);
    d.convertTo(d, CV_32F);
    d = d.mul(d);
    const cv::Scalar s = cv::mean(d, mask);
    return std::sqrt((s[0] + s[1] + s[2]) / a.channels());
}

} // namespace fusionbench
