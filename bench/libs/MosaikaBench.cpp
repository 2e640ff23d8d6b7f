// Stitching: moStitch against a bare cv::Stitcher SCANS call on the same tiles
// (both reading the tiles and writing the mosaic), seconds per megapixel, peak
// memory of each in a fresh process, and the mosaic's quality against the scene the
// tiles were cut from: 3x3 tiles with 25 % overlap off the grid by up to 4 px, as
// they are and with +-8 % brightness per tile; plain tiles too (phase correlation).
//
//   MosaikaBench [scene width]
#include "mosaika/Mosaika.h"

#include "FusionScenes.h"
#include "PeakMemory.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/stitching.hpp>
#include <opencv2/video/tracking.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace fusionbench;

namespace {

// Cuts a synthetic scene into nine overlapping tiles on disk, lets moStitch and a bare
// cv::Stitcher each join them, and prints time, peak memory and picture error for both. CutTiles
// writes the tile files and keeps their rectangles, the two run functions read the files back and
// write a mosaic, and Measure lines that mosaic up with the scene for PrintQuality. The files in
// one temporary directory are shared by the timed runs and by the child processes that measure
// memory, so they must stay until the last run has ended.
double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Entry i of both vectors describes the same tile, counted row by row. Stitching needs only the
// paths, so MemoryRun leaves rects empty.
struct TileSet {
    std::vector<std::string> paths;
    std::vector<cv::Rect> rects; // where each tile was cut from the scene
};

// 3x3 tiles with 25 % overlap, each off the grid by up to 4 px, with optional gain.
TileSet CutTiles(const cv::Mat& scene, const std::string& dir, const std::string& stem, double gainSpread,
                 uint64_t seed)
{
    cv::RNG rng(seed);
    // Three tiles stepping by three quarters of their width span 1 + 2 * 0.75 = 2.5 widths, hence
    // 2/5 of the scene. A 2500 x 1875 scene gives 1000 x 750 tiles starting near x = 0, 750 and
    // 1500.
    const cv::Size tile(scene.cols * 2 / 5, scene.rows * 2 / 5); // 3 tiles, 2 overlaps of a quarter
    TileSet set;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // The upper bound of uniform is exclusive, so each offset is -4 to 4.
            cv::Point at(i * tile.width * 3 / 4 + rng.uniform(-4, 5), j * tile.height * 3 / 4 + rng.uniform(-4, 5));
            // A rectangle reaching outside the scene would make the crop throw, so the outer tiles
            // can only move inwards.
            at.x = std::clamp(at.x, 0, scene.cols - tile.width);
            at.y = std::clamp(at.y, 0, scene.rows - tile.height);
            const cv::Rect r(at, tile);
            cv::Mat t;
            // The gain is drawn even when the spread is 0, so equal seeds give equal cuts whatever
            // the spread. With 0.08 the factor lies between 0.92 and 1.08, and values above 255
            // saturate.
            scene(r).convertTo(t, CV_8UC3, 1.0 + rng.uniform(-gainSpread, gainSpread));
            set.paths.push_back(dir + "/" + stem + std::to_string(j * 3 + i) + ".bmp");
            cv::imwrite(set.paths.back(), t);
            set.rects.push_back(r);
        }
    }
    return set;
}

int RunMoStitch(const TileSet& set, const std::string& out, MoStitchControl* control)
{
    // The table only borrows the characters of set.paths, so the set must stay alive and unchanged
    // during the call.
    std::vector<const char*> table;
    for (const std::string& p : set.paths) table.push_back(p.c_str());
    return moStitch(MO_MODE_SCANS, static_cast<int>(table.size()), table.data(), out.c_str(), control);
}

bool RunStitcher(const TileSet& set, const std::string& out)
{
    // All tiles are decoded here and held through the stitch, so reading them counts in both the
    // time and the peak memory.
    std::vector<cv::Mat> tiles;
    for (const std::string& p : set.paths) tiles.push_back(cv::imread(p));
    cv::Mat pano;
    cv::Ptr<cv::Stitcher> stitcher = cv::Stitcher::create(cv::Stitcher::SCANS);
    if (stitcher->stitch(tiles, pano) != cv::Stitcher::OK) return false;
    return cv::imwrite(out, pano);
}

// Errors are in grey levels of 0 to 255. A root mean square cannot be negative, so -1 marks a
// value not measured yet.
struct Quality {
    cv::Size size;
    double coverage = 0;
    double rms = -1, seamRms = -1, interiorRms = -1;
};

// Places the mosaic on the scene (template match, then ECC affine), and measures.
Quality Measure(const cv::Mat& mosaic, const cv::Mat& scene, const TileSet& set)
{
    Quality q;
    q.size = mosaic.size();
    cv::Mat mg, sg, mosaicCovered;
    cv::cvtColor(mosaic, mg, cv::COLOR_BGR2GRAY);
    cv::cvtColor(scene, sg, cv::COLOR_BGR2GRAY);
    cv::Mat maxChannel;
    // One row per pixel with its three channels as columns, so the row maximum is above 0 as soon
    // as one channel is. Scene values start at 12, which keeps even darkened tiles apart from
    // black borders.
    cv::reduce(mosaic.reshape(1, int(mosaic.total())), maxChannel, 1, cv::REDUCE_MAX);
    mosaicCovered = maxChannel.reshape(1, mosaic.rows) > 0;
    q.coverage = double(cv::countNonZero(mosaicCovered)) / double(mosaic.total());

    cv::Mat ms, ss;
    cv::resize(mg, ms, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
    cv::resize(sg, ss, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
    // The middle third is the template because the mosaic's black borders lie outside it.
    const cv::Rect patch(ms.cols / 3, ms.rows / 3, ms.cols / 3, ms.rows / 3);
    cv::Mat score;
    cv::matchTemplate(ss, ms(patch), score, cv::TM_CCOEFF_NORMED);
    cv::Point best;
    cv::minMaxLoc(score, nullptr, nullptr, nullptr, &best);
    // The match says where the patch lies in the scene; taking off its place in the mosaic leaves
    // the mosaic's own origin. A patch cut at x = 208 and found at 209 gives 4 full-size pixels,
    // which is also the finest step here, so ECC has to refine it.
    const cv::Point2d offset((best.x - patch.x) * 4.0, (best.y - patch.y) * 4.0); // mosaic origin in the scene

    // Scene pixel -> mosaic pixel.
    cv::Mat warp = (cv::Mat_<float>(2, 3) << 1, 0, -offset.x, 0, 1, -offset.y);
    cv::Mat sf, mf;
    sg.convertTo(sf, CV_32F);
    mg.convertTo(mf, CV_32F);
    try {
        // The scene is the template, so warp keeps its direction from scene to mosaic and is
        // refined in place from the offset above. The mask belongs to the mosaic and keeps its
        // black borders out of the fit.
        cv::findTransformECC(sf, mf, warp, cv::MOTION_AFFINE,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 40, 1e-6),
                             mosaicCovered, 1);
    } catch (const cv::Exception& e) {
        // Measuring goes on with warp as it stands, so the errors printed after this message
        // include any misplacement.
        std::printf("  (ECC placement failed: %s)\n", e.what());
    }
    cv::Mat inScene, covered;
    // warp already gives the source position for each scene pixel; without the inverse-map flag
    // OpenCV would invert it first.
    cv::warpAffine(mosaic, inScene, warp, scene.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP);
    cv::warpAffine(mosaicCovered, covered, warp, scene.size(), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP,
                   cv::BORDER_CONSTANT, cv::Scalar(0));
    // Two passes of the default 3x3 element take 2 pixels off the rim, where interpolation has
    // mixed picture with black.
    cv::erode(covered, covered, cv::Mat(), cv::Point(-1, -1), 2);

    cv::Mat count = cv::Mat::zeros(scene.size(), CV_8U);
    // Counts the tiles over each scene pixel: 1 inside a single tile, 2 along an overlap band, up
    // to 4 where bands cross.
    for (const cv::Rect& r : set.rects) count(r) += 1;
    q.rms = Rms(inScene, scene, covered);
    q.seamRms = Rms(inScene, scene, covered & (count >= 2));
    q.interiorRms = Rms(inScene, scene, covered & (count == 1));
    return q;
}

void PrintQuality(const char* what, const Quality& q, cv::Size scene)
{
    // Sizes are shown as deviation from the scene: 2487 pixels against 2500 print as -0.52 %. The
    // limits in the text are for the reader; nothing is compared with them here.
    std::printf("  %s: %dx%d (%+.2f %% x %+.2f %%; within 1 %%), covered %.2f %% (>= 98), RMS %.2f levels; "
                "overlap bands %.2f vs single-tile areas %.2f (x%.2f)\n",
                what, q.size.width, q.size.height, 100.0 * (q.size.width - scene.width) / scene.width,
                100.0 * (q.size.height - scene.height) / scene.height, 100 * q.coverage, q.rms, q.seamRms,
                q.interiorRms, q.seamRms / q.interiorRms);
}

int MemoryRun(const std::string& which, const std::string& dir)
{
    TileSet set;
    // These names must match what CutTiles writes for the stem "plain", since the child gets only
    // the directory.
    for (int i = 0; i < 9; ++i) set.paths.push_back(dir + "/plain" + std::to_string(i) + ".bmp");
    if (which == "mostitch") RunMoStitch(set, dir + "/mem-mo.bmp", nullptr);
    if (which == "stitcher") RunStitcher(set, dir + "/mem-cv.bmp");
    // This must be the first output a child run makes, because ChildPeakMb reads a single number
    // from the pipe.
    std::printf("%ld\n", ProcStatusKb("VmHWM"));
    return 0;
}

double ChildPeakMb(const std::string& which, const std::string& dir)
{
    // popen runs the command through a shell, where /proc/self would mean another process, so the
    // path spells out this process's id.
    const std::string cmd = "/proc/" + std::to_string(::getpid()) + "/exe --memory-run " + which + " " + dir;
    FILE* p = ::popen(cmd.c_str(), "r");
    long kb = -1;
    if (p) {
        if (std::fscanf(p, "%ld", &kb) != 1) kb = -1;
        ::pclose(p);
    }
    return kb / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    // Handled before the scene is made, so its pixels do not count in the child's peak.
    if (argc == 4 && std::string(argv[1]) == "--memory-run") return MemoryRun(argv[2], argv[3]);
    const int width = argc > 1 ? std::max(400, std::atoi(argv[1])) : 2500;
    const cv::Size size(width, width * 3 / 4);
    namespace fs = std::filesystem;
    // The process id keeps benchmarks running side by side out of each other's files.
    const fs::path dirPath = fs::temp_directory_path() / ("mosaika-bench-" + std::to_string(::getpid()));
    fs::create_directories(dirPath);
    const std::string dir = dirPath.string();

    const cv::Mat scene = TexturedScene(size, 31);
    const TileSet plain = CutTiles(scene, dir, "plain", 0.0, 41);
    // The same seed as above gives the same rectangles, so the two sets differ in brightness
    // alone.
    const TileSet lit = CutTiles(scene, dir, "lit", 0.08, 41);
    const double inputMp = 9.0 * plain.rects[0].area() / 1e6, sceneMp = size.area() / 1e6;
    std::printf("Stitching 3x3 tiles of %dx%d (25 %% overlap, +-4 px off the grid) from a %dx%d scene\n",
                plain.rects[0].width, plain.rects[0].height, size.width, size.height);

    // Speed, best of three, reading the tiles and writing the mosaic in both.
    double mo = 1e300, bare = 1e300;
    int progressSteps = 0;
    bool rising = true;
    for (int rep = 0; rep < 3; ++rep) {
        MoStitchControl control;
        std::atomic<bool> done{false};
        std::vector<double> seen;
        // Samples the progress about once a millisecond and keeps each change; steps shorter than
        // that can be missed. seen belongs to this thread until the join.
        std::thread watcher([&] {
            while (!done.load()) {
                const double p = control.progress.load();
                if (seen.empty() || p != seen.back()) seen.push_back(p);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        auto t0 = std::chrono::steady_clock::now();
        const int rc = RunMoStitch(plain, dir + "/mo.bmp", &control);
        mo = std::min(mo, Seconds(t0));
        done = true;
        // The join has to come before seen is read below and before control and done go out of
        // scope.
        watcher.join();
        if (rc != MO_OK) std::printf("  moStitch failed: %d\n", rc);
        progressSteps = std::max(progressSteps, static_cast<int>(seen.size()));
        rising = rising && std::is_sorted(seen.begin(), seen.end());

        t0 = std::chrono::steady_clock::now();
        if (!RunStitcher(plain, dir + "/cv.bmp")) std::printf("  cv::Stitcher failed\n");
        bare = std::min(bare, Seconds(t0));
    }
    std::printf("Speed: moStitch %.2f s, bare cv::Stitcher SCANS %.2f s (x%.2f; target <= 1.25); moStitch %.3f s per "
                "scene MP, %.3f s per input MP; progress seen at %d values, %s\n",
                mo, bare, mo / bare, mo / sceneMp, mo / inputMp, progressSteps, rising ? "only rising" : "NOT rising");

    const double memMo = ChildPeakMb("mostitch", dir), memCv = ChildPeakMb("stitcher", dir);
    // Three bytes per pixel turn input megapixels into decoded megabytes.
    std::printf("Peak memory (whole process): moStitch %.0f MB, bare cv::Stitcher %.0f MB; tiles %.0f MB decoded\n",
                memMo, memCv, inputMp * 3);

    std::printf("Quality:\n");
    // Both files come from the last of the speed repetitions.
    PrintQuality("moStitch, even tiles", Measure(cv::imread(dir + "/mo.bmp"), scene, plain), size);
    PrintQuality("bare cv::Stitcher, even tiles", Measure(cv::imread(dir + "/cv.bmp"), scene, plain), size);
    MoStitchControl litControl;
    if (RunMoStitch(lit, dir + "/mo-lit.bmp", &litControl) == MO_OK)
        PrintQuality("moStitch, tiles +-8 % brightness (RMS <= 8, overlap bands <= 1.5 x)",
                     Measure(cv::imread(dir + "/mo-lit.bmp"), scene, lit), size);
    if (RunStitcher(lit, dir + "/cv-lit.bmp"))
        PrintQuality("bare cv::Stitcher, tiles +-8 % brightness", Measure(cv::imread(dir + "/cv-lit.bmp"), scene, lit),
                     size);

    // Plain tiles: soft blotches only, too few corners for features.
    {
        cv::Mat blotches = SmoothField(size, 51, 40);
        cv::Mat colour;
        cv::merge(std::vector<cv::Mat>{blotches, SmoothField(size, 52, 40), SmoothField(size, 53, 40)}, colour);
        // Maps the fields from 0..1 to 50..200, so no scene pixel can be taken for an uncovered
        // black one.
        colour.convertTo(colour, CV_8UC3, 150, 50);
        const TileSet soft = CutTiles(colour, dir, "soft", 0.0, 43);
        MoStitchControl control;
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = RunMoStitch(soft, dir + "/mo-soft.bmp", &control);
        const double s = Seconds(t0);
        if (rc == MO_OK) {
            char what[160];
            std::snprintf(what, sizeof what, "moStitch, plain tiles (%s, %.2f s)",
                          control.registration.load() == MO_REGISTERED_PHASE ? "phase correlation" : "features", s);
            PrintQuality(what, Measure(cv::imread(dir + "/mo-soft.bmp"), colour, soft), size);
        } else {
            std::printf("  moStitch, plain tiles: failed (%d)\n", rc);
        }
        std::printf("  bare cv::Stitcher, plain tiles: %s\n", RunStitcher(soft, dir + "/cv-soft.bmp") ? "stitched" : "failed");
    }
    fs::remove_all(dirPath);
    return 0;
}
