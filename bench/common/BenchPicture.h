// The picture the drawing benchmarks repaint: a camera-sized picture with detail
// everywhere, written as a BMP for the engine to open, and the view it is shown in.
#pragma once

#include "engine/LqImage.h"

#include <QString>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>

namespace benchkit {

constexpr int kPictureW = 2592;
constexpr int kPictureH = 1944;
constexpr int kViewW = 1280;
constexpr int kViewH = 960;

// Smooth random colour (a flat picture would draw unrealistically fast).
inline cv::Mat Picture()
{
    cv::Mat small(kPictureH / 16, kPictureW / 16, CV_8UC3);
    cv::randu(small, cv::Scalar(30, 30, 30), cv::Scalar(220, 220, 220));
    cv::Mat img;
    cv::resize(small, img, cv::Size(kPictureW, kPictureH), 0, 0, cv::INTER_CUBIC);
    return img;
}

// The picture saved as folder/bench.bmp; its path, or empty (said on stderr).
inline QString SavePicture(const QString& folder, const LqImage& picture)
{
    const QString path = folder + QStringLiteral("/bench.bmp");
    if (picture.Save(path, IMAGE_FORMAT_BMP)) return path;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return QString();
}

} // namespace benchkit
