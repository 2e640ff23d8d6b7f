// The small charts of the camera panels, drawn by the library into the caller's
// painter: the level markers, the histogram of the live frame and the sensor
// temperature of the last five minutes. Lines follow the old device-context rule
// that a line stops one pixel short of its end point.
#include "CameraManager.h"

#include "OscuraStrings.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr UINT IDS_TEMPERATURE_SPAN = 72; // "5 min"

// Design width of the histogram in pixels.
constexpr int kHistogramColumns = 188;

// A vertical line from y0 towards y1, the end pixel left out.
void VerticalLine(QPainter& p, int x, int y0, int y1)
{
    if (y0 == y1)
        return;
    p.drawLine(x, y0, x, y1 + (y1 > y0 ? -1 : 1));
}

void HorizontalLine(QPainter& p, int x0, int x1, int y)
{
    if (x0 == x1)
        return;
    p.drawLine(x0, y, x1 + (x1 > x0 ? -1 : 1), y);
}

// Saves the painter's state and draws without antialiasing, pixel for pixel.
class CrispPainter {
public:
    explicit CrispPainter(QPainter& p) : m_p(p)
    {
        m_p.save();
        m_p.setRenderHint(QPainter::Antialiasing, false);
    }
    ~CrispPainter() { m_p.restore(); }
    CrispPainter(const CrispPainter&) = delete;
    CrispPainter& operator=(const CrispPainter&) = delete;

private:
    QPainter& m_p;
};

} // namespace

int CCameraManager::DrawHistogramFrame(QPainter* dc, RECT* rect)
{
    if (!dc || !rect)
        return OSCU_ERROR;
    if (m_live.RunState() != RUN_STATE_PLAYING)
        return OSCU_OK;
    const int c = std::clamp<int>(m_state.mgr.showChannel, 0, 3);
    const int m1 = std::clamp(int(m_state.mgr.levelsLow[c] * 0.73725), 0, kHistogramColumns);
    const int m2 = std::clamp(int(m_state.mgr.levelsHigh[c] * 0.73725), 0, kHistogramColumns);
    const int left = rect->left + 1;
    const float s = float(rect->right - left) * 0.005319149f;
    CrispPainter crisp(*dc);
    dc->setPen(QPen(Qt::black, 1, Qt::SolidLine));
    VerticalLine(*dc, left + int(float(m1) * s), rect->top + 1, rect->bottom - 1);
    dc->setPen(QPen(Qt::white, 1, Qt::SolidLine));
    VerticalLine(*dc, left + int(float(m2) * s), rect->top + 1, rect->bottom - 1);
    return OSCU_OK;
}

int CCameraManager::DrawHistogramData(QPainter* dc, RECT* rect)
{
    if (!m_device || !dc || !rect)
        return OSCU_ERROR;
    std::array<int, 256> counts{};
    m_device->GetLevelsCounts(counts.data());
    const int h = std::min(rect->bottom - rect->top, 100);
    if (m_live.RunState() != RUN_STATE_PLAYING)
        return OSCU_OK;
    std::int64_t total = 0;
    for (int c : counts)
        total += std::max(c, 0);
    const std::int64_t base = total >> 6;
    if (base == 0)
        return OSCU_ERROR;
    const int left = rect->left + 1;
    const int bottom = rect->bottom - 1;
    const float ratio = float(h) / float(base);
    CrispPainter crisp(*dc);
    dc->setPen(QPen(QColor(0, 0, 222), 1, Qt::SolidLine));
    // The bars fill the rectangle inside its one-pixel frame: the design's 188
    // columns in a rectangle of 190, fewer or more in another, so they never run
    // past a narrower rectangle the caller lines its level slider up with.
    const int columns = std::max(1, rect->right - 1 - left);
    for (int i = 0; i < columns; ++i) {
        // Each column stands for its share of the 256 bins and shows the fullest
        // of them.
        const int first = std::min(255, i * 256 / columns);
        const int end = std::max(first + 1, (i + 1) * 256 / columns);
        std::int64_t g = 0;
        for (int k = first; k < end; ++k)
            g = std::max<std::int64_t>(g, counts[std::size_t(k)]);
        int bar;
        if (g >= base)
            bar = h;
        else if (g == 0)
            bar = 0;
        else
            bar = std::min(int(float(g) * ratio) + 3, h);
        if (bar > 0)
            VerticalLine(*dc, left + i, bottom, bottom - bar);
    }
    return OSCU_OK;
}

int CCameraManager::DrawTemperature(QPainter* dc, RECT* rect)
{
    if (!dc || !rect)
        return OSCU_ERROR;
    const int left = rect->left, top = rect->top;
    CrispPainter crisp(*dc);

    // Axis, zero line and ticks with the caller's pen.
    VerticalLine(*dc, left + 172, top, top + 160);
    HorizontalLine(*dc, left, left + 172, top + 80);
    for (int y : {0, 40, 80, 120, 160})
        HorizontalLine(*dc, left + 170, left + 172, top + y);

    // Scale and time labels with the caller's font and text colour.
    dc->setBackgroundMode(Qt::TransparentMode);
    const int labelX = rect->right + 8;
    auto label = [&](const QString& text, int y0, int y1) {
        dc->drawText(QRect(labelX, y0, 40, y1 - y0), Qt::AlignHCenter | Qt::AlignTop, text);
    };
    label(QStringLiteral("40"), top - 6, top + 40);
    label(QStringLiteral("20"), top + 34, top + 74);
    label(QStringLiteral("0") + QChar(0x2103), top + 74, top + 114);
    label(QStringLiteral("-20"), top + 112, top + 152);
    label(QStringLiteral("-40"), top + 150, top + 190);
    const int timeTop = (rect->top + rect->bottom - 40) / 2;
    dc->drawText(QRect(rect->left, timeTop, 40, 40), Qt::AlignHCenter | Qt::AlignTop,
                 OscuraString(IDS_TEMPERATURE_SPAN));

    if (!m_state.savedInfo.hasCooling)
        return OSCU_OK;
    const auto history = m_temperature.History();
    // One pixel per half degree around the middle of the rectangle, kept inside the
    // chart's 160 pixels.
    const int mid = (rect->top + rect->bottom) / 2;
    auto yOf = [mid](int v) { return std::clamp(mid - v, mid - 80, mid + 80); };
    dc->setPen(QPen(QColor(0, 0, 222), 2, Qt::SolidLine));
    for (int i = 0; i + 1 < int(history.size()); ++i) {
        const int a = history[std::size_t(i)], b = history[std::size_t(i) + 1];
        if (a >= -275 && b >= -275)
            dc->drawLine(left + i, yOf(a), left + i + 1, yOf(b));
    }
    return OSCU_OK;
}
