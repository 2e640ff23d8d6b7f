// Raw and decoded frames: header invariants, histogram blocks, brightness, scripted
// results, triggers, files.
#include "SimTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "testsupport/TestSupport.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs simulated cameras through the SDK calls and checks the frame bytes, result codes and files
// that come back. In the usual path Use sets the camera, DeviceName gives its key, Grab returns a
// raw buffer and Decode turns that into a picture, which ReadHeader, Block and MeanLevel then
// measure. Settings stay on the camera between grabs, so the order of setters and grabs decides
// what a frame shows. The sdksim calls arrange results, failures, triggers and pacing that the SDK
// calls then report. Some tests write headers or pixels by hand, to have exact values or sizes
// that must be refused.
class Frames : public SimTest {};

// The depth asked for and the depth reported may differ by sensor: asking for 16 gives 12 on
// sensilo:5 but 16 on sensilo:7. The pendric branch never sets a depth, so rawBits only labels its
// row.
struct DecodeCase {
    const char* spec;
    int rawBits;        // SetRawDepth
    int headerBits;     // bits of the raw header
    int channels;       // decoded samples per pixel
};

TEST_F(Frames, DecodedFrameLayoutMatrix)
{
    const DecodeCase cases[] = {
        {"sensilo:5", 8, 8, 3},   {"sensilo:5", 16, 12, 3}, {"sensilo:21", 8, 8, 1},
        {"sensilo:21", 16, 12, 1}, {"sensilo:7", 16, 16, 1}, {"pendric:27", 8, 8, 3},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.spec) + " " + std::to_string(c.rawBits));
        Use(c.spec);
        const bool pd = std::string(c.spec).rfind("pendric", 0) == 0;
        const std::string dev = pd ? pendric::HdDeviceName(0) : sensilo::DeviceName(0);
        const int mem = pd ? pendric::HdRecvMemSize(dev.c_str()) : sensilo::RecvMemSize(dev.c_str());
        // One raw sample can become three decoded ones, hence three times the raw size. The
        // sensilo branch replaces both vectors with what Grab and Decode return.
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(mem)), out(static_cast<std::size_t>(mem) * 3);
        if (pd) {
            pendric::HdSetHistogramState(1, dev.c_str());
            ASSERT_EQ(pendric::HdResumeDevice(dev.c_str()), SDK_OK);
            int r = SDK_RAW_NONE;
            // A grab may find no frame ready yet, so it is repeated. The last code stays in r, and
            // a wait that runs out therefore fails the next check with SDK_RAW_NONE.
            testsupport::WaitUntil([&] { return (r = pendric::HdGetRawData(raw.data(), mem, dev.c_str())) != SDK_RAW_NONE; });
            ASSERT_EQ(r, SDK_RAW_FRAME);
            ASSERT_EQ(pendric::HdDecodeRaw2Image(raw.data(), out.data(), dev.c_str()), SDK_OK);
        } else {
            // The histogram must be on before the decode, because the blocks stay zero otherwise
            // and the sums below would fail.
            sensilo::SetHistogramState(1, dev.c_str());
            ASSERT_EQ(sensilo::SetRawDepth(c.rawBits, dev.c_str()), SDK_OK);
            int code = 0;
            raw = Grab(dev.c_str(), &code);
            ASSERT_EQ(code, SDK_RAW_FRAME);
            out = Decode(dev.c_str(), raw);
        }
        const SdkFrameHeader rh = sdkframe::ReadHeader(raw.data());
        EXPECT_TRUE(rh.valid());
        EXPECT_EQ(rh.bitsPerSample, c.headerBits);
        EXPECT_EQ(rh.samplesPerPixel, 1);
        EXPECT_EQ(rh.headerLength, SDK_FRAME_HEADER_BYTES);
        // Rows carry no padding, and any depth above 8 takes two bytes a sample: a 12-bit row of
        // 1296 pixels is 2592 bytes long.
        EXPECT_EQ(rh.rowLength, rh.width * (c.headerBits == 8 ? 1 : 2));
        int w = 0, h = 0;
        if (pd)
            pendric::HdGetRawSize(&w, &h, dev.c_str());
        else
            sensilo::GetRawSize(&w, &h, dev.c_str());
        EXPECT_EQ(rh.width, w);
        EXPECT_EQ(rh.height, h);

        const SdkFrameHeader dh = sdkframe::ReadHeader(out.data());
        EXPECT_EQ(dh.kind, SDK_FRAME_DECODED);
        EXPECT_EQ(dh.width, rh.width);
        EXPECT_EQ(dh.height, rh.height);
        // Decoded samples are either 8 or 16 bits wide, so a 12-bit raw frame comes out as 16.
        EXPECT_EQ(dh.bitsPerSample, c.headerBits == 8 ? 8 : 16);
        EXPECT_EQ(dh.samplesPerPixel, c.channels);
        EXPECT_EQ(dh.resolutionIndex, 0);
        EXPECT_EQ(dh.rowLength, dh.width * c.channels * (c.headerBits == 8 ? 1 : 2));
        // Raw bytes at their documented offsets.
        EXPECT_EQ(out[4] | (out[5] << 8), dh.width);
        EXPECT_EQ(out[9], c.channels);
        EXPECT_EQ(out[12] | (out[13] << 8), SDK_FRAME_HEADER_BYTES);
        // Each of the four blocks must count every pixel once, on grey cameras too. Words 256 and
        // 257 lie behind the 256 counts and are left out of the sum.
        for (int k = 0; k < 4; ++k) {
            const std::vector<std::uint32_t> b = Block(out, k);
            std::uint64_t sum = 0;
            for (int i = 0; i < 256; ++i) sum += b[std::size_t(i)];
            EXPECT_EQ(sum, std::uint64_t(dh.width) * dh.height) << "block " << k;
            EXPECT_LE(b[256], b[257]) << "block " << k;
        }
        const double mean = MeanLevel(out);
        EXPECT_GT(mean, 40.0);    // a lit specimen, neither black nor blown out
        EXPECT_LT(mean, 235.0);
    }
}

TEST_F(Frames, HistogramBlocksAreZeroWhileTheStateIsOff)
{
    Use("sensilo:5");
    const char* dev = sensilo::DeviceName(0);
    const auto out = Decode(dev, Grab(dev));
    // The state was not touched after Use, so this also shows that off is what a camera starts
    // with.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Block(out, k)[128], 0u);
    sensilo::SetHistogramState(1, dev);
    const auto on = Decode(dev, Grab(dev));
    std::uint64_t sum = 0;
    for (std::uint32_t v : Block(on, 0)) sum += v;
    EXPECT_GT(sum, 0u);
}

TEST_F(Frames, BrightnessFollowsExposureTimesGain)
{
    Use("sensilo:21");   // grey sensor: the raw mean is the picture's
    const char* dev = sensilo::DeviceName(0);
    sensilo::SetRawDepth(16, dev);
    // The pedestal does not grow with light and has to come off before ratios are taken: a signal
    // of 20 doubling to 40 would otherwise read 21 and 41, a ratio of 1.95.
    auto rawMean = [&] {
        const auto raw = Grab(dev);
        return MeanLevel(raw) - 1.0;   // the pedestal is one 8-bit level
    };
    sensilo::SetExposure(5.f, dev);
    const double base = rawMean();
    sensilo::SetExposure(10.f, dev);
    EXPECT_NEAR(rawMean() / base, 2.0, 0.15);
    // Back to the exposure of the base value, so that the gain alone explains the next ratio.
    sensilo::SetExposure(5.f, dev);
    int lo = 0, hi = 0, step = 0;
    sensilo::GetAnaloggainRange(&lo, &hi, &step, dev);
    // The top of the reported range is itself allowed; the first value above it is refused below.
    ASSERT_EQ(sensilo::SetAnaloggain(std::uint16_t(hi), dev), SDK_OK);
    EXPECT_GT(rawMean() / base, 3.0);
    EXPECT_EQ(sensilo::SetAnaloggain(std::uint16_t(hi + 1), dev), SDK_ERR_ARGUMENT);
}

TEST_F(Frames, CcdBinningCollectsMoreLight)
{
    Use("sensilo:22");
    const char* dev = sensilo::DeviceName(0);
    // One exposure serves both frames, so the ratio comes from the resolution alone. It must be
    // short enough for the binned frame not to clip: a mean of 20 can grow to 80, but 80 would
    // need 320 on a scale that ends at 255.
    sensilo::SetExposure(4.f, dev);
    const double full = MeanLevel(Grab(dev));
    ASSERT_EQ(sensilo::SetResolution(1, dev), SDK_OK);
    const auto binned = Grab(dev);
    EXPECT_EQ(sdkframe::ReadHeader(binned.data()).resolutionIndex, 1);
    EXPECT_EQ(sdkframe::ReadHeader(binned.data()).width, 696);
    EXPECT_NEAR(MeanLevel(binned) / full, 4.0, 0.6);
    EXPECT_EQ(sensilo::SetResolution(9, dev), SDK_ERR_ARGUMENT);
}

TEST_F(Frames, HorizontalFlipMirrorsTheRows)
{
    Use("sensilo:21");
    const char* dev = sensilo::DeviceName(0);
    const auto a = Grab(dev);
    sensilo::SetFlip(SDK_FLIP_HORIZONTAL, dev);
    const auto b = Grab(dev);
    EXPECT_EQ(sensilo::GetFlip(dev), SDK_FLIP_HORIZONTAL);
    const SdkFrameHeader h = sdkframe::ReadHeader(a.data());
    double mirrored = 0, straight = 0;
    // A coarse grid of pixels is enough for the comparison. Column x is held against column width
    // - 1 - x, so 0 meets the last one, and the plain x offset relies on one byte per pixel.
    for (int y = 0; y < h.height; y += 7)
        for (int x = 0; x < h.width; x += 3) {
            const int pa = a[h.headerLength + std::size_t(y) * h.rowLength + std::size_t(x)];
            mirrored += std::abs(pa - b[h.headerLength + std::size_t(y) * h.rowLength + std::size_t(h.width - 1 - x)]);
            straight += std::abs(pa - b[h.headerLength + std::size_t(y) * h.rowLength + std::size_t(x)]);
        }
    EXPECT_LT(mirrored * 2, straight);   // only noise separates the mirrored pairs
}

TEST_F(Frames, ScriptedGrabResultsComeInTurn)
{
    Use("sensilo:5");
    const char* dev = sensilo::DeviceName(0);
    sensilo::ResumeDevice(dev);
    // Zero filled, so that raw[0] can show below whether a guide step wrote anything into the
    // buffer.
    std::vector<std::uint8_t> raw(std::size_t(sensilo::RecvMemSize(dev)), 0);
    // One entry is used up by each GetRawData call, and a number without a name, such as 7, is
    // passed on unchanged. After the fifth entry the camera delivers ordinary frames again.
    sdksim::ScriptGrabResults(dev, {SDK_RAW_GUIDE_STEP, SDK_RAW_READ_ERROR, 7, SDK_RAW_FLAGGED, SDK_RAW_OTHER});
    EXPECT_EQ(sensilo::GetRawData(raw.data(), int(raw.size()), dev), SDK_RAW_GUIDE_STEP);
    EXPECT_EQ(raw[0], 0);   // no frame for a guide step
    EXPECT_EQ(sensilo::GetRawData(raw.data(), int(raw.size()), dev), SDK_RAW_READ_ERROR);
    EXPECT_EQ(sensilo::GetRawData(raw.data(), int(raw.size()), dev), 7);
    EXPECT_EQ(sensilo::GetRawData(raw.data(), int(raw.size()), dev), SDK_RAW_FLAGGED);
    EXPECT_TRUE(sdkframe::ReadHeader(raw.data()).valid());
    EXPECT_EQ(sdkframe::ReadHeader(raw.data()).flags & SDK_FRAME_FLAG_TRIGGER, SDK_FRAME_FLAG_TRIGGER);
    EXPECT_EQ(sensilo::GetRawData(raw.data(), int(raw.size()), dev), SDK_RAW_OTHER);
    EXPECT_EQ(sensilo::GetRawData(raw.data(), int(raw.size()), dev), SDK_RAW_FRAME);
    EXPECT_EQ(sensilo::GetRawData(raw.data(), 100, dev), SDK_RAW_READ_ERROR);   // buffer too small
}

TEST_F(Frames, TriggerFlagsExactlyTheNextFrame)
{
    Use("sensilo:5");
    const char* dev = sensilo::DeviceName(0);
    int code = 0;
    Grab(dev, &code);
    EXPECT_EQ(code, SDK_RAW_FRAME);
    // The frame before and the frame after must be unflagged, so the trigger is neither early nor
    // kept.
    sdksim::FireTrigger(dev);
    Grab(dev, &code);
    EXPECT_EQ(code, SDK_RAW_FLAGGED);
    Grab(dev, &code);
    EXPECT_EQ(code, SDK_RAW_FRAME);
}

TEST_F(Frames, GuideRunsStepsThenAsksForCorrection)
{
    Use("sensilo:30");
    const char* dev = sensilo::DeviceName(0);
    sensilo::ResumeDevice(dev);
    std::vector<std::uint8_t> raw(std::size_t(sensilo::RecvMemSize(dev)));
    EXPECT_EQ(sensilo::FluorescenceGuide(3, 1, dev), SDK_ERR_ARGUMENT);
    ASSERT_EQ(sensilo::FluorescenceGuide(0, 1, dev), SDK_OK);
    std::vector<int> codes;
    // Empty polls are skipped, so the expected sequence does not depend on how often the camera
    // had nothing ready.
    while (codes.size() < 5) {
        const int r = sensilo::GetRawData(raw.data(), int(raw.size()), dev);
        if (r != SDK_RAW_NONE) codes.push_back(r);
    }
    EXPECT_EQ(codes, (std::vector<int>{2, 2, 2, 3, 0}));
}

TEST_F(Frames, PacedGrabNeverWaitsLong)
{
    Use("sensilo:7");
    const char* dev = sensilo::DeviceName(0);
    // Pacing makes frames take their exposure time, and it is switched on before the stream is
    // resumed.
    sdksim::SetPacing(true);
    sensilo::SetExposure(5000.f, dev);
    std::vector<std::uint8_t> raw(std::size_t(sensilo::RecvMemSize(dev)));
    sensilo::ResumeDevice(dev);
    int frames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    // A call that waited for the frame would take about five seconds by itself, more than the four
    // allowed for all four calls together.
    for (int i = 0; i < 4; ++i)
        if (sensilo::GetRawData(raw.data(), int(raw.size()), dev) == SDK_RAW_FRAME) ++frames;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LE(frames, 1);      // a five-second exposure is not over yet
    EXPECT_LT(ms, 4 * 1000);   // and no call waited for it
    sensilo::SuspendDevice(dev);
    // A suspended camera reports that there is no frame, which is not an error.
    EXPECT_EQ(sensilo::GetRawData(raw.data(), int(raw.size()), dev), SDK_RAW_NONE);
}

TEST_F(Frames, ScriptedFailuresHitOnlyTheirCall)
{
    Use("sensilo:5");
    const char* dev = sensilo::DeviceName(0);
    // The last argument is the number of calls to fail: two give -7 and the third succeeds.
    // Without it a single call is affected, as DeviceCount shows further down.
    sdksim::ScriptFailure(dev, "SetResolution", -7, 2);
    sdksim::ScriptFailure("", "DeviceCount", 0);
    EXPECT_EQ(sensilo::SetResolution(1, dev), -7);
    EXPECT_EQ(sensilo::SetResolution(1, dev), -7);
    // Still 0, so a scripted failure returns its code without changing the camera's setting.
    EXPECT_EQ(sensilo::GetResolution(dev), 0);
    EXPECT_EQ(sensilo::SetResolution(1, dev), SDK_OK);
    EXPECT_EQ(sensilo::GetResolution(dev), 1);
    EXPECT_EQ(sensilo::DeviceCount(), 0);
    EXPECT_EQ(sensilo::DeviceCount(), 1);
    sdksim::ScriptFailure(dev, "HdSetExposure", -1);   // the prefix is ignored
    EXPECT_EQ(sensilo::SetExposure(10.f, dev), -1);
}

TEST_F(Frames, CallLogRecordsCallsWithoutTheDevice)
{
    Use("sensilo:5,pendric:27");
    const char* sensiloName = sensilo::DeviceName(0);
    const char* pendricName = pendric::HdDeviceName(0);
    sdksim::SetCallLogging(true);
    sensilo::SetResolution(2, sensiloName);
    pendric::HdSetChannelGain(80, 64, 70, pendricName);
    const auto log = sdksim::CallLog();
    // Entries are read from the end, because calls made before these two may also be in the log.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "SetResolution(2)");
    EXPECT_EQ(log.back(), "HdSetChannelGain(80,64,70)");
}

TEST_F(Frames, SaveFileWritesEveryFormat)
{
    Use("sensilo:5");
    const char* dev = sensilo::DeviceName(0);
    const auto raw = Grab(dev);
    const auto dec = Decode(dev, raw);
    const SdkFrameHeader h = sdkframe::ReadHeader(dec.data());
    // The base has no extension; SaveFile adds the one that belongs to the format.
    const std::string base = (testsupport::TempRoot() + "/shot").toStdString();
    ASSERT_EQ(sensilo::SaveFile(dec.data(), base.c_str(), SDK_FORMAT_BMP, dev), SDK_OK);
    ASSERT_EQ(sensilo::SaveFile(dec.data(), base.c_str(), SDK_FORMAT_TIFF, dev), SDK_OK);
    ASSERT_EQ(sensilo::SaveFile(raw.data(), base.c_str(), SDK_FORMAT_JPEG, dev), SDK_OK);   // raw: decoded first
    ASSERT_EQ(sensilo::SaveFile(raw.data(), base.c_str(), SDK_FORMAT_RAW, dev), SDK_OK);
    EXPECT_EQ(sensilo::SaveFile(dec.data(), base.c_str(), 5, dev), SDK_ERR_ARGUMENT);
    // A BMP without a palette has 14 + 40 = 54 bytes of headers. Its rows are padded to multiples
    // of four, so this sum holds only where width * 3 is such a multiple, as 1296 * 3 = 3888 is.
    EXPECT_EQ(QFileInfo(QString::fromStdString(base + ".bmp")).size(), 54 + qint64(h.width) * 3 * h.height);
    // The raw file holds the pixels alone, one byte each at this depth, without the frame header.
    EXPECT_EQ(QFileInfo(QString::fromStdString(base + ".raw")).size(), qint64(h.width) * h.height);
    for (const char* ext : {".bmp", ".jpg"}) {
        QImage img(QString::fromStdString(base + ext));
        ASSERT_FALSE(img.isNull()) << ext;
        EXPECT_EQ(img.width(), h.width);
        // The top row of the file is the top row of the picture (last stored row).
        const std::uint8_t* top = dec.data() + h.headerLength + std::size_t(h.height - 1) * h.rowLength;
        // Pixel 10 starts at byte 30 of its row and is stored blue, green, red, so 30 is its blue
        // and 32 its red. The tolerance leaves room for JPEG loss.
        const QColor c = img.pixelColor(10, 0);
        EXPECT_NEAR(c.blue(), top[30], 12) << ext;
        EXPECT_NEAR(c.red(), top[32], 12) << ext;
    }
}

// A program killed while the camera writes a picture leaves nothing the user sees
// in the picture folder: the unfinished file has a hidden name. The child process
// is ended by the file size limit's own signal in the middle of the file.
TEST_F(Frames, AWriterKilledMidFileLeavesNoVisibleFile)
{
    Use("sensilo:5");
    const char* dev = sensilo::DeviceName(0);
    const auto dec = Decode(dev, Grab(dev));
    const QString folder = testsupport::TempRoot() + QStringLiteral("/pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int format : {SDK_FORMAT_TIFF, SDK_FORMAT_BMP, SDK_FORMAT_RAW, SDK_FORMAT_JPEG}) {
        SCOPED_TRACE(format);
        const std::string base = (folder + QStringLiteral("/Lm4-3")).toStdString();
        // The child has its own copy of the simulator and the decoded frame, so it can save at
        // once, and its size limit does not touch the test process.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // If the signal were inherited as ignored, the write would merely fail and the child
            // would exit normally. The default action ends the process at the write that meets the
            // limit.
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            sensilo::SaveFile(dec.data(), base.c_str(), format, dev);
            // Reached only if the write was not stopped, which the WIFSIGNALED check then reports.
            // _exit keeps the child from running the test program's exit handlers and flushing its
            // copied buffers.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was not stopped mid-file";
        // QDir::Files without QDir::Hidden skips dot files, so a hidden remainder is accepted and
        // only a visible name fails.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList()) << "left in the user's folder";
    }
}

TEST_F(Frames, SaveImageWritesTheNextFrameAtItsResolution)
{
    Use("sensilo:5");
    const char* dev = sensilo::DeviceName(0);
    Grab(dev);
    const std::string base = (testsupport::TempRoot() + "/async").toStdString();
    EXPECT_EQ(sensilo::SetImageFormat(3, dev), SDK_ERR_ARGUMENT);
    ASSERT_EQ(sensilo::SetImageFormat(SDK_FORMAT_BMP, dev), SDK_OK);
    // This call only arms the save: the file is written when the next frame is grabbed, at
    // resolution 1 instead of the stream's 0.
    ASSERT_EQ(sensilo::SaveImage(base.c_str(), 1, dev), SDK_OK);
    const auto captured = Grab(dev);
    EXPECT_EQ(sdkframe::ReadHeader(captured.data()).resolutionIndex, 1);
    // The file is opened without waiting, so it has to be complete by the time Grab returns.
    QImage img(QString::fromStdString(base + ".bmp"));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 1296);
    EXPECT_EQ(sdkframe::ReadHeader(Grab(dev).data()).resolutionIndex, 0);   // back to the stream's resolution
}

TEST_F(Frames, ResizeKeepsTheHeaderHonest)
{
    Use("sensilo:5");
    const char* dev = sensilo::DeviceName(0);
    const auto dec = Decode(dev, Grab(dev));
    std::vector<std::uint8_t> dst(SDK_FRAME_HEADER_BYTES + 100 * 50 * 3);
    ASSERT_EQ(sensilo::ResizeImage(dec.data(), dst.data(), 100, 50), SDK_OK);
    const SdkFrameHeader h = sdkframe::ReadHeader(dst.data());
    EXPECT_EQ(h.width, 100);
    EXPECT_EQ(h.height, 50);
    EXPECT_EQ(h.rowLength, 300);
    EXPECT_EQ(h.samplesPerPixel, 3);
    // The two sizes share no pixel grid, so only the mean brightness is compared, within six
    // levels.
    EXPECT_NEAR(MeanLevel(dst), MeanLevel(dec), 6.0);
    EXPECT_EQ(sensilo::ResizeImage(dec.data(), dst.data(), 0, 50), SDK_ERR_ARGUMENT);
    // The buffer is far too small for a picture of its own, so the header must be refused before
    // any pixel is read.
    std::vector<std::uint8_t> junk(600, 0x55);
    EXPECT_EQ(sensilo::ResizeImage(junk.data(), dst.data(), 10, 10), SDK_ERR_ARGUMENT);
    EXPECT_EQ(sensilo::DecodeRaw2Image(junk.data(), dst.data(), dev), SDK_ERR_ARGUMENT);
}

TEST_F(Frames, ImageIntensityOfAKnownFrame)
{
    Use("sensilo:5");
    const char* dev = sensilo::DeviceName(0);
    // A 4 x 2 decoded colour frame: every pixel (b 10, g 20, r 30), the top row's (40, 50, 60).
    SdkFrameHeader h;
    h.width = 4;
    h.height = 2;
    h.bitsPerSample = 8;
    h.samplesPerPixel = 3;
    h.kind = SDK_FRAME_DECODED;
    h.headerLength = SDK_FRAME_HEADER_BYTES;
    h.rowLength = 12;
    std::vector<std::uint8_t> f(SDK_FRAME_HEADER_BYTES + 24);
    sdkframe::WriteHeader(f.data(), h);
    // Rows are stored bottom first. With a row length of 12, bytes 0 to 2 belong to the bottom
    // pixel and 12 to 14 to the one above it.
    for (int x = 0; x < 4; ++x) {
        std::uint8_t* bottom = f.data() + SDK_FRAME_HEADER_BYTES + x * 3;
        bottom[0] = 10, bottom[1] = 20, bottom[2] = 30;
        bottom[12] = 40, bottom[13] = 50, bottom[14] = 60;
    }
    float all = 0, c2 = 0, largest = 0, c1 = 0, c0 = 0;
    // The rectangle counts from the top of the picture, so one row at y 0 takes the row stored
    // last. The overall value is the mean of the channels: (40 + 50 + 60) / 3 = 50.
    ASSERT_EQ(sensilo::GetImageIntensity(f.data(), 0, 0, 4, 1, &all, &c2, &largest, &c1, &c0, dev), SDK_OK);
    EXPECT_FLOAT_EQ(c0, 40.f);
    EXPECT_FLOAT_EQ(c1, 50.f);
    EXPECT_FLOAT_EQ(c2, 60.f);
    EXPECT_FLOAT_EQ(largest, 60.f);
    EXPECT_FLOAT_EQ(all, 50.f);
    ASSERT_EQ(pendric::HdGetImageIntensity(f.data(), 0, 0, 4, 2, &all, &c2, &largest, &c1, &c0), SDK_OK);
    // Both rows count now: four pixels of 10 and four of 40 give 200 / 8 = 25.
    EXPECT_FLOAT_EQ(c0, 25.f);
    EXPECT_EQ(sensilo::GetImageIntensity(f.data(), 0, 0, 0, 1, &all, &c2, &largest, &c1, &c0, dev), SDK_ERR_ARGUMENT);
    // The rectangle starts outside the 4 x 2 picture and is refused, not clipped to nothing.
    EXPECT_EQ(sensilo::GetImageIntensity(f.data(), 9, 9, 2, 2, &all, &c2, &largest, &c1, &c0, dev), SDK_ERR_ARGUMENT);
}

TEST_F(Frames, FedFramesComeBackInTurn)
{
    Use("sensilo:5");
    const char* dev = sensilo::DeviceName(0);
    std::vector<std::uint8_t> one;
    ASSERT_TRUE(sdksim::RenderRawFrame(dev, one));
    std::vector<std::uint8_t> two = one;
    // Inverting a byte makes it differ whatever it held, so this one byte tells the two frames
    // apart.
    two[20] ^= 0xFF;
    sdksim::FeedFrames(dev, {one, two});
    std::vector<std::uint8_t> raw(std::size_t(sensilo::RecvMemSize(dev)));
    // Three grabs from two fed frames: the third must be the first one again, so the feed starts
    // over instead of ending.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(sensilo::GetRawData(raw.data(), int(raw.size()), dev), SDK_RAW_FRAME);
        EXPECT_EQ(raw[20], (i % 2 ? two : one)[20]);
    }
}

} // namespace

namespace {

// A frame header in a buffer of the SDK's raw size that claims more rows than the
// buffer holds, or a short header that leaves room for more pixels than the decoded
// frame's buffer holds: every call that reads frames refuses it rather than reading
// or writing past the buffers.
TEST_F(Frames, HeadersClaimingMoreThanTheBuffersAreRefused)
{
    Use("sensilo:1");
    const std::string dev = sensilo::DeviceName(0);
    const std::size_t mem = std::size_t(sensilo::RecvMemSize(dev.c_str()));
    const std::size_t pixels = mem - 26; // what a 26-byte header leaves

    struct Case {
        const char* what;
        std::uint16_t width, height, rowLength;
    };
    // Even sizes (a Bayer mosaic) whose rows overrun the raw buffer, and whose
    // decoded pixels (three per raw sample) overrun three raw buffers.
    const std::uint16_t wide = 42;
    // The first case claims 64 * 65534 bytes of rows. The second fits the raw buffer, and only its
    // decoded form is too large. Its height is rounded down to an even number, as 1000 / 42 = 23
    // would become 22, and has to stay below 65536 to fit the header field.
    const Case cases[] = {
        {"rows past the raw buffer", 64, 65534, 64},
        {"decoded frame past its buffer", wide, std::uint16_t((pixels / wide) & ~std::size_t(1)), wide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> raw(mem, 0x40), out(mem * 3);
        SdkFrameHeader h;
        h.width = c.width;
        h.height = c.height;
        h.bitsPerSample = 8;
        h.samplesPerPixel = 1;
        h.kind = SDK_FRAME_RAW_BAYER;
        h.headerLength = 26;
        h.rowLength = c.rowLength;
        sdkframe::WriteHeader(raw.data(), h);
        EXPECT_EQ(sensilo::DecodeRaw2Image(raw.data(), out.data(), dev.c_str()), SDK_ERR_ARGUMENT);
        // Only the first case gets here. The second is within its raw buffer, so calls that read
        // just the raw frame have no reason to refuse it.
        if (std::size_t(c.rowLength) * c.height + 26 > mem) {
            const std::string base = testsupport::TempRoot().toStdString() + "/frame";
            EXPECT_EQ(sensilo::SaveFile(raw.data(), base.c_str(), SDK_FORMAT_RAW, dev.c_str()), SDK_ERR_ARGUMENT);
            // The refusal has to come before the file is created, or an empty picture would be
            // left behind.
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(base + ".raw")));
            float all, c2, largest, c1, c0;
            EXPECT_EQ(sensilo::GetImageIntensity(raw.data(), 0, 0, c.width, c.height, &all, &c2, &largest, &c1, &c0,
                                                 dev.c_str()),
                      SDK_ERR_ARGUMENT);
            EXPECT_EQ(sensilo::CalcWhiteBalance(raw.data(), nullptr, dev.c_str()), SDK_ERR_ARGUMENT);
            EXPECT_EQ(sensilo::CalcFlatfield(raw.data(), 0, dev.c_str()), SDK_ERR_ARGUMENT);
        }
    }
}

} // namespace
