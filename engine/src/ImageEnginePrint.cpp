// The one-page print layout: up to four pictures fitted or scaled into cells of a
// 400 x 574 preview page, drawn in the print dialog and mapped onto the printer page.
#include "engine/ImageEngine.h"

#include "PaintHelpers.h"
#include "platform/Paths.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <climits>

namespace {

// Margins of the page area inside the preview (or, scaled, the printer page).
constexpr int kMarginLeft = 20;
constexpr int kMarginTop = 60;
constexpr int kMarginRight = 20;
constexpr int kMarginBottom = 40;
constexpr int kCaptionSpace = 20; // below every cell
constexpr int kCaptionTop = 3;    // caption band: cell bottom + 3 .. + 20
constexpr int kColumnGap = 10;    // between the two columns of four
constexpr int kFontHeight = 12;
constexpr int kCharWidth = 7;     // also the width a caption character is reckoned at
constexpr int kDateAbove = 40;    // the date's top above the page area
constexpr int kScreenDpi = 96;

// Pixels per preview pixel on the target, horizontal and vertical.
struct Step {
    int x = 1;
    int y = 1;
};

int ClampToInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

RECT Deflate(const RECT& r, int left, int top, int right, int bottom)
{
    return RECT{r.left + left, r.top + top, r.right - right, r.bottom - bottom};
}

// Size of every cell of n pictures in an area of w x h.
QSize CellSize(int n, int w, int h, Step s)
{
    if (n == 1) return QSize(w, h);
    if (n == 4) return QSize(w / 2 - 5 * s.x, h / 2 - kCaptionSpace * s.y);
    return QSize(w, h / n - kCaptionSpace * s.y);
}

RECT CellOf(int k, int n, const RECT& area, Step s)
{
    const int w = area.Width();
    const int h = area.Height();
    const QSize size = CellSize(n, w, h, s);
    if (n == 1) return area;
    if (n == 4) {
        const int left = (k % 2 == 0) ? area.left : area.left + size.width() + kColumnGap * s.x;
        // The lower row starts one (scaled) pixel above the middle.
        const int top = (k < 2) ? area.top : area.top + h / 2 - s.y;
        return RECT{left, top, left + size.width(), top + size.height()};
    }
    const int top = area.top + k * (h / n);
    return RECT{area.left, top, area.right, top + size.height()};
}

struct Placement {
    RECT image, clip, caption, cell;
};

Placement Place(int k, int n, const RECT& cell, int iw, int ih, Step s)
{
    const int cw = cell.Width();
    const int ch = cell.Height();
    const int x = cell.left + std::max(0, cw - iw) / 2;
    // The third of four sits one (scaled) pixel lower than the fourth.
    const int y = cell.top + (n == 4 && k == 2 ? s.y : 0) + std::max(0, ch - ih) / 2;
    Placement p;
    p.image = RECT{x, y, ClampToInt(static_cast<long long>(x) + iw), ClampToInt(static_cast<long long>(y) + ih)};
    // A picture larger than its cell is cut at the cell's right and bottom edges.
    p.clip = (iw <= cw && ih <= ch) ? p.image : RECT{0, 0, x + std::min(cw, iw), y + std::min(ch, ih)};
    p.caption = RECT{cell.left, cell.bottom + kCaptionTop * s.y, cell.right, cell.bottom + kCaptionSpace * s.y};
    p.cell = cell;
    return p;
}

void DrawTextAt(QPainter* painter, int x, int y, const QString& text)
{
    painter->drawText(QRect(x, y, 100000, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

// Borders, pictures, captions and the date, on the preview (page = false) or on the
// printer page; f = font factors.
void DrawLaidOut(QPainter* painter, const PrintSettings& settings, bool page, const RECT& area, Step f)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setFont(enginepaint::MakeFont(kFontHeight * f.y, kCharWidth * f.x, QStringLiteral("Arial")));
    painter->setBackgroundMode(Qt::TransparentMode);
    // A device context's own pen, brush and text colour.
    painter->setPen(QPen(Qt::black, 0));
    painter->setBrush(Qt::white);
    const int charWidth = kCharWidth * f.x;
    for (const PrintImageItem& item : settings.items) {
        const RECT& cell = page ? item.pageCellRect : item.previewCellRect;
        const RECT& image = page ? item.pageImageRect : item.previewImageRect;
        const RECT& clip = page ? item.pageClipRect : item.previewClipRect;
        const RECT& caption = page ? item.pageCaptionRect : item.previewCaptionRect;
        if (settings.showBorder) enginepaint::DrawGdiRectangle(painter, cell);
        enginepaint::DrawImagePart(painter, item.image, image.toQRect(), clip.toQRect());
        if (settings.showFileName) {
            const long long textWidth = static_cast<long long>(charWidth) * item.title.size();
            const long long x = std::max<long long>(caption.left, caption.left + (caption.Width() - textWidth) / 2);
            DrawTextAt(painter, ClampToInt(x), caption.top, item.title);
        }
    }
    if (settings.showDate) {
        const long long x = static_cast<long long>(area.right) - static_cast<long long>(charWidth) * settings.dateText.size();
        DrawTextAt(painter, ClampToInt(x), area.top - kDateAbove * f.y, settings.dateText);
    }
    painter->restore();
}

} // namespace

int PrintScaledSize(int side, int percent)
{
    const long long product = static_cast<long long>(side) * percent;
    if (product < 1) return 0;
    return ClampToInt((product - 1) / 100);
}

PrintPageMetrics PrintPageMetrics::FromDevice(const QPaintDevice& device)
{
    PrintPageMetrics m;
    m.horzRes = device.width();
    m.vertRes = device.height();
    m.logPixelsX = device.logicalDpiX();
    m.logPixelsY = device.logicalDpiY();
    return m;
}

BOOL CImageEngine::AddPrintImage(const QString& path)
{
    const QString ext = FindExtension(path).toLower();
    if (ext.isEmpty()) return FALSE;
    PrintImageItem item;
    item.path = path;
    const QString name = FileNameOf(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    item.title = dot >= 0 ? name.left(dot) : name;
    item.fixedMultiple = m_print.fixedMultiple;
    item.multiplePercent = m_print.multiplePercent;
    item.fitDirty = !m_print.fixedMultiple;
    if (!item.image.Load(path, FindType(ext))) return FALSE;

    const QDate today = m_printDate ? m_printDate() : QDate::currentDate();
    m_print.dateText = QString::asprintf("%d-%02d-%02d", today.year(), today.month(), today.day());
    m_print.layoutDirty = TRUE;
    m_print.fitDirty = TRUE;
    m_print.items.push_back(std::move(item));
    return TRUE;
}

void CImageEngine::ClearPrintImages()
{
    const RECT area = m_print.previewArea;
    m_print = PrintSettings();
    m_print.previewArea = area;
}

void CImageEngine::SetPrintArea(const RECT& area)
{
    if (area == m_print.previewArea) return;
    m_print.previewArea = area;
    // Cells computed for another area would be drawn in the wrong place.
    if (!m_print.items.empty()) {
        m_print.layoutDirty = TRUE;
        m_print.fitDirty = TRUE;
    }
}

void CImageEngine::SetPrintDateSource(std::function<QDate()> source)
{
    m_printDate = std::move(source);
}

void CImageEngine::FitPrintImages(int cellWidth, int cellHeight)
{
    for (PrintImageItem& item : m_print.items) {
        if (!item.fitDirty && item.fixedMultiple) continue;
        item.fitDirty = FALSE;
        if (!item.image.IsValid()) continue;
        const float rw = static_cast<float>(cellWidth) / static_cast<float>(item.image.GetWidth());
        const float rh = static_cast<float>(cellHeight) / static_cast<float>(item.image.GetHeight());
        // Never enlarged beyond 100 %, shrunk to fit the cell.
        item.multiplePercent = (rw > 1.0f && rh > 1.0f) ? 100 : static_cast<int>(std::min(rw, rh) * 100.0f);
    }
}

bool CImageEngine::PreparePrintLayout()
{
    const int n = GetPrintImageCount();
    if (n < 1 || n > kMaxPrintImages) return false;
    const RECT area = Deflate(m_print.previewArea, kMarginLeft, kMarginTop, kMarginRight, kMarginBottom);
    const QSize cell = CellSize(n, area.Width(), area.Height(), Step{});
    // An unset or too small preview area leaves no cell to draw into; the flags stay
    // set for when it is given.
    if (cell.width() <= 0 || cell.height() <= 0) return false;
    if (m_print.fitDirty) {
        m_print.fitDirty = FALSE;
        FitPrintImages(cell.width(), cell.height());
    }
    if (m_print.layoutDirty) {
        m_print.layoutDirty = FALSE;
        for (int k = 0; k < n; ++k) {
            PrintImageItem& item = m_print.items[static_cast<std::size_t>(k)];
            const int iw = PrintScaledSize(item.image.GetWidth(), item.multiplePercent);
            const int ih = PrintScaledSize(item.image.GetHeight(), item.multiplePercent);
            const Placement p = Place(k, n, CellOf(k, n, area, Step{}), iw, ih, Step{});
            item.previewImageRect = p.image;
            item.previewClipRect = p.clip;
            item.previewCaptionRect = p.caption;
            item.previewCellRect = p.cell;
        }
    }
    return true;
}

void CImageEngine::DrawPrintPreview(QPainter* painter)
{
    if (!painter || !PreparePrintLayout()) return;
    const RECT area = Deflate(m_print.previewArea, kMarginLeft, kMarginTop, kMarginRight, kMarginBottom);
    DrawLaidOut(painter, m_print, false, area, Step{});
}

void CImageEngine::DrawPrintPage(QPainter* painter, const PrintPageMetrics& metrics)
{
    // The page repeats the preview's layout, so that must be current first.
    if (!painter || !PreparePrintLayout()) return;
    const int n = GetPrintImageCount();
    // Factors below 1 (a page smaller than the preview, under 96 dpi) would shrink
    // the page and its fonts to nothing.
    const Step s{std::max(1, metrics.horzRes / m_print.previewArea.Width()),
                 std::max(1, metrics.vertRes / m_print.previewArea.Height())};
    const Step f{std::max(1, metrics.logPixelsX / kScreenDpi), std::max(1, metrics.logPixelsY / kScreenDpi)};
    const RECT page = Deflate(RECT{0, 0, metrics.horzRes, metrics.vertRes}, kMarginLeft * s.x, kMarginTop * s.y,
                              kMarginRight * s.x, kMarginBottom * s.y);
    const QSize cell = CellSize(n, page.Width(), page.Height(), s);
    if (cell.width() <= 0 || cell.height() <= 0) return;
    for (int k = 0; k < n; ++k) {
        PrintImageItem& item = m_print.items[static_cast<std::size_t>(k)];
        const int iw = ClampToInt(static_cast<long long>(s.x) * item.previewImageRect.Width());
        const int ih = ClampToInt(static_cast<long long>(s.y) * item.previewImageRect.Height());
        const Placement p = Place(k, n, CellOf(k, n, page, s), iw, ih, s);
        item.pageImageRect = p.image;
        item.pageClipRect = p.clip;
        item.pageCaptionRect = p.caption;
        item.pageCellRect = p.cell;
    }
    DrawLaidOut(painter, m_print, true, page, f);
}
