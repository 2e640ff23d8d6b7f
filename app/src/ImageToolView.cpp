#include "ImageToolView.h"

#include "ImageToolBar.h"

CImageToolView::CImageToolView(CMainFrame* frame, QWidget* parent)
    : QWidget(parent), m_toolBar(new CImageToolBar(frame, this))
{
    setObjectName(QStringLiteral("imageToolView"));
    // The control pane shows the bar on the Browse and Image tabs.
    m_toolBar->hide();
}

CImageToolView::~CImageToolView() = default;

void CImageToolView::resizeEvent(QResizeEvent*)
{
    m_toolBar->setGeometry(rect());
}
