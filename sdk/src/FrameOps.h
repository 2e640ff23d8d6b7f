// Operations on SDK frames that need no camera: file writers, resizing and area
// statistics.
#pragma once

#include "sdk/SdkFrame.h"
#include "sdk/Sensilo.h"

#include <cstdint>
#include <string>

namespace sdksim {

// Writes a decoded frame (or any frame as RAW) to basePath + the format's
// extension. Returns false when the frame is not usable or the file cannot be
// written.
// On failure errno says why.
bool WriteFrameFile(const std::uint8_t* frame, const std::string& basePath, int format);

// Resizes a decoded or grey frame into dst; returns false for a bad frame or size.
bool ResizeFrame(const std::uint8_t* src, std::uint8_t* dst, int width, int height);

// Mean sample values (8-bit scale) of the area (picture coordinates from the top,
// clipped to the frame) per channel in stored order b, g, r; grey frames give the
// same value three times. Raw Bayer frames are split by their mosaic. False for a
// bad frame or an empty area.
bool AreaMeans(const std::uint8_t* frame, SdkRect area, double means[3]);

// Whether the bytes start a frame header.
bool IsFrame(const std::uint8_t* frame);

// Whether a frame's rows (and, for a decoded frame, its histogram blocks) lie within
// capacity bytes from its start: the header of a frame is not trusted to fit the
// buffer it came in.
bool FrameFits(const std::uint8_t* frame, std::size_t capacity);

} // namespace sdksim
