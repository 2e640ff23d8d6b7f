// Mean red, green and blue of a picture, every fourth pixel of every fourth row.
// Header only: the session probe, a program of its own without the test harness,
// measures its frames the same way as the tests that read its output.
#pragma once

#include <QImage>

#include <algorithm>
#include <array>

namespace testsupport {

inline std::array<double, 3> MeanRgb(const QImage& picture)
{
    std::array<double, 3> sum{0, 0, 0};
    int n = 0;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4, ++n) {
            const QRgb p = picture.pixel(x, y);
            sum[0] += qRed(p);
            sum[1] += qGreen(p);
            sum[2] += qBlue(p);
        }
    for (double& v : sum) v /= std::max(n, 1);
    return sum;
}

} // namespace testsupport
