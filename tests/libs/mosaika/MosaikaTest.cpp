// Mosaika: 2x2 tiles are rebuilt into the scene they were cut from, in any order,
// by features or (for plain tiles) by phase correlation; featureless, single,
// unreadable and unwritable cases fail with their own codes and leave no file
// behind; cancel stops a run; progress only rises and ends at one.
#include "mosaika/Mosaika.h"

#include "../FusionTestImages.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace fusiontest;

namespace {

// Tiles big enough for corner features away from their edges, overlapping by about
// a third, a few pixels off the grid as a hand-moved stage leaves them.
const cv::Size kScene(520, 390);
const cv::Size kTile(320, 240);
const cv::Point kOrigins[4] = {{0, 0}, {198, 2}, {3, 149}, {200, 150}};

std::string Folder()
{
    return testsupport::TempRoot().toStdString();
}

std::vector<std::string> WriteTiles(const cv::Mat& scene, const std::string& stem = "Kachel ä ")
{
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) {
        const std::string path = Folder() + "/" + stem + std::to_string(i) + ".png";
        EXPECT_TRUE(cv::imwrite(path, scene(cv::Rect(kOrigins[i], kTile))));
        paths.push_back(path);
    }
    return paths;
}

int Stitch(const std::vector<std::string>& paths, const std::string& output, MoStitchControl* control = nullptr,
           int mode = MO_MODE_SCANS)
{
    std::vector<const char*> table;
    for (const std::string& p : paths) table.push_back(p.c_str());
    return moStitch(mode, static_cast<int>(table.size()), table.data(), output.c_str(), control);
}

// A stitch watched from a thread of its own, as the dialog watches it: the distinct
// progress values it showed; onReading sees every reading.
struct WatchedRun {
    int rc = MO_OK;
    std::vector<double> seen;
};

WatchedRun StitchWatched(const std::vector<std::string>& tiles, const std::string& output, MoStitchControl& control,
                         const std::function<void(double)>& onReading = {})
{
    WatchedRun run;
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done.load()) {
            const double p = control.progress.load();
            if (run.seen.empty() || p != run.seen.back()) run.seen.push_back(p);
            if (onReading) onReading(p);
            std::this_thread::yield();
        }
    });
    run.rc = Stitch(tiles, output, &control);
    done = true;
    watcher.join();
    return run;
}

// Files in the test folder other than the tiles: a result or a leftover.
QStringList Others()
{
    QStringList names = QDir(testsupport::TempRoot()).entryList(QDir::Files | QDir::Hidden);
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString& n) { return n.startsWith("Kachel"); }),
                names.end());
    return names;
}

// Where the mosaic sits in the scene (its top-left corner), and how far it differs
// from the scene over the pixels it covers.
struct Fit {
    cv::Point offset;
    double rms = 1e9;
};

Fit Locate(const cv::Mat& mosaic, const cv::Mat& scene)
{
    Fit fit;
    const cv::Rect patch(mosaic.cols / 2 - 60, mosaic.rows / 2 - 60, 120, 120);
    cv::Mat score;
    cv::matchTemplate(scene, mosaic(patch), score, cv::TM_CCOEFF_NORMED);
    cv::Point best;
    cv::minMaxLoc(score, nullptr, nullptr, nullptr, &best);
    fit.offset = best - patch.tl();
    const cv::Rect inScene = cv::Rect(fit.offset, mosaic.size()) & cv::Rect(cv::Point(0, 0), scene.size());
    const cv::Mat part = mosaic(inScene - fit.offset);
    cv::Mat grey, covered;
    cv::cvtColor(part, grey, cv::COLOR_BGR2GRAY);
    cv::erode(grey > 0, covered, cv::Mat(), cv::Point(-1, -1), 2);
    fit.rms = Rms(part, scene(inScene), covered);
    return fit;
}

} // namespace

TEST(MosaikaStitch, RebuildsTwoByTwoTilesInAnyOrder)
{
    const cv::Mat scene = Specimen(kScene, 21);
    const std::vector<std::string> tiles = WriteTiles(scene);
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 0, 2, 1}, {2, 3, 1, 0}};
    for (const std::vector<int>& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        std::vector<std::string> paths;
        for (int i : order) paths.push_back(tiles[i]);
        const std::string output = Folder() + "/stitch_ö.png";
        MoStitchControl control;
        ASSERT_EQ(Stitch(paths, output, &control), MO_OK);
        // Features or, where their few matches in these narrow overlaps fall short,
        // correlation: either way the scene comes back.
        EXPECT_NE(control.registration.load(), MO_REGISTERED_NONE);
        EXPECT_DOUBLE_EQ(control.progress.load(), 1.0);
        const cv::Mat mosaic = cv::imread(output);
        ASSERT_FALSE(mosaic.empty());
        EXPECT_NEAR(mosaic.cols, kScene.width, 4);
        EXPECT_NEAR(mosaic.rows, kScene.height, 4);
        const Fit fit = Locate(mosaic, scene);
        EXPECT_LE(std::abs(fit.offset.x) + std::abs(fit.offset.y), 6);
        EXPECT_LT(fit.rms, 4.0);
        EXPECT_EQ(Others(), QStringList{"stitch_ö.png"}); // nothing left beside it
        QFile::remove(QString::fromStdString(output));
    }
}

TEST(MosaikaStitch, FeaturesPlaceTilesWithAWideOverlap)
{
    const cv::Mat scene = Specimen(cv::Size(480, 250), 26);
    std::vector<std::string> paths;
    const cv::Point origins[2] = {{0, 4}, {157, 0}};
    for (int i = 0; i < 2; ++i) {
        paths.push_back(Folder() + "/Kachel " + std::to_string(i) + ".png");
        ASSERT_TRUE(cv::imwrite(paths.back(), scene(cv::Rect(origins[i], cv::Size(320, 240)))));
    }
    const std::string output = Folder() + "/pair.png";
    MoStitchControl control;
    ASSERT_EQ(Stitch(paths, output, &control), MO_OK);
    EXPECT_EQ(control.registration.load(), MO_REGISTERED_FEATURES);
    const cv::Mat mosaic = cv::imread(output);
    ASSERT_FALSE(mosaic.empty());
    EXPECT_NEAR(mosaic.cols, 477, 2);
    EXPECT_NEAR(mosaic.rows, 244, 2);
    EXPECT_LT(Locate(mosaic, scene).rms, 3.0);
}

TEST(MosaikaStitch, PlainTilesArePlacedByPhaseCorrelation)
{
    const cv::Mat scene = Blotches(kScene, 5);
    const std::vector<std::string> tiles = WriteTiles(scene);
    const std::string output = Folder() + "/plain.png";
    MoStitchControl control;
    ASSERT_EQ(Stitch(tiles, output, &control), MO_OK);
    EXPECT_EQ(control.registration.load(), MO_REGISTERED_PHASE);
    const cv::Mat mosaic = cv::imread(output);
    ASSERT_FALSE(mosaic.empty());
    EXPECT_NEAR(mosaic.cols, kScene.width, 2);
    EXPECT_NEAR(mosaic.rows, kScene.height, 2);
    EXPECT_LT(Locate(mosaic, scene).rms, 3.0);
}

TEST(MosaikaStitch, FailuresReturnTheirCodesAndWriteNothing)
{
    const cv::Mat scene = Specimen(kScene, 22);
    const std::vector<std::string> tiles = WriteTiles(scene);
    const cv::Mat flat(kTile, CV_8UC3, cv::Scalar(120, 130, 140));
    std::vector<std::string> flatTiles;
    for (int i = 0; i < 3; ++i) {
        flatTiles.push_back(Folder() + "/Kachel flat " + std::to_string(i) + ".png");
        ASSERT_TRUE(cv::imwrite(flatTiles.back(), flat));
    }
    const std::string notAPicture = Folder() + "/Kachel text.png";
    {
        QFile f(QString::fromStdString(notAPicture));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    const std::string out = Folder() + "/out.png";
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        std::string output;
        int mode;
        int expected;
    };
    const Case cases[] = {
        {"single tile", {tiles[0]}, out, MO_MODE_SCANS, MO_ERR_TOO_FEW},
        {"no tiles", {}, out, MO_MODE_SCANS, MO_ERR_TOO_FEW},
        {"missing file", {tiles[0], Folder() + "/Kachel gone.png"}, out, MO_MODE_SCANS, MO_ERR_UNREADABLE},
        {"not a picture", {notAPicture, tiles[1]}, out, MO_MODE_SCANS, MO_ERR_UNREADABLE},
        {"featureless", flatTiles, out, MO_MODE_SCANS, MO_ERR_NOT_REGISTERED},
        {"tiles that do not overlap", {tiles[0], flatTiles[0]}, out, MO_MODE_SCANS, MO_ERR_NOT_REGISTERED},
        {"folder missing", tiles, Folder() + "/no such folder/out.png", MO_MODE_SCANS, MO_ERR_NOT_WRITTEN},
        {"unknown format", tiles, Folder() + "/out.xyz", MO_MODE_SCANS, MO_ERR_NOT_WRITTEN},
        {"unknown mode", tiles, out, 7, MO_ERR_BAD_ARGUMENT},
        {"empty path", {tiles[0], ""}, out, MO_MODE_SCANS, MO_ERR_BAD_ARGUMENT},
        {"empty output", tiles, "", MO_MODE_SCANS, MO_ERR_BAD_ARGUMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Stitch(c.paths, c.output, nullptr, c.mode), c.expected);
        EXPECT_TRUE(Others().isEmpty()) << Others().join(", ").toStdString();
    }
    EXPECT_EQ(moStitch(MO_MODE_SCANS, 2, nullptr, out.c_str()), MO_ERR_TOO_FEW);
    EXPECT_EQ(moStitch(MO_MODE_SCANS, 2, nullptr, nullptr), MO_ERR_TOO_FEW);
    const char* withNull[] = {tiles[0].c_str(), nullptr};
    EXPECT_EQ(moStitch(MO_MODE_SCANS, 2, withNull, out.c_str()), MO_ERR_BAD_ARGUMENT);
    const char* pair[] = {tiles[0].c_str(), tiles[1].c_str()};
    EXPECT_EQ(moStitch(MO_MODE_SCANS, 2, pair, nullptr), MO_ERR_BAD_ARGUMENT);
}

TEST(MosaikaStitch, AnEarlierResultIsReplacedOnlyBySuccess)
{
    const cv::Mat scene = Specimen(kScene, 23);
    const std::vector<std::string> tiles = WriteTiles(scene);
    const std::string output = Folder() + "/result.png";
    {
        QFile f(QString::fromStdString(output));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    const cv::Mat flat(kTile, CV_8UC3, cv::Scalar::all(90));
    const std::string flatPath = Folder() + "/Kachel flat.png";
    ASSERT_TRUE(cv::imwrite(flatPath, flat));
    EXPECT_EQ(Stitch({flatPath, flatPath}, output), MO_ERR_NOT_REGISTERED);
    {
        QFile f(QString::fromStdString(output));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("earlier"));
    }
    ASSERT_EQ(Stitch(tiles, output), MO_OK);
    EXPECT_FALSE(cv::imread(output).empty());
    EXPECT_EQ(Others(), QStringList{"result.png"});
}

TEST(MosaikaStitch, CancelStopsTheRunAndWritesNothing)
{
    const cv::Mat scene = Specimen(kScene, 24);
    const std::vector<std::string> tiles = WriteTiles(scene);
    const std::string output = Folder() + "/cancelled.png";

    // Asked before the start: nothing is even read.
    MoStitchControl early;
    early.cancel = true;
    EXPECT_EQ(Stitch(tiles, output, &early), MO_ERR_CANCELLED);
    EXPECT_DOUBLE_EQ(early.progress.load(), 0.0);

    // Asked while it runs, as the dialog's Cancel does from the interface thread:
    // the watcher stops the run as soon as the tiles are read.
    MoStitchControl control;
    const WatchedRun run = StitchWatched(tiles, output, control, [&](double p) {
        if (p >= 0.05) control.cancel = true;
    });
    EXPECT_EQ(run.rc, MO_ERR_CANCELLED);
    EXPECT_LT(control.progress.load(), 1.0);
    EXPECT_TRUE(std::is_sorted(run.seen.begin(), run.seen.end()));
    EXPECT_TRUE(Others().isEmpty()) << Others().join(", ").toStdString();
}

TEST(MosaikaStitch, ProgressRisesThroughTheStages)
{
    const cv::Mat scene = Specimen(kScene, 25);
    const std::vector<std::string> tiles = WriteTiles(scene);
    MoStitchControl control;
    const WatchedRun run = StitchWatched(tiles, Folder() + "/progress.png", control);
    ASSERT_EQ(run.rc, MO_OK);
    EXPECT_TRUE(std::is_sorted(run.seen.begin(), run.seen.end()));
    EXPECT_DOUBLE_EQ(control.progress.load(), 1.0);
    // More than a start and an end: reading, registering and composing each move it.
    EXPECT_GE(run.seen.size(), 3u);
}
