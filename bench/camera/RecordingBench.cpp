// AVI recorder benchmark. First the recorder alone: 2592 x 1944 frames handed over
// as the display thread would, for uncompressed recording ("No Compressor") and
// each compressor of the table,
//
//  paced     one frame every 40 ms (25 fps) for 4 s;
//  unpaced   a frame whenever the pool has a free slot, for 3 s: what the writer
//            manages at most.
//
// Figures: frames offered, dropped (full pool), written, the writer's frames per
// second (written / time from the first frame to the finished file), the hand-over
// (WriteFrame) median and maximum, peak memory above the level before Open against
// the pool's budget, and the bytes written. Each configuration runs in a child
// process so its peak memory is its own. Files go to a temporary folder and are
// removed afterwards. Then recording through the live pipeline with the simulated
// camera (RecordingLiveBench.cpp): displayed frame rate with and without recording.
// Arguments choose parts: "alone", "live5" (the simulated 5 MP camera), "live20"
// (the 20 MP camera); none runs all.
#include "AviCodecTable.h"
#include "AviRecorder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

int RunLiveRecordingBench(bool small, bool large);

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 2592;
constexpr int kHeight = 1944;

struct Config {
    const char* label;
    std::uint32_t fourcc;
    bool paced;
};

// Resident set figures of this process in kB ("VmHWM", "VmRSS").
long StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') return std::stol(line.substr(n + 1));
    }
    return -1;
}

// A specimen-like picture: smooth shading, a few round cells, mild sensor noise;
// shifted per frame so consecutive frames differ.
std::vector<std::uint8_t> MakeFrame(int shift)
{
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kWidth) * kHeight * 3);
    std::uint32_t noise = 12345u + static_cast<std::uint32_t>(shift);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = frame.data() + static_cast<std::size_t>(y) * kWidth * 3;
        for (int x = 0; x < kWidth; ++x) {
            const int cx = (x + shift * 7) % 256 - 128;
            const int cy = (y + shift * 3) % 256 - 128;
            const bool cell = cx * cx + cy * cy < 60 * 60;
            noise = noise * 1664525u + 1013904223u;
            const int n = static_cast<int>(noise >> 29) - 4;
            const int base = 60 + (x * 80) / kWidth + (y * 40) / kHeight;
            row[3 * x + 0] = static_cast<std::uint8_t>(std::clamp(base + (cell ? 90 : 0) + n, 0, 255));
            row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(base + (cell ? 40 : 20) + n, 0, 255));
            row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(base + (cell ? 10 : 50) + n, 0, 255));
        }
    }
    return frame;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of the calling thread: tells the hand-over's own cost from time the
// thread spent preempted on a busy machine.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

int Run(const Config& c, const std::vector<std::vector<std::uint8_t>>& frames)
{
    // The display thread's frames are resident; in a forked child they fault on
    // their first read, which is not the hand-over's cost.
    unsigned sum = 0;
    for (const auto& frame : frames)
        for (std::size_t i = 0; i < frame.size(); i += 4096) sum += frame[i];
    if (sum == 1) std::printf(" ");

    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/recording-bench-XXXXXX"));
    const QString name = folder.path() + QStringLiteral("/bench.avi");

    CAviRecorder recorder;
    recorder.SetCodec(c.fourcc, nullptr);
    recorder.SetRate(25000000);
    const long before = StatusKb("VmRSS");
    if (recorder.Open(name, kWidth, kHeight) != 1) {
        std::printf("%-6s %-8s cannot open (error %d)\n", c.label, c.paced ? "paced" : "unpaced", recorder.LastError());
        return 1;
    }

    std::vector<double> handOver;
    std::vector<double> handOverCpu;
    long offered = 0;
    const auto start = Clock::now();
    const auto length = c.paced ? std::chrono::seconds(4) : std::chrono::seconds(3);
    auto next = start;
    while (Clock::now() - start < length) {
        if (!c.paced) {
            while (recorder.Stats().freeFrames == 0 && Clock::now() - start < length)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (Clock::now() - start >= length) break;
        }
        const auto& frame = frames[static_cast<std::size_t>(offered) % frames.size()];
        const auto t0 = Clock::now();
        const double cpu0 = ThreadCpuMs();
        recorder.WriteFrame(frame.data(), kWidth, kHeight);
        handOverCpu.push_back(ThreadCpuMs() - cpu0);
        handOver.push_back(Ms(Clock::now() - t0));
        ++offered;
        if (c.paced) {
            next += std::chrono::milliseconds(40);
            std::this_thread::sleep_until(next);
        }
    }
    recorder.StopAsync(nullptr, 0);
    recorder.WaitStopped(std::chrono::minutes(5));
    const double seconds = Ms(Clock::now() - start) / 1000.0;
    const CAviRecorder::Statistics stats = recorder.Stats();
    const QStringList files = recorder.Files();
    recorder.Close();
    const long peak = StatusKb("VmHWM");

    qint64 bytes = 0;
    qint64 largest = 0;
    for (const QString& file : files) {
        bytes += QFileInfo(file).size();
        largest = std::max(largest, QFileInfo(file).size());
    }
    std::sort(handOver.begin(), handOver.end());
    const double cpuMax = *std::max_element(handOverCpu.begin(), handOverCpu.end());
    std::printf("%-6s %-8s %8ld %8lld %6.1f%% %8lld %8.1f %8.2f %8.2f %8.2f %8ld %8lld %6lld %5lld\n", c.label,
                c.paced ? "paced" : "unpaced", offered, static_cast<long long>(stats.dropped),
                offered > 0 ? 100.0 * static_cast<double>(stats.dropped) / static_cast<double>(offered) : 0.0,
                static_cast<long long>(stats.written), static_cast<double>(stats.written) / seconds,
                handOver[handOver.size() / 2], handOver.back(), cpuMax, (peak - before) / 1024,
                static_cast<long long>(stats.poolBytes / (1024 * 1024)), static_cast<long long>(bytes / (1024 * 1024)),
                static_cast<long long>(files.size()));
    if (largest >= CAviRecorder::kPartBudget) std::printf("       a part of %lld bytes is over 2 GiB\n", largest);
    return recorder.LastError() == 0 && largest < CAviRecorder::kPartBudget ? 0 : 1;
}

// The recorder alone, each configuration in a child process; the number that failed.
int RunAlone()
{
    const Config configs[] = {
        {"DIB", oscura_avi::FOURCC_DIB, true},
        {"HFYU", oscura_avi::MakeFourcc('H', 'F', 'Y', 'U'), true},
        {"XVID", oscura_avi::MakeFourcc('X', 'V', 'I', 'D'), true},
        {"MP42", oscura_avi::MakeFourcc('M', 'P', '4', '2'), true},
        {"DIB", oscura_avi::FOURCC_DIB, false},
        {"HFYU", oscura_avi::MakeFourcc('H', 'F', 'Y', 'U'), false},
        {"XVID", oscura_avi::MakeFourcc('X', 'V', 'I', 'D'), false},
        {"MP42", oscura_avi::MakeFourcc('M', 'P', '4', '2'), false},
    };
    std::printf("AVI recorder alone, %d x %d BGR frames (%.1f MB each)\n", kWidth, kHeight,
                kWidth * kHeight * 3 / 1e6);
    std::printf("%-6s %-8s %8s %8s %7s %8s %8s %8s %8s %8s %8s %8s %6s %5s\n", "codec", "pacing", "offered",
                "dropped", "", "written", "wr fps", "hand med", "hand max", "cpu max", "peak MB", "pool MB", "file MB",
                "parts");
    std::fflush(stdout);

    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(MakeFrame(i));

    int failures = 0;
    for (const Config& c : configs) {
        const pid_t child = fork();
        if (child == 0) {
            const int result = Run(c, frames);
            std::fflush(stdout);
            _exit(result);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
    }
    std::printf("hand-over (WriteFrame) in ms, wall clock; cpu max: its largest thread CPU time; peak MB:\n"
                "resident memory above the level before Open\n");
    std::fflush(stdout);
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    bool alone = argc < 2;
    bool live5 = argc < 2;
    bool live20 = argc < 2;
    for (int i = 1; i < argc; ++i) {
        alone = alone || std::strcmp(argv[i], "alone") == 0;
        live5 = live5 || std::strcmp(argv[i], "live5") == 0;
        live20 = live20 || std::strcmp(argv[i], "live20") == 0;
    }
    int failures = alone ? RunAlone() : 0;
    failures += RunLiveRecordingBench(live5, live20);
    return failures == 0 ? 0 : 1;
}
