// Overlay rendering into saved SDK frames with QImage and QPainter.
#include "OverlayRender.h"

#include "OverlayMarks.h"

#include "platform/MeasureLibrary.h"
#include "sdk/SdkFrame.h"

#include <QImage>
#include <QPainter>
#include <cstring>

// Checks the header and both buffer sizes before touching the frame, so a refused frame is
// unchanged. The picture is then copied whole into a separate image, turned top-down and from
// blue-first to red-first, and marks are painted before measurement items. Only then are the
// pixels written back over the source rows, and the header last.
int RenderOverlays(BYTE* frame, std::size_t capacity, COverlayMarks* marks, IVexoMeasure* measure)
{
    if (!frame || capacity < SDK_FRAME_HEADER_BYTES)
        return 0;
    const SdkFrameHeader h = sdkframe::ReadHeader(frame);
    const int w = h.width, ht = h.height, c = h.samplesPerPixel;
    if (!h.valid() || w <= 0 || ht <= 0 || h.bitsPerSample != 8 || (c != 1 && c != 3) ||
        h.rowLength < std::size_t(w) * c)
        return 0;
    // The last row needs no padding. A grey 3 x 2 picture with row length 4 takes 4 + 3 = 7 bytes,
    // but 18 once written back as colour, so both sizes must fit.
    const std::size_t in = h.headerLength + std::size_t(h.rowLength) * (ht - 1) + std::size_t(w) * c;
    const std::size_t out = h.headerLength + std::size_t(w) * 3 * ht;
    if (in > capacity || out > capacity)
        return 0;
    if (!marks && !measure)
        return 1; // nothing to draw: the frame stays as decoded

    QImage image(w, ht, QImage::Format_RGB888);
    if (image.isNull())
        return 0;
    BYTE* pixels = frame + h.headerLength;
    for (int y = 0; y < ht; ++y) {
        const BYTE* src = pixels + std::size_t(ht - 1 - y) * h.rowLength; // bottom-up
        uchar* dst = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            if (c == 3) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            } else {
                dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = src[x];
            }
        }
    }
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        if (marks) {
            marks->SetScale(1.0f);
            marks->Draw(&painter, QPoint(0, 0));
        }
        if (measure && measure->HasVisibleItems())
            measure->DrawAllUnit(&painter, POINT{0, 0}, 1.0f);
    }
    // Back as bottom-up rows of exactly width x 3 bytes (a grey frame becomes colour).
    for (int y = 0; y < ht; ++y) {
        const uchar* src = image.constScanLine(ht - 1 - y);
        // Rows are packed without padding and may overlap old ones, hence the complete copy first.
        BYTE* dst = pixels + std::size_t(y) * w * 3;
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    sdkframe::WritePixelFormat(frame, 8, 3, std::uint16_t(w * 3));
    return 1;
}
