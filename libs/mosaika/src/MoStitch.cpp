// moStitch: reads the tiles, registers them (features first, phase correlation when
// the tiles are too plain), composes the mosaic and writes it beside the output
// path before renaming it into place.
#include "mosaika/Mosaika.h"

#include "StitchRun.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

using namespace mosaika;

// Shares of the run, for the progress a caller polls.
constexpr double kReadEnd = 0.08;
constexpr double kFeaturesEnd = 0.38;
constexpr double kRegisterEnd = 0.45;
constexpr double kComposeEnd = 0.96;

std::atomic<unsigned> g_tempSerial{0};

int ReadTiles(int count, const char* const* paths, Run& run, Tiles& tiles)
{
    for (int i = 0; i < count; ++i) {
        if (run.Cancelled()) return MO_ERR_CANCELLED;
        cv::Mat tile = cv::imread(paths[i], cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
        if (tile.empty()) return MO_ERR_UNREADABLE;
        tiles.full.push_back(tile);
        run.Step(0.0, kReadEnd, i + 1, count);
    }
    const double area = double(tiles.full[0].total());
    tiles.workScale = std::min(1.0, std::sqrt(kRegistrationMegapixels * 1e6 / area));
    tiles.seamScale = std::min(1.0, std::sqrt(kSeamMegapixels * 1e6 / area));
    for (const cv::Mat& tile : tiles.full) {
        cv::Mat work;
        if (tiles.workScale < 1.0)
            cv::resize(tile, work, cv::Size(), tiles.workScale, tiles.workScale, cv::INTER_LINEAR_EXACT);
        else
            work = tile;
        tiles.work.push_back(work);
    }
    return MO_OK;
}

// Written under a hidden name in the output's folder (same file system, so the
// rename is atomic) with the output's extension, which picks the format.
int WriteBeside(const cv::Mat& mosaic, const std::string& output)
{
    namespace fs = std::filesystem;
    const fs::path target(output);
    const fs::path temp = target.parent_path() /
        ("." + target.stem().string() + ".part-" + std::to_string(::getpid()) + "-" +
         std::to_string(g_tempSerial.fetch_add(1)) + target.extension().string());
    bool written = false;
    try {
        written = cv::imwrite(temp.string(), mosaic);
    } catch (const cv::Exception&) {
        written = false;
    }
    std::error_code ec;
    if (written) fs::rename(temp, target, ec);
    if (!written || ec) {
        fs::remove(temp, ec);
        return MO_ERR_NOT_WRITTEN;
    }
    return MO_OK;
}

int Stitch(int count, const char* const* paths, const char* output, Run& run)
{
    Tiles tiles;
    int rc = ReadTiles(count, paths, run, tiles);
    if (rc != MO_OK) return rc;

    Placement placement;
    rc = RegisterByFeatures(tiles, run, kReadEnd, kFeaturesEnd, placement);
    if (rc == MO_OK) {
        // Features place tiles to about a pixel; the overlaps themselves do better.
        rc = RefineByOverlaps(tiles, run, kFeaturesEnd, kRegisterEnd, placement);
        if (rc == MO_ERR_NOT_REGISTERED) rc = MO_OK;
        if (rc == MO_OK) run.SetRegistration(MO_REGISTERED_FEATURES);
    } else if (rc == MO_ERR_NOT_REGISTERED) {
        rc = RegisterByPhase(tiles, run, kReadEnd, kRegisterEnd, placement);
        if (rc == MO_OK) run.SetRegistration(MO_REGISTERED_PHASE);
    }
    if (rc != MO_OK) return rc;
    tiles.work.clear();

    cv::Mat mosaic;
    rc = Compose(tiles, placement, run, kRegisterEnd, kComposeEnd, mosaic);
    if (rc != MO_OK) return rc;
    tiles.full.clear();
    if (run.Cancelled()) return MO_ERR_CANCELLED;
    rc = WriteBeside(mosaic, output);
    if (rc == MO_OK) run.Reach(1.0);
    return rc;
}

} // namespace

int moStitch(int mode, int count, const char* const* paths, const char* output)
{
    return moStitch(mode, count, paths, output, nullptr);
}

int moStitch(int mode, int count, const char* const* paths, const char* output, MoStitchControl* control)
{
    MoStitchControl local;
    Run run(control ? *control : local);
    if (mode != MO_MODE_SCANS) return MO_ERR_BAD_ARGUMENT;
    if (count < 2 || !paths) return MO_ERR_TOO_FEW;
    for (int i = 0; i < count; ++i)
        if (!paths[i] || !*paths[i]) return MO_ERR_BAD_ARGUMENT;
    if (!output || !*output) return MO_ERR_BAD_ARGUMENT;
    try {
        return Stitch(count, paths, output, run);
    } catch (const cv::Exception&) {
        return MO_ERR_FAILED;
    } catch (const std::exception&) {
        return MO_ERR_FAILED;
    }
}
