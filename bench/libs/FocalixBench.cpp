// Extended depth of field: speed of align + measure + merge per slice on one core
// (decoding apart), peak memory of a 12-slice run against a 3-slice run, and the
// picture quality of fused stacks against the all-in-focus truth: plateau depth
// (5 slices), continuous depth (8 slices), and drifting slices aligned and not.
//
//   FocalixBench [timing width] [quality width]
#include "focalix/Focalix.h"

#include "FusionScenes.h"
#include "PeakMemory.h"

#include <opencv2/imgcodecs.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace fusionbench;

namespace {

double Ms(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Fusion {
    cv::Mat raw, saved, index;
};

Fusion Fuse(const std::vector<cv::Mat>& slices, bool align)
{
    focalix::FocusStack stack(align);
    stack.Begin(slices[0]);
    for (size_t k = 1; k < slices.size(); ++k) stack.Add(slices[k]);
    Fusion f;
    f.raw = stack.Fused().clone();
    f.index = stack.SliceIndex().clone();
    stack.Finish(f.saved);
    return f;
}

double BestSlice(const std::vector<cv::Mat>& slices, const cv::Mat& truth, const cv::Mat& mask = cv::Mat())
{
    double best = 0;
    for (const cv::Mat& s : slices) best = std::max(best, Psnr(s, truth, mask));
    return best;
}

// Speckle: share of pixels whose winning slice differs from most of its 3x3 neighbours.
double Speckle(const cv::Mat& index)
{
    cv::Mat f, med;
    index.convertTo(f, CV_8U);
    cv::medianBlur(f, med, 3);
    return double(cv::countNonZero(f != med)) / double(f.total());
}

// Best of five runs: milliseconds per megapixel for the first slice (measure and
// the aligner's reference) and per further slice (align, measure, merge).
std::pair<double, double> TimeStack(const std::vector<cv::Mat>& slices, bool align)
{
    const double mp = slices[0].total() / 1e6;
    double first = 1e300, further = 1e300;
    for (int rep = 0; rep < 5; ++rep) {
        focalix::FocusStack stack(align);
        auto t0 = std::chrono::steady_clock::now();
        stack.Begin(slices[0]);
        first = std::min(first, Ms(t0) / mp);
        t0 = std::chrono::steady_clock::now();
        for (size_t k = 1; k < slices.size(); ++k) stack.Add(slices[k]);
        further = std::min(further, Ms(t0) / double(slices.size() - 1) / mp);
    }
    return {first, further};
}

void Timing(int width)
{
    const cv::Size size(width, width * 3 / 4);
    const cv::Mat truth = TexturedScene(size, 7);
    const cv::Mat field = SmoothField(size, 11, 160);
    const std::vector<cv::Mat> still = PlateauStack(truth, field, 5, 1.2);
    std::vector<cv::Mat> drift;
    for (int k = 0; k < 5; ++k) drift.push_back(DriftSlice(still[k], k, 0.002, {0.8, -0.5}));

    cv::setNumThreads(1);
    const auto [stillFirst, stillFurther] = TimeStack(still, true);
    const auto [driftFirst, driftFurther] = TimeStack(drift, true);
    const double bareFurther = TimeStack(still, false).second;
    cv::setNumThreads(-1);
    std::printf("EDoF speed, %dx%d slices, one core, ms per MP per slice (target <= 150): drifting slices (aligned and "
                "resampled) %.1f, still slices %.1f, without the aligner %.1f; first slice %.1f\n",
                size.width, size.height, driftFurther, stillFurther, bareFurther, std::max(stillFirst, driftFirst));
}

std::string SlicePath(const std::string& dir, int k)
{
    return dir + "/s" + std::to_string(k) + ".bmp";
}

// Run in a fresh process so the peak is the run's own: fuse `count` slices of `dir`
// and print the peak resident size (kB).
int MemoryRun(const std::string& dir, int count)
{
    if (count > 0) {
        cv::Mat fused;
        focalix::FuseFocusStack(count, [&](int k) { return cv::imread(SlicePath(dir, k)); }, fused);
    }
    std::printf("%ld\n", ProcStatusKb("VmHWM"));
    return 0;
}

double ChildPeakMb(const std::string& dir, int count)
{
    const std::string cmd = "/proc/" + std::to_string(::getpid()) + "/exe --memory-run " + dir + " " + std::to_string(count);
    FILE* p = ::popen(cmd.c_str(), "r");
    long kb = -1;
    if (p) {
        if (std::fscanf(p, "%ld", &kb) != 1) kb = -1;
        ::pclose(p);
    }
    return kb / 1024.0;
}

void Memory(int width)
{
    namespace fs = std::filesystem;
    const cv::Size size(width, width * 3 / 4);
    const fs::path dir = fs::temp_directory_path() / ("focalix-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        const cv::Mat truth = TexturedScene(size, 3);
        const cv::Mat field = SmoothField(size, 5, 160);
        const std::vector<cv::Mat> slices = PlateauStack(truth, field, 12, 1.2);
        for (int k = 0; k < 12; ++k) cv::imwrite(SlicePath(dir.string(), k), DriftSlice(slices[k], k, 0.002, {0.8, -0.5}));
    }
    const double base = ChildPeakMb(dir.string(), 0), three = ChildPeakMb(dir.string(), 3),
                 twelve = ChildPeakMb(dir.string(), 12);
    const double sliceMb = size.area() * 3 / 1048576.0;
    std::printf("EDoF peak memory, drifting %dx%d slices (%.1f MB each), whole process: 3 slices %.1f MB, 12 slices "
                "%.1f MB (%+.1f %%; target within 10 %%); above the idle process (%.1f MB): %.1f and %.1f MB\n",
                size.width, size.height, sliceMb, three, twelve, 100.0 * (twelve - three) / three, base, three - base,
                twelve - base);
    fs::remove_all(dir);
}

// Every quality stack is one specimen seen through the same camera: a texture drawn
// at twice the sensor's resolution with detail down to the sensor's 2-pixel period,
// the objective's in-focus blur (0.6 sensor pixel), Gaussian defocus of 1.2 sensor
// pixels per slice step, then 2x2 pixel averaging by the sensor. Drifting slices are
// moved in the drawing, before the sensor sees them, as a focus drive moves them.
struct Camera {
    static constexpr double kInFocusBlur = 0.6; // sensor pixels
    static constexpr double kDefocusStep = 1.2; // sensor pixels per slice step
    cv::Size size2;
    cv::Mat scene2; // in focus, at twice the resolution
    cv::Mat truth;  // all in focus, as the sensor sees it

    Camera(cv::Size size, uint64_t seed) : size2(size.width * 2, size.height * 2)
    {
        scene2 = Blur(TexturedScene(size2, seed, 4), 2 * kInFocusBlur);
        truth = Sensor(scene2);
    }
    std::vector<cv::Mat> See(const std::vector<cv::Mat>& drawn, double scaleStep = 0, cv::Point2d shift = {}) const
    {
        std::vector<cv::Mat> seen;
        for (size_t k = 0; k < drawn.size(); ++k)
            seen.push_back(Sensor(scaleStep == 0 && shift == cv::Point2d()
                                      ? drawn[k]
                                      : DriftSlice(drawn[k], int(k), scaleStep, shift * 2.0)));
        return seen;
    }
};

void Quality(int width)
{
    const cv::Size size(width, width * 3 / 4);
    const Camera camera(size, 21);
    const cv::Mat& truth = camera.truth;
    std::printf("Quality: %dx%d colour texture, in-focus blur %.1f px, defocus %.1f px per slice step\n", size.width,
                size.height, Camera::kInFocusBlur, Camera::kDefocusStep);
    {
        const cv::Mat field = SmoothField(camera.size2, 22, 120);
        const std::vector<cv::Mat> slices =
            camera.See(PlateauStack(camera.scene2, field, 5, 2 * Camera::kDefocusStep));
        const Fusion f = Fuse(slices, true);
        const double best = BestSlice(slices, truth);
        std::printf("Plateau depth, 5 slices: raw %.2f dB (>= 33), saved %.2f dB (>= 30), best slice %.2f dB "
                    "(raw %+.2f dB, >= +6); speckle %.3f %%\n",
                    Psnr(f.raw, truth), Psnr(f.saved, truth), best, Psnr(f.raw, truth) - best, 100 * Speckle(f.index));

        // The same depths, drifting: slice k scaled by 0.2 % and moved by (0.8, -0.5) px per step.
        const std::vector<cv::Mat> drift =
            camera.See(PlateauStack(camera.scene2, field, 5, 2 * Camera::kDefocusStep), 0.002, {0.8, -0.5});
        // The frame every slice shows (slice 4 mapped back), with a margin.
        const int margin = static_cast<int>(std::ceil(0.008 * std::max(size.width, size.height) / 2 + 4 + 3));
        cv::Mat common = cv::Mat::zeros(size, CV_8U);
        common(cv::Rect(margin, margin, size.width - 2 * margin, size.height - 2 * margin)).setTo(255);
        const Fusion a = Fuse(drift, true), u = Fuse(drift, false);
        const double ps = Psnr(f.raw, truth, common), pa = Psnr(a.raw, truth, common), pu = Psnr(u.raw, truth, common);
        std::printf("Drifting plateau stack, frame all slices show: still %.2f dB, aligned %.2f dB (%+.2f; within 1 dB), "
                    "unaligned %.2f dB (%+.2f; >= 3 dB worse); saved aligned %.2f dB\n",
                    ps, pa, pa - ps, pu, pu - ps, Psnr(a.saved, truth, common));
        std::printf("  whole frame: still %.2f dB, aligned %.2f dB, unaligned %.2f dB\n", Psnr(f.raw, truth),
                    Psnr(a.raw, truth), Psnr(u.raw, truth));
    }
    {
        const cv::Mat field = SmoothField(camera.size2, 23, 400);
        const std::vector<cv::Mat> slices =
            camera.See(ContinuousStack(camera.scene2, field, 8, 2 * Camera::kDefocusStep));
        const Fusion f = Fuse(slices, true);
        std::printf("Continuous depth, 8 slices: raw %.2f dB (>= 30), saved %.2f dB (>= 28), best slice %.2f dB\n",
                    Psnr(f.raw, truth), Psnr(f.saved, truth), BestSlice(slices, truth));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--memory-run") return MemoryRun(argv[2], std::atoi(argv[3]));
    const int timingWidth = argc > 1 ? std::max(64, std::atoi(argv[1])) : 2048;
    const int qualityWidth = argc > 2 ? std::max(64, std::atoi(argv[2])) : 1024;
    Quality(qualityWidth);
    Timing(timingWidth);
    Memory(timingWidth);
    return 0;
}
