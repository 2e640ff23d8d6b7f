/*
 * Keeps a child widget, the surface, at the size of the zoomed picture and scrolls by moving that
 * widget inside the pane. Opening, fitting and zooming end in UpdateLayout, which takes zoom and
 * size from the engine, sizes the surface, works out the scroll ranges and places it. Scroll bars
 * and left-button drags both store a new position with SetScrollPos and then shift the surface
 * with ScrollContent by the matching pixels; one without the other puts bar and picture out of
 * step. Painting runs the other way: the surface calls back into the pane, which lets its engine
 * draw. The engine exists only after Create.
 */
#include "ImagePaneDlg.h"

#include "MainFrame.h"
#include "PictureNames.h"
#include "ScrollSteps.h"

#include "engine/ImageEngine.h"

#include "skin/SkinCommon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const QColor kPaneGrey(189, 189, 189);

// One side of the surface: the zoomed size truncated, rounded down to a multiple of 4.
int SurfaceExtent(int size, float zoom)
{
    const float v = static_cast<float>(size) * zoom;
    // NaN, infinity and anything not above zero give 0. The upper limit is the largest float below
    // 2^31, because casting a larger one to int is undefined. For example, 333 at zoom 0.5 is
    // 166.5, cut to 166 and rounded down to 164.
    if (!std::isfinite(v) || v <= 0.0f) return 0;
    const int n = v >= 2147483520.0f ? 2147483520 : static_cast<int>(v);
    return std::max(0, n - n % 4);
}

} // namespace

// The drawing surface (static 1317): the picture is drawn into it, and scrolling
// moves it.
class CPaneSurface : public QWidget {
public:
    explicit CPaneSurface(CImagePaneDlg* pane) : QWidget(pane), m_pane(pane)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Mouse events fall through to the pane, so a drag is measured in pane coordinates, which
        // stay put while the surface moves.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_pane->PaintSurface(p);
    }

private:
    CImagePaneDlg* m_pane;
};

CImagePaneDlg::CImagePaneDlg(QWidget* parent) : CPanelDialog(parent, QStringLiteral("Arial"), 8)
{
    setObjectName(QStringLiteral("imagePane"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetTemplateSize(202, 109);
    // Made before the bars so that they, as later siblings, lie above a surface larger than the
    // client area.
    m_surface = new CPaneSurface(this);
    SetDlgCtrlID(m_surface, IDC_SURFACE);
    m_surface->setObjectName(QStringLiteral("paneSurface"));
    m_surface->setGeometry(0, 0, 0, 0);
    m_surface->hide();
    for (int bar = 0; bar < 2; ++bar) {
        m_bars[bar] = new QScrollBar(bar == 0 ? Qt::Horizontal : Qt::Vertical, this);
        m_bars[bar]->hide();
        connect(m_bars[bar], &QAbstractSlider::actionTriggered, this,
                [this, bar](int action) { OnScrollBarAction(bar, action); });
    }
}

CImagePaneDlg::~CImagePaneDlg()
{
    if (m_engine) CImageEngine::Destroy(m_engine);
}

// A second call returns TRUE and leaves the parent alone. setParent hides the pane, so it must be
// shown afterwards. If the engine could not be made, a later call tries again.
BOOL CImagePaneDlg::Create(QWidget* owner)
{
    if (m_engine) return TRUE;
    setParent(owner);
    m_engine = CImageEngine::Create();
    return m_engine ? TRUE : FALSE;
}

// --- Picture --------------------------------------------------------------------------------

int CImagePaneDlg::OpenImageFile(const QString& path, BOOL readFileInfo)
{
    if (!m_engine) return 0;
    const BOOL result = m_engine->OpenImage(path, readFileInfo);
    FitToWindow();
    return result;
}

void CImagePaneDlg::CloseImage()
{
    if (m_engine) m_engine->ReleaseImages();
}

void CImagePaneDlg::RepaintNow()
{
    m_surface->repaint();
}

void CImagePaneDlg::FitToWindow()
{
    if (!m_engine) return;
    // Fits to the whole pane rather than to ClientRect, so bars left over from the last zoom do
    // not shrink the target.
    m_engine->ZoomToFit(RECT{0, 0, width(), height()});
    UpdateLayout();
}

void CImagePaneDlg::SetZoom(float zoom)
{
    if (!m_engine) return;
    // With a picture open, UpdateLayout overwrites m_zoom with what the engine reports, so the
    // surface follows the engine's value even if it differs from the one asked for.
    m_zoom = zoom;
    m_engine->SetZoom(zoom);
    UpdateLayout();
}

float CImagePaneDlg::GetZoom() const
{
    return m_engine ? m_engine->GetZoom() : kDefaultZoom;
}

void CImagePaneDlg::Mirror()
{
    if (!m_engine) return;
    m_engine->Mirror();
    // Only a repaint follows, no new layout, so the surface keeps its place and the scroll
    // position survives.
    update();
    m_surface->update();
}

void CImagePaneDlg::Flip()
{
    if (!m_engine) return;
    m_engine->Flip();
    update();
    m_surface->update();
}

int CImagePaneDlg::OpenSelectedListImage()
{
    if (!m_engine) return 0;
    const CMainFrame* frame = CMainFrame::GetMainFrame();
    const ShellLinks* links = frame ? &frame->Links() : nullptr;
    int result = 0;
    if (links && links->thumbnailBar && links->thumbnailList) {
        const int index = links->thumbnailBar->GetPageItemIndex();
        QStringList paths;
        links->thumbnailList->GetFileList(paths);
        // The index comes from the strip and the paths from the list, so it is checked against
        // this list before use.
        if (index >= 0 && index < paths.size() && !IsVideoOrRawName(paths.at(index)))
            result = OpenImageFile(paths.at(index), FALSE);
    }
    if (!result) {
        m_surface->setGeometry(0, 0, 0, 0);
        const QRect client = ClientRect();
        SetScrollRanges(client.width(), client.height());
    }
    return result;
}

// --- Layout and scrolling -----------------------------------------------------------------------

void CImagePaneDlg::UpdateLayout()
{
    // Without a picture the surface and bars stay as they are. Otherwise the scroll position
    // returns to 0, because SetScrollRanges resets it; zooming or resizing does not keep the place
    // scrolled to.
    if (!m_engine || !m_engine->HasImage()) return;
    m_zoom = m_engine->GetZoom();
    int w = 0;
    int h = 0;
    m_engine->GetImageSize(w, h);
    const int sw = SurfaceExtent(w, m_zoom);
    const int sh = SurfaceExtent(h, m_zoom);
    // The picture is drawn at the surface's origin; a surface smaller than the pane
    // is centred in it, so the whole picture shows.
    m_surface->setGeometry(0, 0, sw, sh);
    m_surface->show();
    SetScrollRanges(sw, sh);
    // Read only after SetScrollRanges has settled which bars take room. A surface 300 wide in a
    // client 400 wide gets x = 50.
    const QRect client = ClientRect();
    m_surface->move(sw < client.width() ? (client.width() - sw) / 2 : 0,
                    sh < client.height() ? (client.height() - sh) / 2 : 0);
}

// Asks m_scroll, not the widgets, which bars are shown, so the answer is already right inside
// SetScrollRanges, before ApplyScrollBars has touched them.
QRect CImagePaneDlg::ClientRect() const
{
    const int vw = m_scroll[1].Visible() ? m_bars[1]->sizeHint().width() : 0;
    const int hh = m_scroll[0].Visible() ? m_bars[0]->sizeHint().height() : 0;
    return QRect(0, 0, std::max(0, width() - vw), std::max(0, height() - hh));
}

void CImagePaneDlg::SetScrollRanges(int width, int height)
{
    const int sizes[2] = {width, height};
    // Ranges count units of 10 pixels. A height of 600 gives max 59; with a page of 30, MaxPos is
    // 30, which is 300 pixels scrolled plus 300 in view.
    for (int bar = 0; bar < 2; ++bar) m_scroll[bar] = ScrollInfo{0, sizes[bar] / kScrollUnit - 1, 0, 0};
    // A shown bar narrows the client of the other one: settle both.
    for (int pass = 0; pass < 3; ++pass) {
        // Page starts at 0, so both bars first count as shown. With bars 20 thick, a 300 x 600
        // surface in a 400 x 300 pane gets pages 38 and 28; the horizontal bar (max 29) drops out,
        // and the next pass raises the vertical page to 30.
        const QRect client = ClientRect();
        m_scroll[0].page = client.width() / kScrollUnit;
        m_scroll[1].page = client.height() / kScrollUnit;
    }
    ApplyScrollBars();
    update();
    m_surface->update();
}

void CImagePaneDlg::ApplyScrollBars()
{
    m_settingBars = true;
    for (int bar = 0; bar < 2; ++bar) {
        const ScrollInfo& s = m_scroll[bar];
        QScrollBar* q = m_bars[bar];
        // MaxPos falls below min when the page covers the range (max 29, page 38 gives -8); the
        // range then collapses to the single value min.
        q->setRange(s.min, std::max(s.min, s.MaxPos()));
        q->setPageStep(std::max(1, s.page));
        q->setValue(s.pos);
        q->setVisible(s.Visible());
    }
    const int vw = m_bars[1]->sizeHint().width();
    const int hh = m_bars[0]->sizeHint().height();
    const bool hShown = m_scroll[0].Visible();
    const bool vShown = m_scroll[1].Visible();
    m_bars[0]->setGeometry(0, height() - hh, width() - (vShown ? vw : 0), hh);
    m_bars[1]->setGeometry(width() - vw, 0, vw, height() - (hShown ? hh : 0));
    m_settingBars = false;
}

// Takes pos unchecked, so callers clamp it first, and moves only the bar: the caller must follow
// with ScrollContent.
void CImagePaneDlg::SetScrollPos(int bar, int pos)
{
    m_scroll[bar].pos = pos;
    m_settingBars = true;
    m_bars[bar]->setValue(pos);
    m_settingBars = false;
}

void CImagePaneDlg::ScrollContent(int dx, int dy)
{
    if (dx == 0 && dy == 0) return;
    m_surface->move(m_surface->x() + dx, m_surface->y() + dy);
    update();
}

void CImagePaneDlg::OnScrollBarAction(int bar, int action)
{
    if (m_settingBars) return;
    // Qt has already moved the slider position for this action and adopts it as the value after
    // the signal. Putting back the pane's own position below makes the bar show the step really
    // taken.
    const int track = m_bars[bar]->sliderPosition();
    OnScroll(bar, ScrollCodeOfSliderAction(action), track);
    m_settingBars = true;
    m_bars[bar]->setSliderPosition(m_scroll[bar].pos);
    m_settingBars = false;
}

void CImagePaneDlg::OnHScroll(int code, int trackPos)
{
    OnScroll(0, code, trackPos);
}

void CImagePaneDlg::OnVScroll(int code, int trackPos)
{
    OnScroll(1, code, trackPos);
}

void CImagePaneDlg::OnScroll(int bar, int code, int trackPos)
{
    const ScrollInfo s = m_scroll[bar];
    // The thumb's release moves nothing: the tracking steps already did. A hidden bar
    // (the page covers the range) scrolls nothing at all.
    if (code == SB_THUMBPOSITION || code == SB_ENDSCROLL || !s.Visible()) return;
    // The Visible test above guarantees MaxPos is greater than min; std::clamp is undefined with
    // its bounds reversed.
    const int target = std::clamp(ScrollTarget(code, trackPos, s.min, s.MaxPos(), s.pos), s.min, s.MaxPos());
    if (target == s.pos) return;
    SetScrollPos(bar, target);
    // s is a copy and still holds the old position. Going from 3 to 5 gives -20, which moves the
    // picture up or left.
    const int delta = kScrollUnit * (s.pos - target);
    if (bar == 0) ScrollContent(delta, 0);
    else ScrollContent(0, delta);
}

// --- Mouse and painting -------------------------------------------------------------------------

void CImagePaneDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        m_dragStartX = p.x();
        m_dragStartY = p.y();
    }
    event->accept();
}

void CImagePaneDlg::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!(event->buttons() & Qt::LeftButton)) return;
    // The press point stays: every move glides again by the whole distance / 50.
    const QPoint p = event->position().toPoint();
    const int points[2] = {p.x(), p.y()};
    const int starts[2] = {m_dragStartX, m_dragStartY};
    for (int bar = 0; bar < 2; ++bar) {
        // Each axis is handled alone, so one at its limit does not stop the other. Dragging 120
        // pixels right gives 2 units: position 5 becomes 3 and the surface moves 20 pixels right.
        // Under 50 pixels nothing moves.
        const ScrollInfo s = m_scroll[bar];
        int d = std::abs(points[bar] - starts[bar]) / kGlideDivisor;
        int moveBy = 0;
        if (points[bar] > starts[bar]) {
            d = std::min(d, s.pos - s.min);
            if (d <= 0) continue;
            SetScrollPos(bar, s.pos - d);
            moveBy = kScrollUnit * d;
        } else {
            d = std::min(d, std::max(0, s.MaxPos() - s.pos));
            if (d <= 0) continue;
            SetScrollPos(bar, s.pos + d);
            moveBy = -kScrollUnit * d;
        }
        if (bar == 0) ScrollContent(moveBy, 0);
        else ScrollContent(0, moveBy);
    }
}

void CImagePaneDlg::resizeEvent(QResizeEvent*)
{
    // Done first because UpdateLayout returns early without a picture, and the bars would then
    // stay at the old edges.
    ApplyScrollBars();
    UpdateLayout();
}

void CImagePaneDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kPaneGrey);
}

void CImagePaneDlg::PaintSurface(QPainter& painter)
{
    // WA_OpaquePaintEvent keeps Qt from clearing the surface, so everything is filled here before
    // the engine draws over it.
    painter.fillRect(m_surface->rect(), kPaneGrey);
    if (m_engine) m_engine->DrawToWindow(RECT{0, 0, m_surface->width(), m_surface->height()}, &painter);
}
