// OpenCV's picture codecs are opened at their first use, not when the program
// starts, and every codec function the program calls works through the forwarders.
#include "testsupport/TestSupport.h"

#include <QFile>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

namespace {

// Checks from inside the process that the OpenCV codec library is absent from the memory map until
// the first encode, then runs one small picture through the codec functions. CodecModuleLoaded
// supplies the before and after answers, so no codec call may come before the first check. The
// picture goes through PNG in memory and TIFF on disk, both lossless, which is why exact equality
// can be demanded.
bool CodecModuleLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libopencv_imgcodecs");
}

TEST(CvCodecs, TheModuleIsOpenedAtTheFirstCodecCallAndEveryCallWorks)
{
    ASSERT_FALSE(CodecModuleLoaded()) << "loaded before any picture needed it";

    cv::Mat picture(24, 32, CV_8UC3);
    // The gradients stay within a byte: x * 8 ends at 248 and y * 10 at 230.
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x) picture.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x * 8), uchar(y * 10), 200);
    std::vector<uchar> png;
    ASSERT_TRUE(cv::imencode(".png", picture, png));
    EXPECT_TRUE(CodecModuleLoaded());
    EXPECT_EQ(png[1], 'P');

    const cv::Mat decoded = cv::imdecode(png, cv::IMREAD_COLOR);
    ASSERT_EQ(decoded.size(), picture.size());
    EXPECT_EQ(cv::norm(decoded, picture, cv::NORM_INF), 0.0);
    cv::Mat into;
    cv::imdecode(png, cv::IMREAD_GRAYSCALE, &into);
    EXPECT_EQ(into.channels(), 1);

    const std::string path = (testsupport::TempRoot() + QStringLiteral("/pages.tif")).toStdString();
    ASSERT_TRUE(cv::imwrite(path, picture));
    EXPECT_TRUE(cv::haveImageReader(path));
    EXPECT_TRUE(cv::haveImageWriter(path));
    EXPECT_EQ(cv::norm(cv::imread(path, cv::IMREAD_COLOR), picture, cv::NORM_INF), 0.0);
    EXPECT_EQ(cv::imcount(path, cv::IMREAD_ANYCOLOR), 1u);
    std::vector<cv::Mat> pages;
    EXPECT_TRUE(cv::imreadmulti(path, pages, cv::IMREAD_COLOR));
    EXPECT_EQ(pages.size(), 1u);
    // Emptied so that the ranged read, one page from page 0, has to supply the single page itself.
    pages.clear();
    EXPECT_TRUE(cv::imreadmulti(path, pages, 0, 1, cv::IMREAD_COLOR));
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_TRUE(cv::imread(path + ".missing", cv::IMREAD_COLOR).empty());
}

} // namespace
