// Focalix: the focus measure ranks sharp over blurred, the stack merge keeps the
// sharpest slice per pixel with ties to the later slice and without speckle, the
// aligner maps moved slices onto the first within a tenth of a pixel and never lets
// uncovered borders win, and a stack run reports progress, stops on cancel and
// fails cleanly on bad slices.
#include "focalix/Focalix.h"

#include "../FusionTestImages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <cmath>
#include <vector>

using namespace fusiontest;

namespace {

const cv::Size kSize(240, 180);

cv::Mat Measure(const cv::Mat& img)
{
    cv::Mat map;
    EXPECT_EQ(ExtendDeepOfField(img, map), FOCALIX_OK);
    return map;
}

// Largest displacement between two warps over the picture's corners (pixels).
double WarpError(const cv::Matx23d& a, const cv::Matx23d& b, cv::Size size)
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

} // namespace

TEST(FocalixMeasure, SharpOutranksBlurredEverywhere)
{
    const cv::Mat sharp = Texture(kSize, 1);
    const cv::Mat ms = Measure(sharp);
    ASSERT_EQ(ms.type(), CV_32FC1);
    ASSERT_EQ(ms.size(), kSize);
    for (double sigma : {0.7, 1.2, 2.4}) {
        SCOPED_TRACE(sigma);
        const cv::Mat mb = Measure(Blur(sharp, sigma));
        EXPECT_EQ(cv::countNonZero(ms > mb), int(ms.total()));
    }
    // Grey pictures are measured too, and the same way as their colour original.
    cv::Mat grey;
    cv::cvtColor(sharp, grey, cv::COLOR_BGR2GRAY);
    EXPECT_LT(cv::norm(Measure(grey), ms, cv::NORM_INF), 1e-3 * cv::norm(ms, cv::NORM_INF));
}

TEST(FocalixMeasure, FlatPicturesStillGetAPositiveMeasureAndMapsAreReshaped)
{
    const cv::Mat flat(kSize, CV_8UC3, cv::Scalar(90, 120, 150));
    cv::Mat map(10, 10, CV_8UC1, cv::Scalar(7)); // wrong size and type: remade
    ASSERT_EQ(ExtendDeepOfField(flat, map), FOCALIX_OK);
    ASSERT_EQ(map.type(), CV_32FC1);
    ASSERT_EQ(map.size(), kSize);
    double lo = 0, hi = 0;
    cv::minMaxLoc(map, &lo, &hi);
    EXPECT_GT(lo, 0.0); // beats a zero left for an uncovered pixel
    EXPECT_DOUBLE_EQ(lo, hi);
}

TEST(FocalixMeasure, RefusesWhatIsNotAnEightBitPicture)
{
    cv::Mat map;
    EXPECT_EQ(ExtendDeepOfField(cv::Mat(), map), FOCALIX_ERR_INPUT);
    EXPECT_EQ(ExtendDeepOfField(cv::Mat(kSize, CV_16UC3, cv::Scalar::all(1)), map), FOCALIX_ERR_INPUT);
    EXPECT_EQ(ExtendDeepOfField(cv::Mat(kSize, CV_32FC1, cv::Scalar::all(1)), map), FOCALIX_ERR_INPUT);
    EXPECT_EQ(usm(cv::Mat(), map), FOCALIX_ERR_INPUT);
    EXPECT_EQ(usm(cv::Mat(kSize, CV_16UC3, cv::Scalar::all(1)), map), FOCALIX_ERR_INPUT);
}

TEST(FocalixUsm, SharpensDetailLeavesFlatAreasAndSaturatesAtTheEnds)
{
    const cv::Mat smoothed = Blur(Texture(kSize, 2), 1.0);
    cv::Mat result;
    ASSERT_EQ(usm(smoothed, result), FOCALIX_OK);
    ASSERT_EQ(result.type(), smoothed.type());
    cv::Mat ms = Measure(smoothed), mr = Measure(result);
    EXPECT_GT(cv::mean(mr)[0], 1.3 * cv::mean(ms)[0]);

    // A hard step from dark to bright: overshoot clips to 0 and 255, never wraps.
    cv::Mat step(64, 64, CV_8UC3, cv::Scalar::all(10));
    step.colRange(32, 64).setTo(cv::Scalar::all(245));
    cv::Mat stepSmoothed = Blur(step, 1.0), stepResult;
    ASSERT_EQ(usm(stepSmoothed, stepResult), FOCALIX_OK);
    for (int x = 28; x < 36; ++x) {
        const int before = stepSmoothed.at<cv::Vec3b>(32, x)[0], after = stepResult.at<cv::Vec3b>(32, x)[0];
        if (x < 32) EXPECT_LE(after, before) << x;
        else EXPECT_GE(after, before) << x;
    }
    EXPECT_EQ(stepResult.at<cv::Vec3b>(32, 2), cv::Vec3b(10, 10, 10));
    EXPECT_EQ(stepResult.at<cv::Vec3b>(32, 60), cv::Vec3b(245, 245, 245));

    // In place, as the fusion dialog may call it.
    cv::Mat inPlace = smoothed.clone();
    ASSERT_EQ(usm(inPlace, inPlace), FOCALIX_OK);
    EXPECT_EQ(cv::norm(inPlace, result, cv::NORM_INF), 0.0);
}

TEST(FocalixStack, EachHalfComesFromItsSharpSliceWithOneCleanBoundary)
{
    const cv::Mat truth = Texture(kSize, 3);
    const cv::Mat blurred = Blur(truth, 2.4);
    const int half = kSize.width / 2;
    cv::Mat leftSharp = blurred.clone(), rightSharp = blurred.clone();
    truth.colRange(0, half).copyTo(leftSharp.colRange(0, half));
    truth.colRange(half, kSize.width).copyTo(rightSharp.colRange(half, kSize.width));

    for (bool align : {false, true}) {
        SCOPED_TRACE(align);
        focalix::FocusStack stack(align);
        ASSERT_EQ(stack.Begin(leftSharp), FOCALIX_OK);
        ASSERT_EQ(stack.Add(rightSharp), FOCALIX_OK);
        const cv::Mat& index = stack.SliceIndex();
        // Away from the boundary each side comes from its sharp slice...
        EXPECT_EQ(cv::countNonZero(index.colRange(0, half - 12)), 0);
        EXPECT_EQ(cv::countNonZero(index.colRange(half + 12, kSize.width) != 1), 0);
        // ...and every row switches once: no speckle.
        for (int y = 0; y < index.rows; ++y) {
            int switches = 0;
            for (int x = 1; x < index.cols; ++x) switches += index.at<ushort>(y, x) != index.at<ushort>(y, x - 1);
            EXPECT_EQ(switches, 1) << "row " << y;
        }
        EXPECT_GT(Psnr(stack.Fused(), truth), Psnr(leftSharp, truth) + 6.0);
        EXPECT_GT(Psnr(stack.Fused(), truth), 30.0);
    }
}

TEST(FocalixStack, TiesGoToTheLaterSlice)
{
    const cv::Mat img = Texture(kSize, 4);
    for (bool align : {false, true}) {
        SCOPED_TRACE(align);
        focalix::FocusStack stack(align);
        ASSERT_EQ(stack.Begin(img), FOCALIX_OK);
        ASSERT_EQ(stack.Add(img), FOCALIX_OK);
        ASSERT_EQ(stack.Add(img), FOCALIX_OK);
        EXPECT_EQ(cv::countNonZero(stack.SliceIndex() != 2), 0);
        EXPECT_EQ(stack.SliceCount(), 3);
    }
    // A flat picture ties with itself everywhere too.
    const cv::Mat flat(kSize, CV_8UC1, cv::Scalar(77));
    focalix::FocusStack stack(false);
    ASSERT_EQ(stack.Begin(flat), FOCALIX_OK);
    ASSERT_EQ(stack.Add(flat), FOCALIX_OK);
    EXPECT_EQ(cv::countNonZero(stack.SliceIndex() != 1), 0);
}

TEST(FocalixStack, RefusesSlicesThatDoNotMatchTheFirst)
{
    focalix::FocusStack stack(false);
    EXPECT_EQ(stack.Add(Texture(kSize, 5)), FOCALIX_ERR_INPUT); // no first slice yet
    cv::Mat out;
    EXPECT_EQ(stack.Finish(out), FOCALIX_ERR_TOO_FEW);
    ASSERT_EQ(stack.Begin(Texture(kSize, 5)), FOCALIX_OK);
    EXPECT_EQ(stack.Add(Texture(cv::Size(200, 180), 6)), FOCALIX_ERR_INPUT);
    cv::Mat grey;
    cv::cvtColor(Texture(kSize, 6), grey, cv::COLOR_BGR2GRAY);
    EXPECT_EQ(stack.Add(grey), FOCALIX_ERR_INPUT);
    EXPECT_EQ(stack.SliceCount(), 1);
}

TEST(FocalixAligner, RecoversMovesWithinATenthOfAPixel)
{
    struct Case {
        const char* name;
        cv::Size size;
        double scale;
        cv::Point2d shift;
        double blur; // the moved slice's extra defocus
    };
    const Case cases[] = {
        {"shift", kSize, 1.0, {1.6, -1.0}, 0.0},
        {"scale and shift", kSize, 1.006, {0.8, -0.5}, 0.0},
        {"defocused slice", kSize, 1.004, {-1.2, 0.7}, 1.2},
        {"larger picture, larger drift", cv::Size(800, 600), 1.01, {6.0, -4.0}, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat ref = Texture(c.size, 7);
        const cv::Matx23d forward = Move(c.size, c.scale, c.shift);
        cv::Mat slice = Apply(ref, forward);
        if (c.blur > 0) slice = Blur(slice, c.blur);
        focalix::SliceAligner aligner;
        ASSERT_EQ(aligner.SetReference(ref), FOCALIX_OK);
        cv::Mat aligned, covered;
        ASSERT_EQ(aligner.Align(slice, aligned, covered), FOCALIX_OK);
        // The warp maps reference pixels to slice pixels: the forward move itself.
        EXPECT_LT(WarpError(aligner.LastWarp(), forward, c.size), 0.1);
        EXPECT_TRUE(aligner.LastMoved());
        ASSERT_EQ(aligned.size(), c.size);
        ASSERT_EQ(covered.size(), c.size);
        // Mapped back, the slice matches the reference where it is covered.
        cv::Mat inner = covered.clone();
        cv::erode(inner, inner, cv::Mat(), cv::Point(-1, -1), 4);
        const cv::Mat target = c.blur > 0 ? Blur(ref, c.blur) : ref;
        EXPECT_LT(Rms(aligned, target, inner), 4.0);
    }
}

TEST(FocalixAligner, StillSlicesPassUntouchedAndPlainOnesAreTakenAsTheyStand)
{
    const cv::Mat ref = Texture(kSize, 8);
    focalix::SliceAligner aligner;
    ASSERT_EQ(aligner.SetReference(ref), FOCALIX_OK);
    cv::Mat aligned, covered;
    ASSERT_EQ(aligner.Align(ref, aligned, covered), FOCALIX_OK);
    EXPECT_FALSE(aligner.LastMoved());
    EXPECT_EQ(aligned.data, ref.data); // no resampling
    EXPECT_TRUE(covered.empty());

    // Nothing to match on: the slice is used as it is, not thrown away.
    const cv::Mat flat(kSize, CV_8UC3, cv::Scalar(50, 60, 70));
    ASSERT_EQ(aligner.Align(flat, aligned, covered), FOCALIX_OK);
    EXPECT_FALSE(aligner.LastMoved());
    EXPECT_EQ(aligned.data, flat.data);

    EXPECT_EQ(aligner.Align(Texture(cv::Size(100, 100), 9), aligned, covered), FOCALIX_ERR_INPUT);
    focalix::SliceAligner empty;
    EXPECT_EQ(empty.Align(ref, aligned, covered), FOCALIX_ERR_INPUT);
}

TEST(FocalixStack, UncoveredBordersNeverWin)
{
    // The first slice is soft everywhere; the second is sharp but moved right and
    // down, so the first slice's right and bottom edges have no counterpart in it.
    const cv::Mat truth = Texture(kSize, 10);
    const cv::Mat first = Blur(truth, 2.0);
    const cv::Matx23d forward = Move(kSize, 1.0, {5.0, 4.0});
    const cv::Mat moved = Apply(truth, forward);

    focalix::FocusStack stack(true);
    ASSERT_EQ(stack.Begin(first), FOCALIX_OK);
    ASSERT_EQ(stack.Add(moved), FOCALIX_OK);
    const cv::Mat& index = stack.SliceIndex();
    // Reference pixel (x, y) shows slice pixel (x + 5, y + 4): the right 5 columns
    // and the bottom 4 rows have no slice pixel.
    EXPECT_EQ(cv::countNonZero(index.colRange(kSize.width - 5, kSize.width)), 0);
    EXPECT_EQ(cv::countNonZero(index.rowRange(kSize.height - 4, kSize.height)), 0);
    const cv::Mat inside = index(cv::Rect(8, 8, kSize.width - 24, kSize.height - 24));
    EXPECT_EQ(cv::countNonZero(inside != 1), 0);
    EXPECT_GT(Psnr(stack.Fused()(cv::Rect(8, 8, kSize.width - 24, kSize.height - 24)),
                   truth(cv::Rect(8, 8, kSize.width - 24, kSize.height - 24))),
              30.0);
}

TEST(FocalixRun, FusesAStackOneSliceAtATimeWithProgress)
{
    const cv::Mat truth = Texture(kSize, 11);
    // Three bands, each sharp in one slice.
    std::vector<cv::Mat> slices;
    for (int k = 0; k < 3; ++k) {
        cv::Mat s = Blur(truth, 2.0);
        const cv::Range band(k * 80, (k + 1) * 80);
        truth.colRange(band).copyTo(s.colRange(band));
        slices.push_back(s);
    }
    std::vector<int> loaded;
    std::vector<std::pair<int, int>> progress;
    focalix::FocusStackOptions options;
    options.progress = [&](int done, int total) { progress.emplace_back(done, total); };
    cv::Mat fused;
    ASSERT_EQ(focalix::FuseFocusStack(3, [&](int k) { loaded.push_back(k); return slices[k]; }, fused, options),
              FOCALIX_OK);
    EXPECT_EQ(loaded, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    ASSERT_EQ(fused.size(), kSize);
    // Saved picture (smoothed and sharpened) against the truth, and against each slice.
    double bestSlice = 0;
    for (const cv::Mat& s : slices) bestSlice = std::max(bestSlice, Psnr(s, truth));
    EXPECT_GT(Psnr(fused, truth), 27.0);
    EXPECT_GT(Psnr(fused, truth), bestSlice + 6.0);

    options.sharpen = false;
    cv::Mat raw;
    ASSERT_EQ(focalix::FuseFocusStack(3, [&](int k) { return slices[k]; }, raw, options), FOCALIX_OK);
    EXPECT_GT(Psnr(raw, truth), Psnr(fused, truth));
}

TEST(FocalixRun, CancelStopsBetweenSlicesAndLeavesTheResultAlone)
{
    const cv::Mat img = Texture(kSize, 12);
    std::atomic<bool> cancel{false};
    int loads = 0;
    focalix::FocusStackOptions options;
    options.cancel = &cancel;
    options.progress = [&](int done, int) {
        if (done == 2) cancel = true;
    };
    cv::Mat fused(4, 4, CV_8UC3, cv::Scalar::all(1));
    const cv::Mat before = fused.clone();
    EXPECT_EQ(focalix::FuseFocusStack(5, [&](int) { ++loads; return img; }, fused, options), FOCALIX_ERR_CANCELLED);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(fused.size(), before.size());
    EXPECT_EQ(cv::norm(fused, before, cv::NORM_INF), 0.0);

    // Asked before the first slice: nothing is even loaded.
    loads = 0;
    options.progress = nullptr;
    EXPECT_EQ(focalix::FuseFocusStack(5, [&](int) { ++loads; return img; }, fused, options), FOCALIX_ERR_CANCELLED);
    EXPECT_EQ(loads, 0);
}

TEST(FocalixRun, BadStacksFailWithTheirCodes)
{
    const cv::Mat img = Texture(kSize, 13);
    cv::Mat fused;
    struct Case {
        const char* name;
        int count;
        focalix::SliceLoader load;
        int expected;
    };
    const Case cases[] = {
        {"no slices", 0, [&](int) { return img; }, FOCALIX_ERR_TOO_FEW},
        {"no loader", 3, nullptr, FOCALIX_ERR_TOO_FEW},
        {"first unreadable", 3, [&](int) { return cv::Mat(); }, FOCALIX_ERR_UNREADABLE},
        {"later unreadable", 3, [&](int k) { return k == 2 ? cv::Mat() : img; }, FOCALIX_ERR_UNREADABLE},
        {"loader throws", 3, [&](int k) -> cv::Mat { if (k == 1) throw std::runtime_error("gone"); return img; },
         FOCALIX_ERR_UNREADABLE},
        {"size changed", 3, [&](int k) { return k == 1 ? Texture(cv::Size(120, 90), 1) : img; }, FOCALIX_ERR_INPUT},
        {"not 8-bit", 2, [&](int) { return cv::Mat(kSize, CV_16UC3, cv::Scalar::all(9)); }, FOCALIX_ERR_INPUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(focalix::FuseFocusStack(c.count, c.load, fused), c.expected);
        EXPECT_TRUE(fused.empty());
    }
    // One slice is a stack too: it comes back smoothed and sharpened.
    ASSERT_EQ(focalix::FuseFocusStack(1, [&](int) { return img; }, fused), FOCALIX_OK);
    EXPECT_EQ(fused.size(), kSize);
}
