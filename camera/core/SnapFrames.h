// Frame arithmetic of the snapshots: the seven-frame fluorescence average and the
// region-of-interest crops. Plain functions over buffers the caller owns.
#pragma once

#include "Oscura.h"

#include <cstddef>
#include <functional>

namespace snapframes {

constexpr int kAveragePasses = 7;

// Grabs one frame into the buffer it is given; false when no frame came.
using GrabOne = std::function<bool(BYTE* buffer)>;

// Averages up to seven frames of `samples` samples starting `offset` bytes into
// each grabbed frame into target + offset. wide: 16-bit samples, big-endian when
// bigEndian (driver frames), native otherwise. A lost pass adds nothing and the
// sum is divided by the frames taken. Returns the frames taken; with none the
// target is left as it was.
int AverageFrames(const GrabOne& grab, BYTE* grabBuffer, BYTE* target, std::size_t offset, std::size_t samples,
                  bool wide, bool bigEndian);

// Copies the width x height rectangle whose top-left picture corner is
// (left, top) from a bottom-up frame of frameHeight rows of sourceStride bytes
// into a bottom-up target with rows of exactly width x bytesPerPixel bytes.
// False when the rectangle does not lie inside the frame.
bool CropRows(int left, int top, int width, int height, const BYTE* source, int frameWidth, int frameHeight,
              int sourceStride, int bytesPerPixel, BYTE* target);

// The same for an SDK frame (header first, rows of the header's row length):
// the target gets the header with the region's width, height and row length.
// raw: the target is a bare pixel buffer. False when the frame or region is unfit.
bool CropSdkFrame(int left, int top, int width, int height, const BYTE* source, BYTE* target, bool raw);

} // namespace snapframes
