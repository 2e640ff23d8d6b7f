// The focus measure of one slice and the unsharp mask of the fused picture.
#include "focalix/Focalix.h"

#include "FocalixTuning.h"

#include <opencv2/imgproc.hpp>

namespace {

bool IsSlice(const cv::Mat& image)
{
    return !image.empty() && image.dims == 2 && (image.type() == CV_8UC3 || image.type() == CV_8UC1);
}

} // namespace

int ExtendDeepOfField(const cv::Mat& image, cv::Mat& focusMap)
{
    if (!IsSlice(image)) return FOCALIX_ERR_INPUT;
    try {
        cv::Mat grey;
        if (image.channels() == 3)
            cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
        else
            grey = image;
        cv::Mat lap;
        cv::Laplacian(grey, lap, CV_32F, 1, 1.0, 0.0, cv::BORDER_REPLICATE);
        focusMap.create(image.size(), CV_32FC1);
        cv::multiply(lap, lap, lap);
        cv::GaussianBlur(lap, focusMap, cv::Size(), focalix::tuning::kWindowSigma,
                         focalix::tuning::kWindowSigma, cv::BORDER_REPLICATE);
        focusMap += focalix::tuning::kMeasureFloor;
    } catch (const cv::Exception&) {
        return FOCALIX_ERR_FAILED;
    }
    return FOCALIX_OK;
}

int usm(const cv::Mat& smoothed, cv::Mat& result)
{
    if (smoothed.empty() || smoothed.depth() != CV_8U) return FOCALIX_ERR_INPUT;
    try {
        cv::Mat blurred;
        cv::GaussianBlur(smoothed, blurred, cv::Size(), focalix::tuning::kUsmSigma,
                         focalix::tuning::kUsmSigma, cv::BORDER_REPLICATE);
        const double a = focalix::tuning::kUsmAmount;
        // `result` may share its buffer with neither input, or be `smoothed` itself:
        // addWeighted reads each pixel before it writes it.
        cv::addWeighted(smoothed, 1.0 + a, blurred, -a, 0.0, result, CV_8U);
    } catch (const cv::Exception&) {
        return FOCALIX_ERR_FAILED;
    }
    return FOCALIX_OK;
}
