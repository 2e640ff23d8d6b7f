// Small synthetic pictures for the fusion library tests: a colour texture with
// detail at every scale (what focus measures need), the same with cells on it
// (what feature finders need), a plain blotchy one (few features), and a known
// affine move.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace fusiontest {

// Octaves of smooth noise, periods 2..32 pixels; values in 16..240.
inline cv::Mat Texture(cv::Size size, uint64_t seed)
{
    cv::RNG rng(seed);
    cv::Mat sum = cv::Mat::zeros(size, CV_32FC3);
    for (int period = 2; period <= 32; period *= 2) {
        cv::Mat small(size.height / period + 2, size.width / period + 2, CV_32FC3);
        rng.fill(small, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(1));
        cv::Mat up;
        cv::resize(small, up, cv::Size(small.cols * period, small.rows * period), 0, 0, cv::INTER_CUBIC);
        sum += up(cv::Rect(cv::Point(0, 0), size));
    }
    cv::Mat out;
    sum.convertTo(out, CV_8UC3, 18.0, 128.0);
    cv::max(out, cv::Scalar::all(16), out);
    cv::min(out, cv::Scalar::all(240), out);
    return out;
}

// Texture with scattered cells: round and boxy blobs with dark rims, the corners
// and edges feature finders lock onto.
inline cv::Mat Specimen(cv::Size size, uint64_t seed)
{
    cv::Mat out = Texture(size, seed);
    cv::RNG rng(seed + 1000);
    const int count = std::max(12, size.area() / 1200);
    for (int i = 0; i < count; ++i) {
        const cv::Point c(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const int r = rng.uniform(3, 12);
        const cv::Scalar fill(rng.uniform(30, 230), rng.uniform(30, 230), rng.uniform(30, 230));
        if (rng.uniform(0, 2))
            cv::circle(out, c, r, fill, cv::FILLED, cv::LINE_AA);
        else
            cv::rectangle(out, cv::Rect(c.x - r, c.y - r / 2, 2 * r, r + 1), fill, cv::FILLED, cv::LINE_AA);
        cv::circle(out, c, r + 1, cv::Scalar::all(25), 1, cv::LINE_AA);
    }
    return out;
}

// Broad soft blotches and nothing sharp: too plain for corner features, still
// enough structure for correlation.
inline cv::Mat Blotches(cv::Size size, uint64_t seed)
{
    cv::RNG rng(seed);
    cv::Mat small(size.height / 12 + 2, size.width / 12 + 2, CV_32FC3);
    rng.fill(small, cv::RNG::UNIFORM, cv::Scalar::all(60), cv::Scalar::all(200));
    cv::Mat up;
    cv::resize(small, up, cv::Size(small.cols * 12, small.rows * 12), 0, 0, cv::INTER_CUBIC);
    cv::GaussianBlur(up, up, cv::Size(), 5.0);
    cv::Mat out;
    up(cv::Rect(cv::Point(0, 0), size)).convertTo(out, CV_8UC3);
    return out;
}

inline cv::Mat Blur(const cv::Mat& img, double sigma)
{
    cv::Mat out;
    cv::GaussianBlur(img, out, cv::Size(), sigma, sigma, cv::BORDER_REFLECT);
    return out;
}

// Forward map picture -> moved picture: scale about the centre, then shift.
inline cv::Matx23d Move(cv::Size size, double scale, cv::Point2d shift)
{
    const cv::Point2d c((size.width - 1) * 0.5, (size.height - 1) * 0.5);
    return cv::Matx23d(scale, 0, c.x - scale * c.x + shift.x, 0, scale, c.y - scale * c.y + shift.y);
}

inline cv::Mat Apply(const cv::Mat& img, const cv::Matx23d& forward)
{
    cv::Mat out;
    cv::warpAffine(img, out, cv::Mat(forward), img.size(), cv::INTER_LANCZOS4, cv::BORDER_REFLECT);
    return out;
}

inline double Rms(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask = cv::Mat())
{
    cv::Mat d;
    cv::absdiff(a, b, d);
    d.convertTo(d, CV_32F);
    d = d.mul(d);
    const cv::Scalar s = cv::mean(d, mask);
    return std::sqrt((s[0] + s[1] + s[2] + s[3]) / a.channels());
}

inline double Psnr(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask = cv::Mat())
{
    const double rms = Rms(a, b, mask);
    return rms <= 1e-9 ? 99.0 : 20.0 * std::log10(255.0 / rms);
}

} // namespace fusiontest
