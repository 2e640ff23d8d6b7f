// Re-renders a 20-megapixel 24-bit picture with each adjustment and with all of them,
// next to a reference chain of plain OpenCV calls doing the same kind of work (table
// look-up, colour conversion, Gaussian blur), and a full re-render of 5 megapixels,
// first on one thread, then on all of them. The reference keeps its work buffers
// between runs, as the engine keeps its render buffer, so neither pays fresh pages.
//
//   EngineAdjustBench [repetitions]
#include "BenchKit.h"

#include "engine/ImageEngine.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using benchkit::Fastest;

cv::Mat Picture(int w, int h)
{
    cv::Mat small(h / 16, w / 16, CV_8UC3);
    cv::randu(small, cv::Scalar(30, 30, 30), cv::Scalar(220, 220, 220));
    cv::Mat img;
    cv::resize(small, img, cv::Size(w, h), 0, 0, cv::INTER_CUBIC);
    return img;
}

struct Step {
    const char* name;
    std::function<void(CImageEngine&)> request;
    std::function<void(const cv::Mat&, cv::Mat&)> reference;
};

void Lut(const cv::Mat& src, cv::Mat& dst)
{
    cv::Mat table(1, 256, CV_8UC1);
    for (int i = 0; i < 256; ++i) table.at<uchar>(i) = static_cast<uchar>(255 - i);
    cv::LUT(src, table, dst);
}

void Saturation(const cv::Mat& src, cv::Mat& dst)
{
    static cv::Mat hls;
    cv::cvtColor(src, hls, cv::COLOR_BGR2HLS_FULL);
    cv::add(hls, cv::Scalar(0, 0, 20), hls);
    cv::cvtColor(hls, dst, cv::COLOR_HLS2BGR_FULL);
}

void Blur(const cv::Mat& src, cv::Mat& dst)
{
    static cv::Mat blur;
    cv::GaussianBlur(src, blur, cv::Size(11, 11), 1.0, 1.0, cv::BORDER_REFLECT);
    cv::addWeighted(src, 2.0, blur, -1.0, 0, dst); // unsharp mask of amount 1
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;

    const Step steps[] = {
        {"brightness", [](CImageEngine& e) { e.SetBrightness(40); }, Lut},
        {"contrast", [](CImageEngine& e) { e.SetContrast(30); }, Lut},
        {"gamma", [](CImageEngine& e) { e.SetGamma(150); }, Lut},
        {"levels", [](CImageEngine& e) { e.SetLevels(20, 230); }, Lut},
        {"saturation", [](CImageEngine& e) { e.SetSaturation(40); }, Saturation},
        {"sharpness", [](CImageEngine& e) { e.SetSharpness(10); }, Blur},
        {"all together",
         [](CImageEngine& e) {
             e.SetBrightness(40);
             e.SetContrast(30);
             e.SetGamma(150);
             e.SetLevels(20, 230);
             e.SetSaturation(40);
             e.SetSharpness(10);
         },
         [](const cv::Mat& s, cv::Mat& d) {
             static cv::Mat a, b;
             Lut(s, a);
             Saturation(a, b);
             Blur(b, a);
             Lut(a, d);
         }},
    };

    const int allThreads = cv::getNumThreads();
    for (const int threads : {1, allThreads})
    for (const auto& [w, h] : {std::pair{5472, 3648}, std::pair{2736, 1824}}) {
        cv::setNumThreads(threads);
        const cv::Mat pixels = Picture(w, h);
        const QString path = dir.path() + QStringLiteral("/p%1.bmp").arg(w);
        cv::imwrite(QFile::encodeName(path).toStdString(), pixels);
        CImageEngine* engine = CImageEngine::Create();
        if (!engine->OpenImage(path, TRUE)) {
            std::printf("cannot open the picture\n");
            return 1;
        }
        std::printf("\n%d x %d (%.1f MP), %d thread(s)\n%-13s %10s %12s %7s\n", w, h, w * h / 1e6, threads, "adjustment", "engine ms",
                    "reference ms", "ratio");
        for (const Step& s : steps) {
            // The three runs take turns, so a busy moment of the machine falls on all of them.
            double full = 1e300, copyOnly = 1e300, reference = 1e300;
            cv::Mat out;
            for (int r = 0; r < reps; ++r) {
                full = std::min(full, Fastest(1, [&] {
                    engine->ResetAdjustments();
                    engine->ApplyAdjustments();
                    s.request(*engine);
                    engine->ApplyAdjustments();
                }));
                copyOnly = std::min(copyOnly, Fastest(1, [&] {
                    engine->ResetAdjustments();
                    engine->ApplyAdjustments();
                }));
                reference = std::min(reference, Fastest(1, [&] { s.reference(pixels, out); }));
            }
            const double step = full - copyOnly;
            std::printf("%-13s %10.1f %12.1f %7.2f\n", s.name, step, reference, step / reference);
        }
        CImageEngine::Destroy(engine);
    }
    return 0;
}
