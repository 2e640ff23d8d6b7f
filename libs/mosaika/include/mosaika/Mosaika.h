// Mosaika: stitching overlapping microscope tiles into one picture. OpenCV's
// stitching stages for flat scans (affine registration, block gain compensation,
// graph-cut seams, multi-band blending), run one stage at a time so a caller can
// follow the progress and cancel; tiles too plain for features are registered by
// phase correlation instead. The result is written beside the output path and then
// renamed onto it, so a failed or cancelled run never leaves a partial file.
//
// Re-entrant: every call has its own state. No exception leaves the library.
#pragma once

#include <atomic>

#define MOSAIKA_API __attribute__((visibility("default")))

// moStitch modes.
constexpr int MO_MODE_SCANS = 0; // flat scans: tiles differ by shift, small rotation and scale

// moStitch results: 0 is success, each failure its own code.
constexpr int MO_OK = 0;
constexpr int MO_ERR_TOO_FEW = -1;        // fewer than two paths
constexpr int MO_ERR_UNREADABLE = -2;     // a path does not load as a picture
constexpr int MO_ERR_NOT_REGISTERED = -3; // the tiles could not all be placed
constexpr int MO_ERR_CANCELLED = -4;      // the caller asked to stop
constexpr int MO_ERR_NOT_WRITTEN = -5;    // the output could not be written
constexpr int MO_ERR_BAD_ARGUMENT = -6;   // unknown mode, missing path or output
constexpr int MO_ERR_FAILED = -7;         // OpenCV failed (out of memory and the like)

// How the tiles were placed (MoStitchControl::registration after a run).
constexpr int MO_REGISTERED_NONE = 0;
constexpr int MO_REGISTERED_FEATURES = 1;
constexpr int MO_REGISTERED_PHASE = 2;

// Shared between the stitching thread and the caller (who polls it from a timer).
struct MoStitchControl {
    std::atomic<bool> cancel{false};    // set by the caller; honoured between steps
    std::atomic<double> progress{0.0}; // 0..1, rises as stages and tiles finish
    std::atomic<int> registration{MO_REGISTERED_NONE};
};

// Stitches `count` pictures (paths as the file system's bytes, in the caller's order) into `output`,
// whose extension picks the format. Returns MO_OK or one of the codes above.
MOSAIKA_API int moStitch(int mode, int count, const char* const* paths, const char* output);
MOSAIKA_API int moStitch(int mode, int count, const char* const* paths, const char* output,
                         MoStitchControl* control);
