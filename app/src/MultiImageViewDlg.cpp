/*
 * Keeps a set of image panes whose number follows from the mode and places them in halves or
 * quarters of the window. CreatePanes builds the set but gives the panes no geometry; LayoutPanes
 * does that, run by a resize or called directly after new panes are made. The pointers GetPanes
 * hands out are good only until CreatePanes or DestroyPanes deletes the panes.
 */
#include "MultiImageViewDlg.h"

#include "ImagePaneDlg.h"

#include <QPainter>

#include <new>

CMultiImageViewDlg::CMultiImageViewDlg(QWidget* parent) : CPanelDialog(parent, QStringLiteral("Arial"), 8)
{
    setObjectName(QStringLiteral("multiImageView"));
    // Qt does not clear the background first, so paintEvent has to fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetTemplateSize(187, 94);
}

CMultiImageViewDlg::~CMultiImageViewDlg() = default;

int CMultiImageViewDlg::PaneCountForMode(int mode)
{
    switch (mode) {
    case MULTIVIEW_SIDE_BY_SIDE: return 2;
    case MULTIVIEW_GRID_2X2: return 4;
    default: return 0;
    }
}

BOOL CMultiImageViewDlg::CreatePanes(int mode)
{
    m_mode = mode;
    DestroyPanes();
    const int count = PaneCountForMode(mode);
    for (int i = 0; i < count; ++i) {
        auto* pane = new (std::nothrow) CImagePaneDlg(nullptr);
        if (!pane || !pane->Create(this)) {
            delete pane;
            // The panes made so far go too, so the set is either complete or empty; m_mode keeps
            // the requested mode all the same.
            DestroyPanes();
            return FALSE;
        }
        pane->setObjectName(QStringLiteral("imagePane%1").arg(i));
        pane->show();
        m_panes.push_back(pane);
    }
    return TRUE;
}

void CMultiImageViewDlg::DestroyPanes()
{
    for (CImagePaneDlg* pane : m_panes) delete pane;
    m_panes.clear();
}

void CMultiImageViewDlg::LayoutPanes()
{
    // Integer halves: a width of 801 gives two panes of 400 and leaves the last pixel column to
    // the background.
    const int w = width() / 2;
    const int h = height() / 2;
    if (m_mode == MULTIVIEW_SIDE_BY_SIDE && m_panes.size() == 2) {
        m_panes[0]->setGeometry(0, 0, w, height());
        m_panes[1]->setGeometry(w, 0, w, height());
    } else if (m_mode == MULTIVIEW_GRID_2X2 && m_panes.size() == 4) {
        m_panes[0]->setGeometry(0, 0, w, h);
        m_panes[1]->setGeometry(w, 0, w, h);
        m_panes[2]->setGeometry(0, h, w, h);
        m_panes[3]->setGeometry(w, h, w, h);
    }
    if (PaneCountForMode(m_mode) > 0)
        for (CImagePaneDlg* pane : m_panes) pane->UpdateLayout();
    update();
}

void CMultiImageViewDlg::GetPanes(std::vector<CImagePaneDlg*>& out) const
{
    out = m_panes;
}

void CMultiImageViewDlg::GetPanes(std::vector<IImagePaneRole*>& out) const
{
    // assign converts each pointer to its role interface, which a plain vector copy cannot do.
    out.assign(m_panes.begin(), m_panes.end());
}

void CMultiImageViewDlg::resizeEvent(QResizeEvent*)
{
    LayoutPanes();
}

void CMultiImageViewDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(189, 189, 189));
}
