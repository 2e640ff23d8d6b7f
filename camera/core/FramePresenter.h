// Turns the shown part of a decoded frame into the image presented to a drawing
// surface: crop to the source rectangle, turn the bottom-up rows the right way
// up, scale to the destination size (nearest sample, as the old stretch drawing
// did). The tables are rebuilt only when the geometry changes, and the images are
// reused as soon as the surface has let go of them, so the steady state allocates
// nothing. Used by one thread at a time (the live pipeline's decode lock).
#pragma once

#include "DecodedFrame.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

class CFramePresenter {
public:
    // Writes the picture into a free image and returns it (null when the picture
    // is not 24-bit or the source or destination is empty).
    const QImage* Convert(const DecodedFrame& frame, const RECT& source, int destWidth, int destHeight);
    // Number of images allocated so far (benchmark and tests).
    int Allocations() const { return m_allocations; }

private:
    QImage* FreeImage(int width, int height);
    void BuildTables(const RECT& source, int frameHeight, int stride, int destWidth, int destHeight);

    std::array<QImage, 3> m_images;
    std::vector<std::uint32_t> m_columnOffsets;
    std::vector<std::uint32_t> m_rowOffsets;
    int m_gatherColumns = 0; // leading columns GatherRow may read (see there)
    RECT m_tableSource{};
    int m_tableFrameHeight = -1;
    int m_tableStride = -1;
    int m_tableDestWidth = -1;
    int m_tableDestHeight = -1;
    int m_allocations = 0;
};
