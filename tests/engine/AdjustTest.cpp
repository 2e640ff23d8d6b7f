/*
 * Checks the level tables, histogram, sharpening and adjustment rendering of the image engine,
 * mostly against exact byte values worked out by hand or by a plain second computation. Static
 * helpers are called on raw buffers or pictures, while the other tests open a picture in an
 * engine, set requests, render, and compare the current, base and revert pictures. The rule behind
 * the render tests is that a render starts from the base and leaves it unchanged, until a commit
 * or a turn replaces it. Change flags report a request that no render has taken up yet, which the
 * threaded test relies on.
 */
#include "EngineTestImages.h"
#include "EngineFakes.h"
#include "engine/ImageEngine.h"
#include "testsupport/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace enginetest;

namespace {

// Goes through a real file, so the engine holds the picture as after a normal open; PNG is
// lossless, so the exact comparisons in the tests stay valid. A failed open is reported with
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value; the
// caller still receives the engine.
EnginePtr EngineWith(const cv::Mat& pixels)
{
    EnginePtr engine(CImageEngine::Create());
    // The engine's address makes the name distinct among engines alive at the same time, so a test
    // with two pictures does not overwrite the first one's file.
    const QString path = testsupport::TempRoot() + QStringLiteral("/adjust%1.png").arg(reinterpret_cast<quintptr>(engine.get()));
    LqImage(pixels).Save(path, IMAGE_FORMAT_PNG);
    EXPECT_TRUE(engine->OpenImage(path, TRUE));
    return engine;
}

} // namespace

TEST(Levels, TableCases)
{
    struct Case {
        int low, high, value, expected;
    };
    // Inside the range the result is (value - low) * 255 / (high - low), rounded: 51 in 50..200
    // gives 1.7, so 2, and 125 gives 127.5, so 128. Ends one apart act as a range of two: 0..1
    // maps 1 to 128 and reaches 255 only at 2, while 254..255 starts from 253. With low above high
    // the table is a plain step at the high value: 99 gives 0 and 100 gives 255.
    const Case cases[] = {
        {0, 255, 0, 0},     {0, 255, 77, 77},   {0, 255, 255, 255}, {50, 200, 50, 0},    {50, 200, 51, 2},
        {50, 200, 125, 128}, {50, 200, 199, 253}, {50, 200, 200, 255}, {50, 200, 240, 255}, {254, 255, 253, 0},
        {254, 255, 254, 128}, {0, 1, 0, 0},      {0, 1, 1, 128},     {0, 1, 2, 255},      {200, 100, 99, 0},
        {200, 100, 100, 255},
    };
    for (const Case& c : cases) {
        BYTE table[256];
        CImageEngine::BuildLevelsTable(c.low, c.high, table);
        EXPECT_EQ(table[c.value], c.expected) << c.low << ".." << c.high << " at " << c.value;
    }
}

TEST(Levels, RowsKeepTheirFillBytes)
{
    // 3 x 2 pixels of 24 bits: rows of 9 bytes padded to 12.
    BYTE rows[24];
    // 125 is a value that 50..200 changes, to 128, so a touched byte can be told from an untouched
    // one.
    for (int i = 0; i < 24; ++i) rows[i] = 125;
    EXPECT_TRUE(CImageEngine::ApplyLevels24(50, 200, rows, 3, 2));
    EXPECT_EQ(rows[0], 128);
    EXPECT_EQ(rows[8], 128);
    EXPECT_EQ(rows[9], 125); // fill bytes untouched
    EXPECT_EQ(rows[11], 125);
    // The second row starts at byte 12, not 9: stepping by pixel bytes alone would miss it.
    EXPECT_EQ(rows[12], 128);
    // Null rows are refused with a false result.
    EXPECT_FALSE(CImageEngine::ApplyLevels8(0, 255, nullptr, 3, 2));
}

TEST(Levels, MinMaxWidensNarrowRanges)
{
    BYTE flat[200 * 100];
    std::fill(std::begin(flat), std::end(flat), 80);
    WORD lo = 0, hi = 0;
    ASSERT_TRUE(CImageEngine::FindMinMax8(flat, 200, 100, lo, hi));
    // A flat picture would give the empty range 80..80; it is widened by one on both sides.
    EXPECT_EQ(lo, 79);
    EXPECT_EQ(hi, 81);
    // One pixel of 0, in a row padded to four bytes. The lower end cannot go below 0, so only the
    // upper one moves.
    BYTE ends[4] = {0, 0, 0, 0};
    ASSERT_TRUE(CImageEngine::FindMinMax8(ends, 1, 1, lo, hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1);
    BYTE rgb[8] = {10, 20, 30, 0, 40, 20, 250, 0}; // two one-pixel rows
    WORD range[6];
    ASSERT_TRUE(CImageEngine::FindChannelMinMax(rgb, 1, 2, range));
    // The three minima come first and the three maxima after them, in byte order: entries 0 and 3
    // belong to the first channel, 1 and 4 to the second, 2 and 5 to the third.
    EXPECT_EQ(range[0], 10);
    EXPECT_EQ(range[3], 40);
    EXPECT_EQ(range[1], 19); // green 20..20 widened
    EXPECT_EQ(range[4], 21);
    EXPECT_EQ(range[5], 250);
}

TEST(Levels, AutoPointsAndThreshold)
{
    auto engine = EngineWith(cv::Mat(100, 200, CV_8UC1, cv::Scalar(80)));
    engine->ComputeHistogram();
    EXPECT_EQ(engine->GetHistogram()[80], 20000);
    EXPECT_EQ(engine->GetAutoBlack(), 80); // threshold 1 at 20000 pixels
    EXPECT_EQ(engine->GetAutoWhite(), 80);

    auto small = EngineWith(cv::Mat(100, 100, CV_8UC3, cv::Scalar(80, 90, 100)));
    small->ComputeHistogram();
    // 10000 pixels put 10000 counts into bin 90 of one channel and none in the other two: 10000 /
    // 3 truncates to 3333.
    EXPECT_EQ(small->GetHistogram()[90], 3333); // mean of the three channel histograms
    EXPECT_EQ(small->GetAutoBlack(), 0);         // threshold 0 up to 10000 pixels
    // At threshold 0 even an empty bin is enough, so the points land on the two ends of the scale.
    EXPECT_EQ(small->GetAutoWhite(), 255);

    // Takes the automatic points as the new levels, even when both are the same value.
    ASSERT_TRUE(engine->AutoLevels());
    short low = 0, high = 0;
    engine->GetLevels(low, high);
    EXPECT_EQ(low, 80);
    EXPECT_EQ(high, 80);
}

TEST(Levels, ApplyLevelsNowStretchesTheBase)
{
    auto engine = EngineWith(cv::Mat(4, 4, CV_8UC3, cv::Scalar(125, 50, 200)));
    ASSERT_TRUE(engine->ApplyLevelsNow(50, 200));
    // The three channels hit the middle and both ends of 50..200: 125 to 128, 50 to 0, 200 to 255.
    EXPECT_EQ(engine->GetCurrentImage().Pixels().at<cv::Vec3b>(0, 0), cv::Vec3b(128, 0, 255));
    EXPECT_EQ(engine->GetBaseImage().Pixels().at<cv::Vec3b>(0, 0), cv::Vec3b(125, 50, 200));
    EXPECT_TRUE(engine->IsLevelsChanged()); // the re-render follows with all adjustments
    EnginePtr empty(CImageEngine::Create());
    EXPECT_FALSE(empty->ApplyLevelsNow(1, 2));
}

TEST(Levels, HistogramBarsAndMarkers)
{
    auto engine = EngineWith(cv::Mat(100, 200, CV_8UC1, cv::Scalar(80)));
    engine->ComputeHistogram();
    engine->SetLevels(0, 255);
    QImage box(300, 150, QImage::Format_RGB32);
    // Grey differs from the bar and marker colours, so a pixel that is still grey was not painted.
    box.fill(Qt::gray);
    QPainter painter(&box);
    const RECT area{0, 0, 300, 150};
    engine->DrawHistogram(&painter, area);
    engine->DrawLevelMarkers(&painter, area);
    painter.end();
    // One full bar of 120 pixels at x = 1 + 80, rising from y = 149.
    EXPECT_EQ(box.pixelColor(81, 149), QColor(0, 0, 222));
    // The bar covers rows 149 down to 30, which is 120 rows; row 29 is the first one above it.
    EXPECT_EQ(box.pixelColor(81, 149 - 119), QColor(0, 0, 222));
    EXPECT_EQ(box.pixelColor(81, 149 - 120), QColor(Qt::gray));
    EXPECT_EQ(box.pixelColor(82, 149), QColor(Qt::gray));
    // Markers: s = 299 / 256; 255 lands at 1 + 297.
    EXPECT_EQ(box.pixelColor(1, 5), QColor(Qt::black));
    // 255 * 299 / 256 is 297.8, truncated to 297, plus the left offset of 1.
    EXPECT_EQ(box.pixelColor(298, 5), QColor(Qt::white));

    EnginePtr empty(CImageEngine::Create());
    QImage untouched(300, 150, QImage::Format_RGB32);
    untouched.fill(Qt::gray);
    QPainter p2(&untouched);
    empty->DrawHistogram(&p2, area);
    p2.end();
    EXPECT_EQ(untouched.pixelColor(81, 149), QColor(Qt::gray));
}

TEST(Levels, TinyHistogramDrawsFullBarsWithoutDividingByZero)
{
    auto engine = EngineWith(cv::Mat(2, 2, CV_8UC1, cv::Scalar(10)));
    engine->ComputeHistogram(); // 4 counts in all: mean 0
    QImage box(260, 60, QImage::Format_RGB32);
    box.fill(Qt::gray);
    QPainter painter(&box);
    engine->DrawHistogram(&painter, RECT{0, 0, 260, 60});
    painter.end();
    EXPECT_EQ(box.pixelColor(1, 1), QColor(0, 0, 222)); // bin 0 at full height: rows 58 up to 1
    // x = 200 is bin 199, which holds no counts: with a mean of 0 even empty bins are drawn at
    // full height.
    EXPECT_EQ(box.pixelColor(200, 30), QColor(0, 0, 222));
}

TEST(Sharpen, Taps)
{
    int taps[11];
    CImageEngine::SharpenTaps(1.0f, taps);
    // Taps from the centre outwards: the Gaussian density times 1000, truncated. For sigma 1 the
    // centre is 398.9, so 398, and the next 241.97, so 241. They are not normalised: these add up
    // to 994 over all eleven.
    const int one[] = {398, 241, 53, 4, 0, 0};
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(taps[5 + i], one[i]) << i;
        EXPECT_EQ(taps[5 - i], one[i]) << i;
    }
    CImageEngine::SharpenTaps(3.0f, taps);
    const int three[] = {132, 125, 106, 80, 54, 33};
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(taps[5 + i], three[i]) << i;
    CImageEngine::SharpenTaps(0.1f, taps);
    // At sigma 0.1 the whole weight sits in the centre and is nearly four times 1000, so one pass
    // multiplies by about 4 instead of blurring.
    EXPECT_EQ(taps[5], 3989);
    EXPECT_EQ(taps[4], 0);
}

TEST(Sharpen, FlatAreasAtSigmaOneTenth)
{
    LqImage grey(cv::Mat(12, 9, CV_8UC1, cv::Scalar(100)));
    ASSERT_TRUE(CImageEngine::SharpenImage(grey, 1));
    // Across: 100 * 3989 / 1000 = 398. Down: 398 * 3989 / 1000 = 1587, clamped to 255. The
    // difference 100 - 255 = -155 times 0.1 plus 100 is 84.5, truncated to 84.
    EXPECT_EQ(grey.Pixels().at<uchar>(5, 4), 84);
    LqImage dark(cv::Mat(12, 9, CV_8UC3, cv::Scalar(10, 10, 10)));
    ASSERT_TRUE(CImageEngine::SharpenImage(dark, 1));
    // 10 grows to 39 and then 155; 10 - 14.5 is negative and clamps to 0.
    EXPECT_EQ(dark.Pixels().at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));
    LqImage same(cv::Mat(3, 3, CV_8UC1, cv::Scalar(100))); // smaller than the mirror border
    // Sharpness 0 succeeds and changes nothing.
    ASSERT_TRUE(CImageEngine::SharpenImage(same, 0));
    EXPECT_EQ(same.Pixels().at<uchar>(1, 1), 100);
    ASSERT_TRUE(CImageEngine::SharpenImage(same, 10));
}

TEST(Sharpen, EdgeIsSteepenedAndWideRowsStayAligned)
{
    // 1001 pixels of three bytes make 3003, not a multiple of four, so a wrong row step would
    // shift later rows against the first.
    cv::Mat step(6, 1001, CV_8UC3, cv::Scalar(50, 50, 50));
    step.colRange(500, 1001).setTo(cv::Scalar(200, 200, 200));
    LqImage image(step);
    ASSERT_TRUE(CImageEngine::SharpenImage(image, 10));
    const cv::Mat& out = image.Pixels();
    EXPECT_LT(out.at<cv::Vec3b>(3, 499)[0], 50);  // undershoot before the edge
    EXPECT_GT(out.at<cv::Vec3b>(3, 500)[0], 200); // overshoot after it
    EXPECT_EQ(out.at<cv::Vec3b>(3, 100)[0], out.at<cv::Vec3b>(0, 100)[0]); // every row alike
    EXPECT_EQ(out.at<cv::Vec3b>(5, 1000), out.at<cv::Vec3b>(2, 1000));
}

TEST(Adjust, DefaultsRenderTheBase)
{
    const cv::Mat pixels = ColourRamp(31, 17);
    auto engine = EngineWith(pixels);
    EXPECT_FALSE(engine->IsBrightnessChanged());
    ASSERT_TRUE(engine->ApplyAdjustments());
    EXPECT_EQ(MaxDifference(engine->GetCurrentImage().Pixels(), pixels), 0);
    EnginePtr empty(CImageEngine::Create());
    empty->SetLevels(10, 20);
    EXPECT_FALSE(empty->ApplyAdjustments());
    // The flag stays set because a render that fails must not mark its request as done.
    EXPECT_TRUE(empty->IsLevelsChanged()); // nothing recorded without a picture
}

TEST(Adjust, EachStepOnTheBaseInOrder)
{
    const cv::Mat pixels = ColourRamp(31, 17);
    auto engine = EngineWith(pixels);
    engine->SetBrightness(30);
    engine->SetContrast(20);
    engine->SetGamma(150);
    engine->SetLevels(10, 240);
    ASSERT_TRUE(engine->ApplyAdjustments());
    LqImage expected(pixels.clone());
    // Brightness and contrast are separate passes in this order, followed by gamma and then
    // levels; the comparison is exact, so the order and the rounding of each step count.
    expected.Light(30, 0);
    expected.Light(0, 20);
    // The engine takes gamma in hundredths: 150 means 1.5.
    expected.Gamma(1.5f);
    BYTE table[256];
    CImageEngine::BuildLevelsTable(10, 240, table);
    expected.Lut(table);
    EXPECT_EQ(MaxDifference(engine->GetCurrentImage().Pixels(), expected.Pixels()), 0);
    EXPECT_FALSE(engine->IsBrightnessChanged());
    EXPECT_FALSE(engine->IsGammaChanged());
    EXPECT_FALSE(engine->IsLevelsChanged());
    EXPECT_EQ(MaxDifference(engine->GetBaseImage().Pixels(), pixels), 0);

    // Back to 0 renders once more and gives the base again (with the levels).
    engine->SetBrightness(0);
    engine->SetContrast(0);
    engine->SetGamma(100);
    engine->SetLevels(0, 255);
    // Changed means different from the last render, not from the default: 0 after a rendered 30 is
    // a new request.
    EXPECT_TRUE(engine->IsBrightnessChanged());
    ASSERT_TRUE(engine->ApplyAdjustments());
    EXPECT_EQ(MaxDifference(engine->GetCurrentImage().Pixels(), pixels), 0);
}

TEST(Adjust, CommitRevertAndTurns)
{
    const cv::Mat pixels = ColourRamp(8, 5);
    auto engine = EngineWith(pixels);
    engine->SetBrightness(40);
    ASSERT_TRUE(engine->ApplyAdjustments());
    engine->CommitAdjustments();
    // The committed brightness is now part of the base pixels, so its setting returns to 0;
    // otherwise the next render would apply it twice.
    EXPECT_EQ(engine->Adjustments().brightness.load(), 0);
    EXPECT_EQ(MaxDifference(engine->GetBaseImage().Pixels(), engine->GetCurrentImage().Pixels()), 0);
    // A commit also moves the revert picture: reverting later gives the brightened pixels, not the
    // opened ones.
    EXPECT_NE(MaxDifference(engine->GetRevertImage().Pixels(), pixels), 0);

    engine->SetContrast(30);
    ASSERT_TRUE(engine->ApplyAdjustments());
    ASSERT_TRUE(engine->RotateRight());
    int w = 0, h = 0;
    engine->GetImageSize(w, h);
    // The picture was 8 x 5, so a quarter turn makes it 5 wide.
    EXPECT_EQ(w, 5);
    EXPECT_EQ(engine->GetBaseImage().GetWidth(), 5); // the base turned too
    ASSERT_TRUE(engine->ApplyAdjustments());         // ... so a re-render keeps the turn
    engine->GetImageSize(w, h);
    EXPECT_EQ(w, 5);
    EXPECT_TRUE(engine->Flip());
    EXPECT_TRUE(engine->Mirror());
    EXPECT_TRUE(engine->RotateLeft());

    engine->RevertAdjustments();
    engine->GetImageSize(w, h);
    EXPECT_EQ(w, 8); // the revert copy is the committed, unturned picture
    EXPECT_EQ(engine->Adjustments().contrast.load(), 0);
    EnginePtr empty(CImageEngine::Create());
    EXPECT_FALSE(empty->RotateLeft());
}

TEST(Adjust, RequestsDuringRendersAreNeverLost)
{
    const cv::Mat pixels = ColourRamp(64, 48);
    auto engine = EngineWith(pixels);
    std::atomic<bool> done{false};
    // Stands in for a render thread: it polls the flags and renders while the main thread keeps
    // changing the settings, so requests can arrive in the middle of a render.
    std::thread renderer([&] {
        while (!done) {
            if (engine->IsBrightnessChanged() || engine->IsContrastChanged() || engine->IsGammaChanged() ||
                engine->IsLevelsChanged() || engine->IsSaturationChanged() || engine->IsSharpnessChanged())
                engine->ApplyAdjustments();
            std::this_thread::yield();
        }
    });
    // The last round, i = 299, leaves brightness 25, gamma 99, saturation -5, sharpness 2 and
    // levels 5..251; these are what the final picture must show.
    for (int i = 0; i < 300; ++i) {
        engine->SetBrightness(i % 61 - 30);
        engine->SetGamma(80 + i % 40);
        engine->SetSaturation(i % 21 - 10);
        engine->SetSharpness(i % 3);
        engine->SetLevels(i % 7, 255 - i % 5);
    }
    // The final requests are rendered once the thread catches up.
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] {
            return !engine->IsBrightnessChanged() && !engine->IsGammaChanged() && !engine->IsSaturationChanged() &&
                   !engine->IsSharpnessChanged() && !engine->IsLevelsChanged();
        }));
    // Reached even if the wait timed out, since that is only an EXPECT: leaving the test with the
    // thread still joinable would end the program. The join also lets a render in progress finish
    // before the picture is read.
    done = true;
    renderer.join();
    const LqImage shown = engine->GetCurrentImage();
    ASSERT_TRUE(engine->ApplyAdjustments()); // a fresh render of the same requests
    // A request marked as rendered but missing from the picture would show up as a difference
    // here.
    EXPECT_EQ(MaxDifference(shown.Pixels(), engine->GetCurrentImage().Pixels()), 0);
}

namespace {

// The unsharp mask written out plainly: mirrored planes, both passes, the amount.
cv::Mat PlainSharpen(const cv::Mat& src, int sharpness)
{
    const float sigma = static_cast<float>(sharpness) * 0.1f;
    int taps[11];
    CImageEngine::SharpenTaps(sigma, taps);
    const int w = src.cols, h = src.rows, cn = src.channels();
    // Reflection repeats the edge pixel (-1 gives 0, -2 gives 1) and folds again until the index
    // fits: with n = 3, -5 becomes 4 and then 1. This is what makes pictures smaller than the
    // five-pixel reach work.
    auto mirror = [](int i, int n) { return cv::borderInterpolate(i, n, cv::BORDER_REFLECT); };
    cv::Mat out(src.size(), src.type());
    for (int c = 0; c < cn; ++c) {
        std::vector<int> H(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int i = -5; i <= 5; ++i) sum += taps[i + 5] * src.ptr<uchar>(y)[mirror(x + i, w) * cn + c];
                // Divided after each pass, and not clamped here. Dividing once at the end would
                // give other values: 100 at sigma 0.1 would reach 1591 instead of 1587.
                H[static_cast<size_t>(y) * w + x] = sum / 1000;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int i = -5; i <= 5; ++i) sum += taps[i + 5] * H[static_cast<size_t>(mirror(y + i, h)) * w + x];
                // Only the finished blur is limited to a byte, before the difference is taken.
                const int blur = std::clamp(sum / 1000, 0, 255);
                const int v = src.ptr<uchar>(y)[x * cn + c];
                const int d = v - blur;
                // The amount equals sigma. The sum is truncated to an integer before clamping, so
                // 84.5 becomes 84.
                out.ptr<uchar>(y)[x * cn + c] =
                    d == 0 ? static_cast<uchar>(v)
                           : static_cast<uchar>(std::clamp(static_cast<int>(sigma * static_cast<float>(d) + v), 0, 255));
            }
    }
    return out;
}

} // namespace

TEST(Sharpen, BandedPassesEqualThePlainAlgorithm)
{
    cv::RNG rng(7);
    // Sides of 1 and 3 are shorter than the filter's reach, odd widths give padded colour rows,
    // and the wide and tall sizes give the two passes long runs in each direction.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {3, 7}, {17, 33}, {1030, 9}, {6, 70}}) {
        for (const int type : {CV_8UC1, CV_8UC3}) {
            cv::Mat pixels(h, w, type);
            // The upper bound is exclusive, so bytes run from 0 to 255; the fixed seed repeats the
            // same pictures on each run.
            rng.fill(pixels, cv::RNG::UNIFORM, 0, 256);
            for (const int sharpness : {1, 5, 10, 23, 30}) {
                // Cloned because copies of a cv::Mat share pixels and the plain version still
                // needs the unsharpened input.
                LqImage image(pixels.clone());
                ASSERT_TRUE(CImageEngine::SharpenImage(image, sharpness));
                EXPECT_EQ(MaxDifference(image.Pixels(), PlainSharpen(pixels, sharpness)), 0)
                    << w << "x" << h << " channels " << CV_MAT_CN(type) << " sharpness " << sharpness;
            }
        }
    }
}

TEST(Adjust, AllStepsTogetherEqualTheChainOfSteps)
{
    cv::RNG rng(11);
    cv::Mat pixels(37, 53, CV_8UC3);
    rng.fill(pixels, cv::RNG::UNIFORM, 0, 256);
    auto engine = EngineWith(pixels);
    struct Case {
        int brightness, contrast, gamma, saturation, sharpness, low, high;
    };
    // Covers all steps at once, saturation or sharpness alone, mixtures with some steps at their
    // defaults, and finally all defaults, which must bring back the base after the earlier
    // renders.
    const Case cases[] = {
        {40, 30, 150, 40, 10, 20, 230}, {0, 0, 100, -60, 0, 0, 255}, {0, 0, 100, 0, 17, 0, 255},
        {-20, 0, 80, 0, 30, 5, 250},    {0, -40, 100, 90, 0, 30, 200}, {0, 0, 100, 0, 0, 0, 255},
    };
    for (const Case& c : cases) {
        engine->SetBrightness(c.brightness);
        engine->SetContrast(c.contrast);
        engine->SetGamma(c.gamma);
        engine->SetSaturation(c.saturation);
        engine->SetSharpness(c.sharpness);
        engine->SetLevels(c.low, c.high);
        ASSERT_TRUE(engine->ApplyAdjustments());
        LqImage expected(pixels.clone());
        expected.Light(c.brightness, 0);
        expected.Light(0, c.contrast);
        expected.Gamma(static_cast<float>(c.gamma) * 0.01f);
        expected.Saturate(c.saturation, 1);
        // Sharpening comes after saturation and before levels, so the level table also maps the
        // overshoot at edges.
        CImageEngine::SharpenImage(expected, c.sharpness);
        BYTE table[256];
        CImageEngine::BuildLevelsTable(c.low, c.high, table);
        expected.Lut(table);
        EXPECT_EQ(MaxDifference(engine->GetCurrentImage().Pixels(), expected.Pixels()), 0)
            << c.brightness << " " << c.saturation << " " << c.sharpness;
        // One engine serves all cases, so a base altered by one render would spoil the cases after
        // it.
        EXPECT_EQ(MaxDifference(engine->GetBaseImage().Pixels(), pixels), 0);
    }
}

TEST(Levels, ThresholdAtItsPixelCountEdges)
{
    // One dark pixel among pixels of 80: it sets the black point only while the
    // threshold (pixels x 0.0001 in single precision, truncated) is at most 1.
    struct Case {
        int width, height, black, white;
    };
    const Case cases[] = {
        {100, 100, 0, 255}, // threshold 0: the ends
        {1, 10001, 10, 80}, // 1
        {200, 100, 10, 80}, // 1 (20000 x 0.0001f is just below 2)
        {1, 20001, 80, 80}, // 2: the single dark pixel no longer counts
    };
    for (const Case& c : cases) {
        cv::Mat grey(c.height, c.width, CV_8UC1, cv::Scalar(80));
        // White is searched from the other end and is not affected by this pixel: it stays 80 once
        // the threshold is at least 1.
        grey.at<uchar>(0, 0) = 10;
        auto engine = EngineWith(grey);
        engine->ComputeHistogram();
        EXPECT_EQ(engine->GetAutoBlack(), c.black) << c.width << "x" << c.height;
        EXPECT_EQ(engine->GetAutoWhite(), c.white) << c.width << "x" << c.height;
    }
}
