/*
 * Paints a synthetic stained tissue picture for one camera model and viewing state, as 16-bit
 * samples with the bottom row first. RenderSpecimen fills a float buffer with the bright
 * background, multiplies in the cells, darkens along the fibres, converts to samples and blurs
 * last. Shapes come from MakeLayout in full-sensor pixels with a fixed seed, so the resolutions,
 * crops and flips of a model show the same scene. Colour sensors carry one Bayer channel per pixel
 * through these steps, while grey sensors carry three and mix them at the end.
 */
#include "Specimen.h"

#include <algorithm>
#include <cmath>

namespace sdksim {
namespace {

// Small deterministic generator (the specimen must not change between runs).
struct Rng {
    std::uint64_t s;
    // The added 1 keeps seed 0 from producing a zero state, from which the shifts and xors in next
    // could never leave.
    explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return std::uint32_t(s >> 16);
    }
    // Draws in steps of 1/100000 of the range, from a up to just below b.
    float uniform(float a, float b) { return a + (b - a) * float(next() % 100000) / 100000.f; }
};

// Depends on position alone, so a given sensor point gets the same grain in each render. The
// unsigned arithmetic wraps by design.
inline std::uint32_t Hash(std::uint32_t x, std::uint32_t y)
{
    std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u;
    h ^= h >> 13;
    h *= 0x85EBCA6Bu;
    h ^= h >> 16;
    return h;
}

struct Transmission {
    float c[3]; // blue, green, red
};

struct Cell {
    float cx, cy;       // full-sensor pixels
    float a, b;         // half axes
    float cosA, sinA;
    // Measured in half axes rather than pixels: a radius of 0.3 means 30 percent of each half
    // axis, so the nucleus is stretched like its cell.
    float nx, ny, nr;   // nucleus centre offset and radius (relative to the cell)
    Transmission body, rim, nucleus;
};

struct Layout {
    std::vector<Cell> cells;
    // A line through (x0, y0) along the unit vector (dx, dy), pushed sideways by a sine of the
    // distance travelled.
    struct Fibre {
        float x0, y0, dx, dy, amp, freq, phase, width;
    };
    std::vector<Fibre> fibres;
};

Layout MakeLayout(const SimModel& m)
{
    Layout l;
    // One generator feeds the whole layout, so adding, removing or reordering a draw changes
    // everything drawn after it.
    Rng rng(1234);
    // Sizes are tuned for a sensor 2592 pixels wide. At 1360 the scale is about 0.52, so half axes
    // run from about 18 to 50 pixels and cells fill a similar share of the picture.
    const float scale = float(m.fullWidth) / 2592.f;
    const int cellCount = 70;
    for (int i = 0; i < cellCount; ++i) {
        Cell c{};
        c.cx = rng.uniform(0.f, float(m.fullWidth));
        c.cy = rng.uniform(0.f, float(m.fullHeight));
        c.a = rng.uniform(35.f, 95.f) * scale;
        c.b = c.a * rng.uniform(0.6f, 0.95f);
        const float ang = rng.uniform(0.f, 3.14159f);
        c.cosA = std::cos(ang);
        c.sinA = std::sin(ang);
        c.nx = rng.uniform(-0.25f, 0.25f);
        c.ny = rng.uniform(-0.2f, 0.2f);
        c.nr = rng.uniform(0.3f, 0.45f);
        const float stain = rng.uniform(0.8f, 1.1f);
        // Eosin-like pink body, darker rim, haematoxylin-like purple nucleus.
        c.body = {{0.78f * stain, 0.58f * stain, 0.88f}};
        c.rim = {{0.55f, 0.36f, 0.62f}};
        c.nucleus = {{0.52f, 0.22f, 0.34f}};
        l.cells.push_back(c);
    }
    for (int i = 0; i < 7; ++i) {
        Layout::Fibre f{};
        f.x0 = rng.uniform(0.f, float(m.fullWidth));
        f.y0 = rng.uniform(0.f, float(m.fullHeight));
        const float ang = rng.uniform(0.f, 3.14159f);
        f.dx = std::cos(ang);
        f.dy = std::sin(ang);
        f.amp = rng.uniform(20.f, 120.f) * scale;
        // Divided by the scale because it is a rate per pixel, which keeps the number of waves
        // across the sensor about the same.
        f.freq = rng.uniform(0.002f, 0.01f) / scale;
        f.phase = rng.uniform(0.f, 6.28f);
        f.width = rng.uniform(1.5f, 3.5f) * scale;
        l.fibres.push_back(f);
    }
    return l;
}

// Rises smoothly from 0 at e0 to 1 at e1, passing 0.5 halfway. The two edges must differ, as their
// distance is a divisor.
inline float Smooth(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

// Box blur of one sample plane with the given step between samples of a plane.
void BlurPlane(std::vector<std::uint16_t>& img, int w, int h, int x0, int y0, int step, int radius)
{
    // Rounds up to count the samples of this plane: width 5, start 1 and step 2 give 2, namely
    // columns 1 and 3.
    const int pw = (w - x0 + step - 1) / step;
    const int ph = (h - y0 + step - 1) / step;
    if (pw <= 0 || ph <= 0 || radius <= 0) return;
    // Holds the unblurred line, since the sliding sum still has to subtract samples that have
    // already been overwritten in the image.
    std::vector<std::uint32_t> line(std::max(pw, ph));
    auto pass = [&](int count, int lines, auto at) {
        for (int l = 0; l < lines; ++l) {
            for (int i = 0; i < count; ++i) line[i] = at(l, i);
            std::uint64_t sum = 0;
            const int n = 2 * radius + 1;
            // Positions beyond the ends repeat the edge sample, so the window has n entries
            // everywhere and borders do not darken.
            for (int i = -radius; i <= radius; ++i) sum += line[std::clamp(i, 0, count - 1)];
            for (int i = 0; i < count; ++i) {
                at(l, i) = std::uint16_t(sum / n);
                // Moves the window one step, adding the sample that enters and removing the one
                // that leaves, so the cost does not grow with the radius.
                sum += line[std::min(i + radius + 1, count - 1)];
                sum -= line[std::max(i - radius, 0)];
            }
        }
    };
    // Rows first, then columns on the result, which together give a square box blur.
    pass(pw, ph, [&](int l, int i) -> std::uint16_t& { return img[std::size_t(y0 + l * step) * w + x0 + i * step]; });
    pass(ph, pw, [&](int l, int i) -> std::uint16_t& { return img[std::size_t(y0 + i * step) * w + x0 + l * step]; });
}

} // namespace

std::vector<std::uint16_t> RenderSpecimen(const SimModel& m, const SpecimenKey& key)
{
    if (key.resolution < 0 || key.resolution >= int(m.resolutions.size())) return {};
    const SimResolution& r = m.resolutions[std::size_t(key.resolution)];
    const int w = r.width, h = r.height;
    // Transmission per picture pixel, rows from the top: colour sensors need only the
    // Bayer channel each pixel sees, grey sensors all three (b, g, r) for their mix.
    const int planes = m.colour ? 1 : 3;
    std::vector<float> t(std::size_t(w) * h * planes);
    // Channel of a picture pixel on a colour sensor (stored rows run bottom-up).
    auto channelAt = [&](int x, int y) { return BayerChannel(h - 1 - y, x); };
    const float cxF = m.fullWidth * 0.5f, cyF = m.fullHeight * 0.5f;
    // Scales the squared distance to 1 at the sensor corners, where the vignetting below leaves 65
    // percent of the light.
    const float invR2 = 1.f / (cxF * cxF + cyF * cyF);

    // Gives the sensor position of a picture pixel's centre. With crop 16, bin 2 and width 1280, x
    // = 0 maps to 17, or to 2575 when flipped.
    auto fullX = [&](int x) { return r.cropX + (float(key.flipH ? w - 1 - x : x) + 0.5f) * r.bin; };
    auto fullY = [&](int y) { return r.cropY + (float(key.flipV ? h - 1 - y : y) + 0.5f) * r.bin; };

    // Bright field: vignetting, slow mottling and fine grain.
    std::vector<float> mottleX(w), mottleY(h), fx(w), fy(h);
    for (int x = 0; x < w; ++x) {
        fx[x] = fullX(x);
        // The mottling is a product of a column and a row factor, so sines are computed once per
        // column and row, not per pixel.
        mottleX[x] = std::sin(fx[x] * 7.f / m.fullWidth + 1.f);
    }
    for (int y = 0; y < h; ++y) {
        fy[y] = fullY(y);
        mottleY[y] = std::sin(fy[y] * 5.f / m.fullHeight + 2.f);
    }
    const float tint[3] = {0.90f, 0.95f, 0.97f};
    for (int y = 0; y < h; ++y) {
        float* row = &t[std::size_t(y) * w * planes];
        const float dy = fy[y] - cyF;
        for (int x = 0; x < w; ++x) {
            const float dx = fx[x] - cxF;
            const float vig = 1.f - 0.35f * (dx * dx + dy * dy) * invR2;
            // The hash byte is centred on zero, so grain changes brightness by at most 1.5 percent
            // either way.
            const float grain = 1.f + 0.03f * (float(Hash(std::uint32_t(fx[x]), std::uint32_t(fy[y])) & 255) / 255.f - 0.5f);
            const float base = vig * (1.f + 0.04f * mottleX[x] * mottleY[y]) * grain;
            if (planes == 1)
                row[x] = base * tint[channelAt(x, y)];
            else
                for (int c = 0; c < 3; ++c) row[x * 3 + c] = base * tint[c];
        }
    }

    const Layout layout = MakeLayout(m);
    // Map a full-sensor rectangle to the picture pixels it covers.
    auto pixelRange = [&](float lo, float hi, int n, int crop, bool flip, int& a, int& b) {
        // Widened by a pixel on each side; the distance tests in the callers decide exactly. A
        // shape outside the picture yields a > b, so their loops do not run.
        int p0 = int(std::floor((lo - crop) / r.bin)) - 1;
        int p1 = int(std::ceil((hi - crop) / r.bin)) + 1;
        p0 = std::max(p0, 0);
        p1 = std::min(p1, n - 1);
        // Mirroring swaps the ends: with n = 100, the range 10 to 20 becomes 79 to 89.
        if (flip) {
            const int q0 = n - 1 - p1, q1 = n - 1 - p0;
            p0 = q0;
            p1 = q1;
        }
        a = p0;
        b = p1;
    };

    for (const Cell& c : layout.cells) {
        // Has to stay above the 1.08 cut-off in the loop, or the soft cell edge would be clipped.
        const float ext = std::max(c.a, c.b) * 1.1f;
        int x0, x1, y0, y1;
        pixelRange(c.cx - ext, c.cx + ext, w, r.cropX, key.flipH, x0, x1);
        pixelRange(c.cy - ext, c.cy + ext, h, r.cropY, key.flipV, y0, y1);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float dx = fx[x] - c.cx, dy = fy[y] - c.cy;
                // Rotates into the cell's own axes and divides by the half axes, so d is 1 on the
                // outline.
                const float u = (dx * c.cosA + dy * c.sinA) / c.a;
                const float v = (-dx * c.sinA + dy * c.cosA) / c.b;
                const float d = std::sqrt(u * u + v * v);
                if (d > 1.08f) continue;
                const float inside = 1.f - Smooth(0.96f, 1.06f, d);
                const float rim = Smooth(0.78f, 0.95f, d) * inside;
                const float nu = (u - c.nx) / c.nr, nv = (v - c.ny) / c.nr;
                const float nd = std::sqrt(nu * nu + nv * nv);
                const float nucleus = 1.f - Smooth(0.85f, 1.f, nd);
                // Halving the coordinates gives blocks of 2x2 sensor pixels one shared hash, and
                // about one block in 32 becomes a darker granule.
                const std::uint32_t g = Hash(std::uint32_t(fx[x] * 0.5f), std::uint32_t(fy[y] * 0.5f));
                const float granule = (g & 31) == 0 ? 0.75f : 1.f;
                float* p = &t[(std::size_t(y) * w + x) * planes];
                const int k0 = planes == 1 ? channelAt(x, y) : 0;
                for (int i = 0; i < planes; ++i) {
                    const int k = k0 + i;
                    float tr = 1.f + inside * (c.body.c[k] * granule - 1.f);
                    // Dividing by the body colour cancels it where the rim is full: for red, 0.88
                    // * (0.62 / 0.88) leaves 0.62.
                    tr *= 1.f + rim * (c.rim.c[k] / c.body.c[k] - 1.f);
                    tr *= 1.f + nucleus * inside * (c.nucleus.c[k] - 1.f);
                    // Multiplying lets overlapping cells darken each other, as stacked layers of
                    // stain would.
                    p[i] *= tr;
                }
            }
        }
    }

    const Transmission fibre = {{0.55f, 0.50f, 0.45f}};
    for (const Layout::Fibre& f : layout.fibres) {
        // Longer than the sensor's diagonal, so walking this far both ways from the start point
        // crosses the whole sensor.
        const float len = float(m.fullWidth + m.fullHeight);
        // Half a picture pixel per step keeps neighbouring stamps close enough to form an unbroken
        // line.
        const float stepLen = std::max(0.5f * r.bin, 0.5f);
        const float px = -f.dy, py = f.dx;
        for (float s = -len; s < len; s += stepLen) {
            const float off = f.amp * std::sin(s * f.freq + f.phase);
            const float cx = f.x0 + f.dx * s + px * off, cy = f.y0 + f.dy * s + py * off;
            // The margin of 10 exceeds the largest fibre radius, about 6 pixels on a sensor 4608
            // wide, so stamps that reach the edge are still drawn.
            if (cx < -10 || cy < -10 || cx > m.fullWidth + 10 || cy > m.fullHeight + 10) continue;
            int x0, x1, y0, y1;
            pixelRange(cx - f.width, cx + f.width, w, r.cropX, key.flipH, x0, x1);
            pixelRange(cy - f.width, cy + f.width, h, r.cropY, key.flipV, y0, y1);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const float dx = fx[x] - cx, dy = fy[y] - cy;
                    if (dx * dx + dy * dy > f.width * f.width) continue;
                    float* p = &t[(std::size_t(y) * w + x) * planes];
                    const int k0 = planes == 1 ? channelAt(x, y) : 0;
                    // Stamps overlap along the curve: darken towards the fibre's colour only.
                    for (int i = 0; i < planes; ++i) p[i] = std::min(p[i], fibre.c[k0 + i] * (1.f + 0.1f * (k0 + i)));
                }
        }
    }

    std::vector<std::uint16_t> out(std::size_t(w) * h);
    for (int s = 0; s < h; ++s) {
        // The buffer runs from the top and the output from the bottom. Output row s reads buffer
        // row h - 1 - s, for which channelAt also used Bayer row s, so the channels agree.
        const float* row = &t[std::size_t(h - 1 - s) * w * planes];
        std::uint16_t* o = &out[std::size_t(s) * w];
        for (int x = 0; x < w; ++x) {
            const float* p = row + x * planes;
            float v;
            if (m.colour) {
                const int ch = BayerChannel(s, x);
                // Weakens red and blue as the sensor would; the model's factory gains undo this
                // for white.
                v = p[0] * (ch == 2 ? m.responseRed : ch == 0 ? m.responseBlue : 1.f);
            } else {
                v = 0.11f * p[0] + 0.59f * p[1] + 0.30f * p[2];
            }
            // Clamped before the cast, because converting a float outside the 16-bit range is
            // undefined.
            o[x] = std::uint16_t(std::clamp(v * kSpecimenWhite, 0.f, 65535.f));
        }
    }
    if (key.defocus > 0) {
        if (m.colour) {
            // Samples of one Bayer plane lie two pixels apart, so half the radius covers the same
            // distance. The minimum of 1 keeps a defocus of 1 from rounding to no blur.
            const int rad = std::max(1, key.defocus / 2);
            // Each of the four Bayer positions is blurred separately, since a blur across
            // neighbours would mix the colours.
            for (int y0 = 0; y0 < 2; ++y0)
                for (int x0 = 0; x0 < 2; ++x0) BlurPlane(out, w, h, x0, y0, 2, rad);
        } else {
            BlurPlane(out, w, h, 0, 0, 1, key.defocus);
        }
    }
    return out;
}

} // namespace sdksim
