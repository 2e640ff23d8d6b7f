// Charts drawn into the caller's painter, and the temperature thread of the
// cooled models with a short period.
#include "LiveRig.h"

#include "sdk/UsbIds.h"
#include "testsupport/TestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using testsupport::PixelAt;
using testsupport::WaitUntil;

// Draws the level markers, the histogram and the temperature curve onto grey images and reads
// single pixels back to pin down position, height and clamping. The histogram tests open the rig
// first, since drawing without a stream succeeds but leaves the image alone; the temperature curve
// needs just the recorded history and the cooling flag. The thread tests script the device's
// readings, start the temperature thread and check its messages, cooling commands and history
// after stopping it. Device data shared with the rig's threads is changed under the device's
// mutex.
const QColor kBar(0, 0, 222);

// The grey background differs from black, white and kBar, so whatever gets drawn stands out.
QImage Canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    return image;
}

TEST(Charts, LevelMarkersAtTheLevelsOfTheShownChannel)
{
    LiveRig rig;
    RECT rect{0, 0, 189, 50};
    QImage image = Canvas(200, 50);
    {
        // The inner block ends the painter before the pixels are read and before the next painter
        // opens on the same image; Qt allows one active painter per image.
        QPainter p(&image);
        EXPECT_EQ(rig.mgr->DrawHistogramFrame(&p, &rect), OSCU_OK);
    }
    EXPECT_FALSE(testsupport::RegionDiffersFrom(image, QRect(0, 0, 200, 50), QColor(128, 128, 128)))
        << "nothing while not playing";

    ASSERT_EQ(rig.Open(), OSCU_OK);
    rig.mgr->State().mgr.showChannel = SHOW_CHANNEL_GREEN;
    // The green channel uses element 1 of the level arrays. Levels 0 and 255 are the ends of the
    // scale, so the markers belong at the two outer columns.
    rig.mgr->State().mgr.levelsLow[1] = 0;
    rig.mgr->State().mgr.levelsHigh[1] = 255;
    {
        QPainter p(&image);
        EXPECT_EQ(rig.mgr->DrawHistogramFrame(&p, &rect), OSCU_OK);
    }
    EXPECT_EQ(PixelAt(image, 1, 25), QColor(Qt::black));
    // The high marker at left' + trunc(187 x s), s = width / 188 in single precision.
    const int high = 1 + int(187.0f * (float(rect.right - 1) * 0.005319149f));
    // The position is computed in float on purpose: for this width the scale is about 1, and a
    // result a hair below 187 truncates to the neighbouring column.
    EXPECT_EQ(PixelAt(image, high, 25), QColor(Qt::white));
    EXPECT_EQ(PixelAt(image, 1, 1), QColor(Qt::black));
    EXPECT_EQ(PixelAt(image, 1, 0), QColor(128, 128, 128)) << "from top + 1";
    EXPECT_EQ(PixelAt(image, 1, 49), QColor(128, 128, 128)) << "to bottom - 1, exclusive";
    EXPECT_EQ(rig.mgr->DrawHistogramFrame(nullptr, &rect), OSCU_ERROR);
}

TEST(Charts, HistogramShowsEveryBinUpToTheTop)
{
    LiveRig rig;
    // 190 pixels leave 188 columns inside the frame for 256 bins, so some neighbouring bins share
    // a column.
    RECT rect{0, 0, 190, 120};
    QImage image = Canvas(200, 120);
    {
        QPainter p(&image);
        EXPECT_EQ(rig.mgr->DrawHistogramData(&p, &rect), OSCU_OK) << "not playing: nothing to draw";
    }
    EXPECT_EQ(testsupport::CountPixelsNear(image, kBar), 0);
    ASSERT_EQ(rig.Open(), OSCU_OK);
    {
        std::lock_guard<std::mutex> lock(rig.device->mu);
        rig.device->counts[255] = 6400; // base 100: a full bar
        rig.device->counts[0] = 30;     // 30 x 100 / 100 + 3 = 33 pixels
    }
    {
        QPainter p(&image);
        EXPECT_EQ(rig.mgr->DrawHistogramData(&p, &rect), OSCU_OK);
    }
    const int bottom = 119; // rect.bottom - 1
    // The last column (bins 254 and 255): 100 pixels, the height limit.
    EXPECT_EQ(PixelAt(image, 1 + 187, bottom), kBar);
    // A bar of 100 pixels standing on row 119 reaches up to row 20, which is bottom - 99; row 19
    // must stay free.
    EXPECT_EQ(PixelAt(image, 1 + 187, bottom - 99), kBar);
    EXPECT_NE(PixelAt(image, 1 + 187, bottom - 100), kBar);
    // The neighbouring column has no pixel even on the lowest row, so the 3 pixels added to the
    // height of bin 0 do not appear there.
    EXPECT_NE(PixelAt(image, 1 + 186, bottom), kBar);
    // Column 0: bin 0.
    EXPECT_EQ(PixelAt(image, 1, bottom - 32), kBar);
    // 33 pixels cover rows 119 to 87, so bottom - 32 is the last coloured row and bottom - 33 the
    // first free one.
    EXPECT_NE(PixelAt(image, 1, bottom - 33), kBar);

    {
        std::lock_guard<std::mutex> lock(rig.device->mu);
        std::fill(rig.device->counts.begin(), rig.device->counts.end(), 0);
        rig.device->counts[100] = 63;
    }
    QPainter p(&image);
    // 63 counts in the whole histogram are too few to scale by, and the call fails although the
    // stream is playing and the rectangle is valid.
    EXPECT_EQ(rig.mgr->DrawHistogramData(&p, &rect), OSCU_ERROR);
}

TEST(Charts, HistogramFillsANarrowerRectangleAndStaysInside)
{
    // The exposure panel's histogram box is narrower than the design's 190 pixels:
    // the bars span its columns inside the frame, none beyond.
    LiveRig rig;
    ASSERT_EQ(rig.Open(), OSCU_OK);
    {
        std::lock_guard<std::mutex> lock(rig.device->mu);
        // With all bins filled, a gap or a bar outside the frame can only come from the mapping of
        // bins to columns.
        std::fill(rig.device->counts.begin(), rig.device->counts.end(), 100); // every bin: a full bar
    }
    for (int width : {177, 120}) {
        QImage image = Canvas(260, 60);
        RECT rect{20, 0, 20 + width, 60};
        {
            QPainter p(&image);
            EXPECT_EQ(rig.mgr->DrawHistogramData(&p, &rect), OSCU_OK);
        }
        const int bottom = 58;
        for (int x = 0; x < image.width(); ++x) {
            // For width 177 the rectangle spans 20 to 197 and the bars must fill columns 21 to
            // 195; for width 120, columns 21 to 138.
            const bool inside = x >= rect.left + 1 && x <= rect.right - 2;
            // Comparing the two flags catches both errors: a bare column inside and a coloured one
            // outside.
            EXPECT_EQ(PixelAt(image, x, bottom) == kBar, inside) << "width " << width << " column " << x;
        }
    }
}

TEST(Charts, TemperatureCurve)
{
    LiveRig rig;
    rig.mgr->State().savedInfo.hasCooling = 1;
    // The two oldest readings beyond the chart, the two newest at -4.3 degrees, none between.
    CTemperatureMonitor& monitor = rig.mgr->Temperature();
    // History stores half degrees, cut towards zero: 100.0 becomes 200, and -4.3 becomes -8.6 and
    // then -8. The -150 readings become -300, the value that marks an empty sample.
    for (int i = 0; i < CTemperatureMonitor::kHistoryLength; ++i)
        monitor.Record(i < 2 ? 100.0f : i >= CTemperatureMonitor::kHistoryLength - 2 ? -4.3f : -150.0f);
    ASSERT_EQ(monitor.History()[1], 200);
    ASSERT_EQ(monitor.History()[170], -8);
    // 172 columns for 172 samples, one pixel per half degree. The sample -8 ends at y 458, while
    // 200 would reach far above the chart and stops at y 370.
    RECT rect{10, 370, 182, 530}; // 160 high, middle at y 450
    QImage image = Canvas(260, 560);
    {
        QPainter p(&image);
        p.setPen(QColor(Qt::black));
        EXPECT_EQ(rig.mgr->DrawTemperature(&p, &rect), OSCU_OK);
    }
    // 8 pixels below the zero line.
    EXPECT_EQ(PixelAt(image, 10 + 170, 458), kBar);
    // Clamped to the chart's top.
    EXPECT_EQ(PixelAt(image, 10, 370), kBar);
    // Axis and zero line in the caller's pen.
    EXPECT_EQ(PixelAt(image, 10 + 172, 400), QColor(Qt::black));
    // Column 50 holds an empty sample, so this pixel can only come from the zero line.
    EXPECT_EQ(PixelAt(image, 60, 450), QColor(Qt::black));
    // Empty samples draw nothing.
    EXPECT_NE(PixelAt(image, 10 + 100, 520), kBar);
    // The labels are drawn right of the rectangle.
    EXPECT_TRUE(testsupport::RegionDiffersFrom(image, QRect(190, 370, 40, 40), QColor(128, 128, 128)));

    // Without cooling there is no curve.
    rig.mgr->State().savedInfo.hasCooling = 0;
    // A new canvas, because the first one still shows the curve.
    QImage plain = Canvas(260, 560);
    {
        QPainter p(&plain);
        EXPECT_EQ(rig.mgr->DrawTemperature(&p, &rect), OSCU_OK);
    }
    EXPECT_EQ(testsupport::CountPixelsNear(plain, kBar), 0);
}

TEST(Temperature, HistoryAndCoolingDecisions)
{
    LiveRig rig;
    testsupport::MessageSpy receiver;
    // Period, receiver, target and product id are all set before the thread starts.
    rig.mgr->Temperature().SetPeriod(10);
    rig.mgr->SetHWndReceive(receiver.GetSafeHwnd());
    rig.mgr->SetTemperature(-10.0f);
    rig.mgr->State().savedInfo.productId = USB_PID_MODEL_17;
    {
        std::lock_guard<std::mutex> lock(rig.device->mu);
        // Against the target of -10.0 these ask for cooling on, off, on: a reading equal to the
        // target counts as cold enough. After the third the script is used up and further readings
        // fail.
        rig.device->temperatures = {-9.5f, -10.0f, -4.3f};
    }
    rig.mgr->StartTemperatureThread();
    ASSERT_TRUE(receiver.WaitFor(WM_CAMERA_TEMPERATURE, 3));
    // A failed reading skips the period and the thread keeps going.
    ASSERT_TRUE(WaitUntil([&] { return rig.device->temperatureReads > 5; }));
    rig.mgr->StopTemperatureThread();
    // Counted after the thread has stopped, so the number is final. The failed readings add no
    // message.
    EXPECT_EQ(receiver.Count(WM_CAMERA_TEMPERATURE), 3);
    {
        std::lock_guard<std::mutex> lock(rig.device->mu);
        EXPECT_EQ(rig.device->cooling, (std::vector<int>{1, 0, 1}));
    }
    const auto history = rig.mgr->Temperature().History();
    // The newest reading sits at index 171 and older ones move down, so three readings fill 169 to
    // 171 and 168 is still empty.
    EXPECT_EQ(history[169], -19);
    EXPECT_EQ(history[170], -20);
    EXPECT_EQ(history[171], -8);
    EXPECT_EQ(history[168], -300);
}

TEST(Temperature, StopInterruptsTheWaitAndOtherModelsStartNothing)
{
    LiveRig rig;
    rig.mgr->State().savedInfo.productId = USB_PID_MODEL_24;
    // Far longer than the five seconds allowed below, so a stop that sat out the period would fail
    // the test.
    rig.mgr->Temperature().SetPeriod(600000);
    {
        std::lock_guard<std::mutex> lock(rig.device->mu);
        rig.device->temperatures = {20.0f};
    }
    rig.mgr->StartTemperatureThread();
    // Once a reading has been taken, the thread has nothing ahead of it but the long wait that the
    // stop must break.
    ASSERT_TRUE(WaitUntil([&] { return rig.device->temperatureReads > 0; }));
    const auto start = std::chrono::steady_clock::now();
    rig.mgr->StopTemperatureThread();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "the period wait is interrupted";

    LiveRig other;
    other.mgr->State().savedInfo.productId = USB_PID_MODEL_5;
    other.mgr->Temperature().SetPeriod(10);
    other.mgr->StartTemperatureThread();
    // Several periods pass here, enough for a wrongly started thread to take a reading.
    testsupport::PumpEvents(50);
    EXPECT_FALSE(other.mgr->Temperature().Running());
    EXPECT_EQ(other.device->temperatureReads, 0);
    other.mgr->StopTemperatureThread();

    float t = 0;
    // A single reading on request works for this model too, as long as a camera is selected.
    EXPECT_EQ(other.mgr->GetCurTemperature(&t), OSCU_OK);
    other.mgr->SetCamera(CAMERA_TYPE_NONE);
    EXPECT_EQ(other.mgr->GetCurTemperature(&t), OSCU_ERROR);
}

} // namespace
