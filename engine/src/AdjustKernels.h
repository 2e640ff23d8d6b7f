// Row-band kernels of the adjustment re-render. Each reads src and writes dst (made
// or reused at src's size and type; never src itself), optionally passing the input
// through a table first (pre) and the result through another (post), so the chained
// brightness, contrast, gamma and levels tables cost no pass of their own.
#pragma once

#include <opencv2/core.hpp>

// The program's unsharp mask with amount sigma (see CImageEngine::SharpenImage).
// False when work memory cannot be had; dst is then undefined.
bool SharpenPixels(const cv::Mat& src, cv::Mat& dst, float sigma, const uchar* pre, const uchar* post);

// Saturation + amount in HLS (0..255 scale) of a colour picture.
bool SaturatePixels(const cv::Mat& src, cv::Mat& dst, int amount, const uchar* pre, const uchar* post);

// Table look-up of every sample into dst.
bool LutPixels(const cv::Mat& src, cv::Mat& dst, const uchar* table);
