// Small synthetic pictures for the engine tests.
#pragma once

#include "engine/LqImage.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <opencv2/core.hpp>

namespace enginetest {

// Smooth colour ramps: every pixel different, compresses lossily without surprises.
inline cv::Mat ColourRamp(int w, int h)
{
    cv::Mat m(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>((x * 255) / std::max(1, w - 1)),
                                              static_cast<uchar>((y * 255) / std::max(1, h - 1)),
                                              static_cast<uchar>(((x + y) * 127) / std::max(1, w + h - 2) + 64));
    return m;
}

inline cv::Mat GreyRamp(int w, int h)
{
    cv::Mat m(h, w, CV_8UC1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.at<uchar>(y, x) = static_cast<uchar>((x * 7 + y * 13) % 256);
    return m;
}

// A colour picture with a handful of distinct colours (fits any palette).
inline cv::Mat FewColours(int w, int h)
{
    static const cv::Vec3b colours[] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 0, 0}, {255, 255, 255}, {40, 90, 200}};
    cv::Mat m(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.at<cv::Vec3b>(y, x) = colours[(x / 3 + y / 2) % 6];
    return m;
}

// Black and white only.
inline cv::Mat BlackWhite(int w, int h)
{
    cv::Mat m(h, w, CV_8UC1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.at<uchar>(y, x) = ((x / 2 + y / 3) % 2) ? 255 : 0;
    return m;
}

// Largest absolute difference of two pictures of one size and type; -1 otherwise.
inline int MaxDifference(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type()) return -1;
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    double maxValue = 0;
    cv::minMaxLoc(diff.reshape(1), nullptr, &maxValue);
    return static_cast<int>(maxValue);
}

inline double MeanDifference(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type()) return -1;
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    const cv::Scalar m = cv::mean(diff);
    double sum = 0;
    for (int c = 0; c < a.channels(); ++c) sum += m[c];
    return sum / a.channels();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace enginetest
