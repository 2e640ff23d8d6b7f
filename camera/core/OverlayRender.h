// Burns overlays (circle and cross marks, measurement items) into a decoded SDK
// frame: the picture is drawn into an image, the overlays over it at scale 1,
// and the pixels read back into the frame as 8-bit blue, green, red rows.
#pragma once

#include "Oscura.h"

#include <cstddef>

class COverlayMarks;
class IVexoMeasure;

// frame: an SDK frame (header first) of 8-bit samples, 1 or 3 per pixel, rows of
// the header's row length, bottom-up. capacity: bytes the frame's buffer holds.
// 1 rendered (the frame now has 3 samples per pixel and rows of width x 3
// bytes), 0 when the frame is not such a picture or does not fit (unchanged).
int RenderOverlays(BYTE* frame, std::size_t capacity, COverlayMarks* marks, IVexoMeasure* measure);
