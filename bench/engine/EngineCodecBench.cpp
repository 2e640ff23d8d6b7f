// Opens and saves a 20-megapixel picture in every writable format of the file-type
// table through the image engine, next to the bare codec call on the same file
// (OpenCV imread/imwrite, or Magick++ from bytes), with the peak memory each adds.
//
//   EngineCodecBench [repetitions] [extension ...]
#include "engine/ImageEngine.h"

#include <Magick++.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Finds the line that starts with the field name and its colon, and parses the number after it:
// stol skips the leading blanks and stops at the unit, so "VmRSS:   12345 kB" gives 12345. Returns
// 0 when no line matches.
long StatusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    }
    return 0;
}

void ResetPeak()
{
    // Hands freed heap pages back to the kernel first, so that leftovers of the previous call
    // neither raise the base nor get reused without showing up as a rise.
    malloc_trim(0);
    // Writing 5 sets the kernel's high-water mark (VmHWM) back to the current resident size. The
    // temporary stream closes at the end of the statement, which flushes the write before anything
    // is measured.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Gathers the results of several runs: the time starts huge and only falls, the peak starts at 0
// and only rises.
struct Measure {
    double ms = 1e300; // fastest run: the machine's other work only ever adds time
    double peakMb = 0; // largest rise of the resident set during one run
};

// Runs fn once and folds its time and memory into m. The order matters: the peak is reset, then
// the base is read, then the clock starts, and the status file is read again only after the clock
// has stopped. A base of 200000 kB and a high-water mark of 261440 kB make 60 MB.
double Once(const std::function<void()>& fn, Measure& m)
{
    ResetPeak();
    const long base = StatusKb("VmRSS");
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    const auto t1 = std::chrono::steady_clock::now();
    m.peakMb = std::max(m.peakMb, (StatusKb("VmHWM") - base) / 1024.0);
    const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    m.ms = std::min(m.ms, ms);
    return ms;
}

// The engine's call and the bare call take turns, so both see the same machine.
// The before-calls run untimed ahead of each call.
void Compare(int reps, const std::function<void()>& engine, const std::function<void()>& bare, Measure& e, Measure& b,
             const std::function<void()>& afterEngine = {}, const std::function<void()>& beforeEngine = {},
             const std::function<void()>& beforeBare = {})
{
    // The hooks run outside Once, so neither their time nor their memory is counted. The one after
    // the engine's call runs before the bare call, which lets it free what the engine still holds
    // before the bare call's base is read.
    for (int i = 0; i < reps; ++i) {
        if (beforeEngine) beforeEngine();
        Once(engine, e);
        if (afterEngine) afterEngine();
        if (beforeBare) beforeBare();
        Once(bare, b);
    }
}

// A picture like a stained specimen: smooth colour fields, cells and sensor noise.
cv::Mat Specimen(int w, int h)
{
    // Random colours on a grid of one sixteenth the size, 342 x 228 for the full picture; the
    // cubic enlargement turns them into smooth fields.
    cv::Mat small(h / 16, w / 16, CV_8UC3);
    cv::randu(small, cv::Scalar(40, 40, 40), cv::Scalar(230, 230, 230));
    cv::Mat img;
    cv::resize(small, img, cv::Size(w, h), 0, 0, cv::INTER_CUBIC);
    // A fixed seed gives the same cells on every run, so file sizes and times can be compared
    // between runs.
    cv::RNG rng(7);
    for (int i = 0; i < 400; ++i)
        cv::circle(img, cv::Point(rng.uniform(0, w), rng.uniform(0, h)), rng.uniform(20, 120),
                   cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255)), cv::FILLED, cv::LINE_AA);
    cv::Mat noise(h, w, CV_8UC3);
    cv::randn(noise, cv::Scalar(0, 0, 0), cv::Scalar(6, 6, 6));
    // The addition saturates, so bright pixels stop at 255 and do not wrap round to dark ones.
    cv::add(img, noise, img);
    return img;
}

cv::Mat Posterized(const cv::Mat& img) // 6 levels a channel: 216 colours, fits a palette
{
    cv::Mat out = img.clone();
    // forEach may run on several threads; the lambda touches only the pixel it is given. The
    // integer division yields a level from 0 to 5, and 51 spreads the levels over 0 to 255: 100
    // becomes level 2 and so 102, 255 becomes level 5 and stays 255.
    out.forEach<cv::Vec3b>([](cv::Vec3b& p, const int*) {
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uchar>((p[c] * 6 / 256) * 51);
    });
    return out;
}

// One row of the benchmark: magick selects the library for the bare call, content selects the test
// picture, and reps can differ by format, as with the single run of jp2 and jpc.
struct Format {
    const char* ext;
    int formatId;
    const char* magick; // null: OpenCV
    enum { Colour, Palette, Grey, Bilevel, Icon } content;
    int reps;
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dataHome;
    // Set before the application object exists, so that data written under the XDG data directory
    // goes to a temporary one that is removed at exit.
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    Magick::InitializeMagick(nullptr);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QTemporaryDir dir;
    const int W = 5472, H = 3648; // 19.96 megapixels
    std::printf("Preparing a %d x %d picture (%.1f MP) in %s\n", W, H, W * H / 1e6, qPrintable(dir.path()));
    const cv::Mat colour = Specimen(W, H);
    const cv::Mat palette = Posterized(colour);
    cv::Mat grey;
    cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
    cv::Mat bilevel;
    cv::threshold(grey, bilevel, 128, 255, cv::THRESH_BINARY);
    cv::Mat icon;
    // Squeezed to a square without keeping the proportions; area averaging suits so strong a
    // reduction.
    cv::resize(colour, icon, cv::Size(256, 256), 0, 0, cv::INTER_AREA);

    const Format formats[] = {
        {"bmp", IMAGE_FORMAT_BMP, nullptr, Format::Colour, reps},
        {"jpg", IMAGE_FORMAT_JPG, nullptr, Format::Colour, reps},
        {"png", IMAGE_FORMAT_PNG, nullptr, Format::Colour, reps},
        {"tif", IMAGE_FORMAT_TIF, nullptr, Format::Colour, reps},
        {"ppm", IMAGE_FORMAT_PNM, nullptr, Format::Colour, reps},
        {"ras", IMAGE_FORMAT_RAS, nullptr, Format::Colour, reps},
        {"jp2", IMAGE_FORMAT_JP2, nullptr, Format::Colour, 1},
        {"gif", IMAGE_FORMAT_GIF, "GIF", Format::Palette, reps},
        {"mng", IMAGE_FORMAT_MNG, "MNG", Format::Colour, reps},
        {"ico", IMAGE_FORMAT_ICO, "ICO", Format::Icon, reps},
        {"tga", IMAGE_FORMAT_TGA, "TGA", Format::Colour, reps},
        {"pcx", IMAGE_FORMAT_PCX, "PCX", Format::Colour, reps},
        {"wbmp", IMAGE_FORMAT_WBMP, "WBMP", Format::Bilevel, reps},
        {"jpc", IMAGE_FORMAT_JPC, "JPC", Format::Colour, 1},
        {"pgx", IMAGE_FORMAT_PGX, "PGX", Format::Grey, reps},
    };

    std::printf("\n%-5s %9s | %10s %10s %6s | %10s %10s %6s | %9s %9s %9s %9s\n", "fmt", "MB", "open ms", "bare ms",
                "ratio", "save ms", "bare ms", "ratio", "openPk x", "barePk x", "savePk x", "barePk x");
    CImageEngine* engine = CImageEngine::Create();
    QStringList only;
    // Extensions start at the second argument, so a repetition count must come before them. They
    // are compared exactly, case included, and one that matches no row is ignored.
    for (int i = 2; i < argc; ++i) only << QString::fromLocal8Bit(argv[i]);
    for (const Format& f : formats) {
        if (!only.isEmpty() && !only.contains(QLatin1String(f.ext))) continue;
        const cv::Mat& pixels = f.content == Format::Palette ? palette
                                : f.content == Format::Grey  ? grey
                                : f.content == Format::Bilevel ? bilevel
                                : f.content == Format::Icon    ? icon
                                                               : colour;
        // The unit for the peak columns: 5472 x 3648 x 3 bytes are 57.1 MB, and a grey picture is
        // a third of that.
        const double decodedMb = pixels.total() * pixels.elemSize() / 1048576.0;
        const LqImage picture(pixels);
        const QString enginePath = dir.path() + "/engine." + f.ext;
        const QString barePath = dir.path() + "/bare." + f.ext;
        const std::string bareStd = QFile::encodeName(barePath).toStdString();

        // Saves.
        Measure engineSave, bareSave, engineOpen, bareOpen;
        Compare(f.reps, [&] {
            if (!engine->SaveImage(&picture, enginePath)) std::printf("  engine save failed: %s\n", qPrintable(engine->GetLastSaveError()));
        }, [&] {
            if (!f.magick) {
                cv::imwrite(bareStd, pixels);
                return;
            }
            // Magick++ takes the pixels as one block without gaps between rows, so a matrix with
            // padded rows is copied first.
            cv::Mat cont = pixels.isContinuous() ? pixels : pixels.clone();
            Magick::Image img(cont.cols, cont.rows, cont.channels() == 1 ? "I" : "BGR", Magick::CharPixel, cont.data);
            // Keeps Magick++ warnings from being thrown as exceptions; errors still are.
            img.quiet(true);
            img.magick(f.magick);
            Magick::Blob blob;
            // Encodes into memory and then writes the file through QSaveFile, which renames a
            // temporary file on commit. All of it lies inside the timed call.
            img.write(&blob);
            QSaveFile out(barePath);
            out.open(QIODevice::WriteOnly);
            out.write(static_cast<const char*>(blob.data()), static_cast<qint64>(blob.length()));
            out.commit();
        }, engineSave, bareSave, {},
            // Each save makes a new file: replacing one adds the file system's cost of
            // dropping the old one, the same for both.
            [&] { QFile::remove(enginePath); }, [&] { QFile::remove(barePath); });

        // Opens, both of the file the engine wrote.
        const std::string engineStd = QFile::encodeName(enginePath).toStdString();
        Compare(f.reps, [&] {
                if (!engine->OpenImage(enginePath, TRUE)) std::printf("  engine open failed\n");
        }, [&] {
            if (!f.magick) {
                // Unchanged mode keeps the stored channel count and depth, so no conversion is
                // added to the decoding time. The matrix is freed on return, but the high-water
                // mark still holds its size.
                const cv::Mat m = cv::imread(engineStd, cv::IMREAD_UNCHANGED);
                if (m.empty()) std::printf("  bare open failed\n");
                return;
            }
            QFile in(enginePath);
            in.open(QIODevice::ReadOnly);
            const QByteArray bytes = in.readAll();
            Magick::Image img;
            img.quiet(true);
            // Names the format because bytes in memory have no file extension to go by, and TGA,
            // for one, has no signature at its start.
            img.magick(f.magick);
            // The engine's picture is released after each timed open, so it is not resident while
            // the bare call is measured.
            img.read(Magick::Blob(bytes.constData(), static_cast<size_t>(bytes.size())));
        }, engineOpen, bareOpen, [&] { engine->ReleaseImages(); });

        // The time ratios are engine over bare, so above 1 the engine is slower. A peak of 2.00
        // means the call added twice the decoded picture's size. The file size is read here,
        // before the file is removed below.
        std::printf("%-5s %9.1f | %10.1f %10.1f %6.2f | %10.1f %10.1f %6.2f | %9.2f %9.2f %9.2f %9.2f\n", f.ext,
                    QFile(enginePath).size() / 1048576.0, engineOpen.ms, bareOpen.ms, engineOpen.ms / bareOpen.ms,
                    engineSave.ms, bareSave.ms, engineSave.ms / bareSave.ms, engineOpen.peakMb / decodedMb,
                    bareOpen.peakMb / decodedMb, engineSave.peakMb / decodedMb, bareSave.peakMb / decodedMb);
        // Shows each row as soon as it is done, even when the output goes to a pipe or a file.
        std::fflush(stdout);
        QFile::remove(enginePath);
        QFile::remove(barePath);
    }
    CImageEngine::Destroy(engine);
    std::printf("\nPeaks are the rise of the resident set during one call, in units of the decoded picture\n"
                "(%d x %d x 3 bytes; grey and bi-level pictures x 1; the icon is 256 x 256, the format's limit).\n",
                W, H);
    return 0;
}
