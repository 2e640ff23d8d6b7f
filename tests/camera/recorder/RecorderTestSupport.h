// Small fixtures of the recorder tests: frames with a known picture, file names in
// the test's own folder and a feeder that never meets a full pool.
#pragma once

#include "AviCodecTable.h"
#include "AviRecorder.h"

#include "testsupport/TestSupport.h"

#include <QColor>
#include <QDir>
#include <QString>

#include <cstdint>
#include <vector>

namespace recordertest {

using oscura_avi::MakeFourcc;

inline QString PathIn(const QString& name)
{
    const QString folder = testsupport::TempRoot() + QStringLiteral("/videos");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// The green level that marks frame `index`.
inline int Level(int index)
{
    return 16 + (index * 24) % 224;
}

// Picture pixel (x, y), top-down: the upper half red, the lower half blue, a small
// ramp across; green marks the frame's index.
inline QColor PicturePixel(int x, int y, int height, int index)
{
    const bool top = y < height / 2;
    return QColor(top ? 220 + x % 8 : 30, Level(index), top ? 30 : 220 + x % 8);
}

// The picture as the display thread holds it: bottom-up rows of blue, green, red.
inline std::vector<std::uint8_t> MakeFrame(int width, int height, int index)
{
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = frame.data() + static_cast<std::size_t>(height - 1 - y) * width * 3;
        for (int x = 0; x < width; ++x) {
            const QColor c = PicturePixel(x, y, height, index);
            row[3 * x + 0] = static_cast<std::uint8_t>(c.blue());
            row[3 * x + 1] = static_cast<std::uint8_t>(c.green());
            row[3 * x + 2] = static_cast<std::uint8_t>(c.red());
        }
    }
    return frame;
}

// Waits until the whole pool takes frames (its slots are made ready in the
// background after Open).
inline bool WaitPoolReady(CAviRecorder& recorder)
{
    return testsupport::WaitUntil([&] {
        const CAviRecorder::Statistics s = recorder.Stats();
        return s.poolFrames > 0 && s.freeFrames == s.poolFrames;
    });
}

// Hands `count` frames over, numbered from `first`, waiting for a free slot before
// each so nothing is dropped. Returns the number taken (fewer once the recorder
// stops taking frames).
inline int Feed(CAviRecorder& recorder, int width, int height, int count, int first = 0)
{
    int taken = 0;
    for (int i = first; i < first + count; ++i) {
        testsupport::WaitUntil([&] { return recorder.Stats().freeFrames > 0 || !recorder.IsOpen(); });
        const auto frame = MakeFrame(width, height, i);
        if (recorder.WriteFrame(frame.data(), width, height) != 1) break;
        ++taken;
    }
    return taken;
}

// Stops without notice and waits for the file to be finished.
inline bool StopAndWait(CAviRecorder& recorder)
{
    recorder.StopAsync(nullptr, 0);
    return recorder.WaitStopped(std::chrono::seconds(20));
}

} // namespace recordertest
