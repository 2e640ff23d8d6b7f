// The library's own still-picture writers: BMP, JPEG (libjpeg), TIFF (the shared
// libtiff writer, appending pages) and RAW. Plain functions, no state between calls.
//
// Frames are decoded camera frames: bottom-up rows, 3 samples per pixel in blue,
// green, red order, rows of exactly width x 3 bytes (8-bit samples) or width x 6
// bytes (16-bit little-endian samples), no row padding.
//
// Every writer builds the file under a temporary name in the target's folder and
// renames it over the target only when everything was written, so a failed write
// never leaves a partial picture under the requested name. Results: 1 written,
// 0 nothing written (the target, if it existed, is unchanged).
#pragma once

#include <cstddef>

// Chooses the writer by capture file type (CAPTURE_FILE_*); wide non-zero for 16-bit
// samples. JPEG and BMP of a wide frame keep the high byte of every sample; the
// caller's frame is never modified. RAW writes width x height x samplesPerPixel
// samples (2 bytes each when wide). grey non-zero (a grey camera): a frame whose three
// samples are equal in every pixel is written with one grey sample a pixel (a TIFF
// grey page, an 8-bit BMP with a grey palette, a one-component JPEG).
// An unknown type writes nothing and answers 0.
int SaveImageFile(unsigned type, const char* path, const void* data, int width, int height, int wide,
                  int samplesPerPixel = 1, int grey = 0);

// 24-bit frame to JPEG at quality 75; failures are shown in message boxes.
int SaveJpegFile(const char* path, const void* data, int width, int height);
// The libjpeg compression step: top-down rows of red, green, blue pixels; color 1
// writes them as RGB, 0 as grey (0.299 R + 0.587 G + 0.114 B, truncated).
int WriteJpegFile(const char* path, const void* pixels, unsigned width, unsigned height, int color, int quality);
// 24-bit bottom-up BMP.
int SaveBmpFile(const char* path, const void* data, unsigned width, unsigned height);
// The bytes as they are, no header.
int SaveRawFile(const char* path, const void* data, int size);
// 24-bit and 48-bit RGB TIFF pages, appended to an existing TIFF file of that name.
int SaveTiffRgb(const char* path, const void* data, unsigned width, unsigned height);
int SaveTiff48(const char* path, const void* data, int width, int height);
// An 8- or 16-bit grey TIFF page (min-is-black) of the first sample of every pixel;
// 0 (nothing written) when a pixel's three samples differ.
int SaveTiffGrey(const char* path, const void* data, int width, int height, int wide);

namespace oscura_writers {

// Internal forms shared by the writers (also used by the tests).
enum class SampleDepth { Bits8, Bits16 };

// True when every pixel of the bottom-up three-sample frame has three equal samples.
bool IsGreyFrame(const void* data, int width, int height, SampleDepth depth);
// Writes one 24-bit BMP from a bottom-up BGR frame of the given depth (16-bit
// samples reduced to their high byte row by row); grey: an 8-bit BMP with a grey
// palette of each pixel's first sample.
int SaveBmpFrame(const char* path, const void* data, unsigned width, unsigned height, SampleDepth depth,
                 bool grey = false);
// The same for JPEG (message boxes as SaveJpegFile); grey: one component.
int SaveJpegFrame(const char* path, const void* data, int width, int height, SampleDepth depth, bool grey = false);
// RAW with a 64-bit byte count.
int SaveRawBytes(const char* path, const void* data, std::size_t size);

} // namespace oscura_writers
