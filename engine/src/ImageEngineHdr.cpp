// The HDR merge: three exposures averaged in YUV, in double precision.
#include "engine/ImageEngine.h"

#include "engine/ColourPicture.h"
#include "platform/NativeNames.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

#include <string>

namespace {

// The transform with its rounded coefficients, evaluated in exactly this order so
// each level comes back as the merge defines it (many one lower than they went in).
inline void ToYuv(const uchar* b, double* yuv)
{
    const double b0 = b[0], b1 = b[1], b2 = b[2];
    yuv[0] = (b1 * 0.587 + b0 * 0.299) + b2 * 0.114;
    yuv[1] = b2 * 0.436 - (b1 * 0.289 + b0 * 0.147);
    yuv[2] = (b0 * 0.615 - b1 * 0.515) - b2 * 0.1;
}

inline uchar ToByte(double v)
{
    // The fraction is dropped; 8-bit inputs stay within -0.1 .. 255.1.
    const int i = static_cast<int>(v);
    return static_cast<uchar>(i < 0 ? 0 : (i > 255 ? 255 : i));
}

inline void FromYuv(const double* yuv, uchar* b)
{
    const double Y = yuv[0], U = yuv[1], V = yuv[2];
    b[0] = ToByte(V * 1.14 + Y);
    b[1] = ToByte((Y - U * 0.39) - V * 0.58);
    b[2] = ToByte(U * 2.03 + Y);
}

// Every pixel of src (srcType) converted into dst (dstType) of the same size.
template <typename In, typename Out, typename Fn>
bool ConvertPixels(const cv::Mat& src, int srcType, cv::Mat& dst, int dstType, Fn convert)
{
    if (src.empty() || src.type() != srcType) return false;
    try {
        dst.create(src.rows, src.cols, dstType);
    } catch (const std::exception&) {
        return false;
    }
    for (int y = 0; y < src.rows; ++y) {
        const In* in = src.ptr<In>(y);
        Out* out = dst.ptr<Out>(y);
        for (int x = 0; x < src.cols; ++x) convert(in + 3 * x, out + 3 * x);
    }
    return true;
}

} // namespace

bool CImageEngine::RgbToYuv(const cv::Mat& src, cv::Mat& dst)
{
    return ConvertPixels<uchar, double>(src, CV_8UC3, dst, CV_64FC3, ToYuv);
}

bool CImageEngine::YuvToRgb(const cv::Mat& src, cv::Mat& dst)
{
    return ConvertPixels<double, uchar>(src, CV_64FC3, dst, CV_8UC3, FromYuv);
}

int CImageEngine::MergeHdr(HdrMergeParams* params)
{
    if (!params || params->inputPaths.size() < 3 || params->outputPath.isEmpty()) return 0;
    cv::Mat exposures[3];
    for (int i = 0; i < 3; ++i) {
        const QString& path = params->inputPaths[static_cast<size_t>(i)];
        exposures[i] = LoadColourPicture(path, &params->refusedWhy);
        if (exposures[i].empty()) params->refusedPath = path;
        if (exposures[i].empty() || exposures[i].type() != CV_8UC3) return 0;
    }
    if (exposures[1].size() != exposures[0].size() || exposures[2].size() != exposures[0].size()) return 0;

    cv::Mat result;
    try {
        result.create(exposures[0].size(), CV_8UC3);
        // Each pixel's three conversions, mean and conversion back in one pass: the
        // same arithmetic as whole matrices of doubles without their memory.
        cv::parallel_for_(cv::Range(0, result.rows), [&](const cv::Range& rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                const uchar* e1 = exposures[0].ptr<uchar>(y);
                const uchar* e2 = exposures[1].ptr<uchar>(y);
                const uchar* e3 = exposures[2].ptr<uchar>(y);
                uchar* out = result.ptr<uchar>(y);
                for (int x = 0; x < result.cols; ++x) {
                    double a[3], b[3], c[3], mean[3];
                    ToYuv(e1 + 3 * x, a);
                    ToYuv(e2 + 3 * x, b);
                    ToYuv(e3 + 3 * x, c);
                    for (int k = 0; k < 3; ++k) mean[k] = (c[k] + b[k] + a[k]) * 0.3333333333333333;
                    FromYuv(mean, out + 3 * x);
                }
            }
        });
    } catch (const std::exception&) {
        return 0;
    }
    try {
        return cv::imwrite(NativeFileName(params->outputPath).toStdString(), result) ? 1 : 0;
    } catch (const cv::Exception&) {
        return 0;
    }
}
