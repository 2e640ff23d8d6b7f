#include "ImageComposePanel.h"

#include "ImageFusionDlg.h"

#include "app/PageHosts.h"
#include "app/ShellFrame.h"

#include "skin/SkinButton.h"
#include "skin/SkinCommon.h"

CImageComposePanel::CImageComposePanel(IShellFrame* frame, QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Arial"), 8), m_frame(frame), m_runner(std::make_shared<CFusionRunner>()),
      m_clock(SystemFusionClock())
{
    setObjectName(QStringLiteral("imageComposePanel"));
    SetTemplateSize(132, 56);
    OnInitDialog();
}

CImageComposePanel::~CImageComposePanel()
{
    DestroyWindowHandle();
}

void CImageComposePanel::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    const auto button = [this](int id, const QString& text, int x, int y) {
        auto* b = new CSkinButton(this);
        b->Create(text, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(x, y, 46, 12)), this, id);
        b->SetBitmaps(194, 196, 195, 197, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        return b;
    };
    m_btnExtendDoF = button(IDC_EXTEND_DOF, QStringLiteral("Extend DoF"), 12, 14);
    m_btnStitching = button(IDC_STITCHING, QStringLiteral("Stitching"), 73, 14);
    m_btnHdr = button(IDC_HDR, QStringLiteral("HDR"), 12, 36);
    connect(m_btnExtendDoF, &QAbstractButton::clicked, this, [this] { OnExtendDoF(); });
    connect(m_btnStitching, &QAbstractButton::clicked, this, [this] { OnStitching(); });
    connect(m_btnHdr, &QAbstractButton::clicked, this, [this] { OnHdr(); });
    UpdateControlStates();
}

void CImageComposePanel::UpdateControlStates()
{
    m_btnExtendDoF->setEnabled(true);
    m_btnStitching->setEnabled(true);
    m_btnHdr->setEnabled(true);
}

void CImageComposePanel::OnExtendDoF()
{
    RunFusionDialog(FUSION_MODE_EDOF);
}

void CImageComposePanel::OnStitching()
{
    RunFusionDialog(FUSION_MODE_STITCH);
}

void CImageComposePanel::OnHdr()
{
    RunFusionDialog(FUSION_MODE_HDR);
}

void CImageComposePanel::RunFusionDialog(int mode)
{
    CImageFusionDlg dlg(m_frame, m_runner, m_clock);
    dlg.SetMode(mode);
    dlg.DoModal();
}

void BuildImageComposePanel(IShellFrame& frame)
{
    IImagePageHost* page = frame.ImagePageHost();
    if (!page) return;
    auto* panel = new CImageComposePanel(&frame, page->PageWindow());
    page->AttachSectionPanel(IImagePageHost::SECTION_COMPOSE, panel);
    page->Panels().compose = panel;
    frame.AddWorkerStop([runner = panel->Runner()] { runner->StopAndJoin(); });
}
