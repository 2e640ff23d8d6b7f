// A recording in a process of its own, for the tests that kill it: opens `path`
// with the FOURCC given, hands `frames` frames of width x height over, waits until
// the writer has them in the file, prints "recording" and goes on recording
// nothing until it is killed.
//
//   RecordingChild <path> <fourcc> <frames> <width> <height>
#include "AviRecorder.h"

#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 6) return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QByteArray fourcc = QByteArray(argv[2]).leftJustified(4, ' ', true);
    const int frames = std::atoi(argv[3]);
    const int width = std::atoi(argv[4]);
    const int height = std::atoi(argv[5]);
    const DWORD code = DWORD(std::uint8_t(fourcc[0])) | DWORD(std::uint8_t(fourcc[1])) << 8 |
                       DWORD(std::uint8_t(fourcc[2])) << 16 | DWORD(std::uint8_t(fourcc[3])) << 24;
    CAviRecorder recorder;
    recorder.SetCodec(code, nullptr);
    recorder.SetRate(30000000);
    if (recorder.Open(path, static_cast<WORD>(width), static_cast<WORD>(height)) != 1) return 3;
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 3, 0x60);
    for (int i = 0; i < frames; ++i) {
        while (recorder.WriteFrame(frame.data(), width, height) != 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    while (recorder.Stats().written < frames) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::printf("recording\n");
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
