// Constants of the focus measure, the sharpening and the aligner, in one place.
#pragma once

namespace focalix::tuning {

// Gaussian window of the focus measure (pixels): wide enough that a pixel's choice
// follows its neighbourhood (no speckle), narrow enough to keep depth edges.
constexpr double kWindowSigma = 3.0;
// Added to every measure so covered pixels always beat a zero.
constexpr float kMeasureFloor = 1e-3f;

// Unsharp mask after the 3x3 smoothing (sigma 0.8): amount * sigma^2 ~ 0.8^2 puts
// the low-frequency gain back to one.
constexpr double kUsmSigma = 1.0;
constexpr double kUsmAmount = 0.7;

// Aligner pyramid: the fine level's long side and the coarse level's.
// The fine level keeps a few hundredths of a pixel of precision on textured slices;
// the coarse one catches drifts of a few percent.
constexpr int kFineSide = 400;
constexpr int kCoarseSide = 128;
constexpr double kAlignSmoothSigma = 1.0;
constexpr int kCoarseIterations = 30;
constexpr int kFineIterations = 20;
// ECC stops when its correlation changes by less than this; slices of different
// blur keep it wobbling near 1e-4, so a finer limit only burns iterations.
constexpr double kEccEpsilon = 1e-4;
// The most a finer level may move the corners, in pixels of the coarser level.
constexpr double kMaxRefineStep = 2.0;
// Below this largest corner displacement (full pixels) a slice counts as still:
// slices focused on different depths make ECC report a few hundredths of a pixel
// of motion that is not there, and resampling for it would cost more than it gains.
constexpr double kStillPixels = 0.15;
// A warp beyond these is taken for a failure: focus drives scale and drift a little.
constexpr double kMaxScaleChange = 0.15;
constexpr double kMaxShiftFraction = 0.25;

} // namespace focalix::tuning
