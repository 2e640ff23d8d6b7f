// Reads an AVI file back with libavformat and libavcodec, independently of the
// recorder: stream header, packet count and the decoded pictures (top-down RGB).
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

struct AviReadBack {
    bool ok = false;
    QString error;
    int codecId = 0;          // AVCodecID
    std::uint32_t tag = 0;    // stream handler / compression FOURCC
    int width = 0;
    int height = 0;
    std::int64_t headerFrames = 0; // frame count the header states
    std::int64_t packets = 0;
    std::int64_t keyPackets = 0;
    double fps = 0;
    std::vector<QImage> frames; // decoded, RGB888
};

AviReadBack ReadAvi(const QString& path);

// The BITMAPINFOHEADER height stored in the file's video format chunk.
std::int32_t StoredBitmapHeight(const QString& path);
