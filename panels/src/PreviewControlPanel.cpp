/*
 * Keeps the preview buttons and read-outs in step with the camera library, whose manager
 * parameters decide what is enabled, shown and written on them. Clicks are passed on through the
 * page host to the roles of other panels, while window messages bring in the frame rate and the
 * exposure progress. Each refresh reads the library again; the only look remembered between
 * refreshes is which bitmap set the play button carries. The controls are created in the
 * constructor, so every later call can use them without a null test.
 */
#include "PreviewControlPanel.h"

#include "app/CapturePageHost.h"
#include "app/LiveMessages.h"

#include "Oscura.h"

#include "skin/SkinButton.h"
#include "skin/SkinCommon.h"
#include "skin/SkinWidgets.h"

#include "platform/StringTable.h"

#include <QLabel>

CPreviewControlPanel::CPreviewControlPanel(ICapturePageHost* page, QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Arial"), 8), m_page(page)
{
    setObjectName(QStringLiteral("previewControlPanel"));
    SetTemplateSize(132, 58);
    OnInitDialog();
}

CPreviewControlPanel::~CPreviewControlPanel()
{
    // While this body runs, virtual calls such as OnWindowMessage and OnTimer still reach this
    // class; once the base destructor has started they no longer do.
    DestroyWindowHandle();
}

QString CPreviewControlPanel::NoRateText()
{
    return QStringLiteral("fps");
}

void CPreviewControlPanel::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    const auto label = [this](int id, const QString& text, const QRect& rect, Qt::Alignment align) {
        QLabel* l = MakeSkinLabel(this, id, text, rect);
        l->setAlignment(align | Qt::AlignVCenter);
        return l;
    };
    m_rateLabel = label(IDC_RATE_LABEL, QStringLiteral("frame rate"), MapDialogRect(29, 5, 34, 8), Qt::AlignLeft);
    m_rate = label(IDC_RATE, NoRateText(), MapDialogRect(65, 5, 36, 8), Qt::AlignLeft);
    m_counter = label(IDC_COUNTER, QStringLiteral("0"), MapDialogRect(15, 46, 51, 8), Qt::AlignHCenter);

    m_btnCapture = new CSkinButton(this);
    m_btnCapture->Create(QStringLiteral("Capture"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                         RECT::fromQRect(MapDialogRect(14, 27, 52, 16)), this, IDC_CAPTURE);
    m_btnCapture->SetBitmaps(185, 187, 186, 188, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    m_btnCapture->SetAlignRight(TRUE);
    m_btnPlay = new CSkinButton(this);
    m_btnPlay->Create(QStringLiteral("Play"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                      RECT::fromQRect(MapDialogRect(77, 27, 40, 16)), this, IDC_PLAY);
    m_btnPlay->SetBitmaps(189, 193, 190, 192, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    connect(m_btnPlay, &QAbstractButton::clicked, this, [this] { OnPlay(); });
    connect(m_btnCapture, &QAbstractButton::clicked, this, [this] { OnCapture(); });
    // Has to stay last, because the refresh uses both buttons, the rate labels and the counter.
    UpdateControlStates();
}

void CPreviewControlPanel::UpdateControlStates()
{
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    const bool present = mgr.cameraType != CAMERA_TYPE_NONE;
    // Without a camera the preview counts as stopped, whatever runState says.
    const bool running = present && mgr.runState == RUN_STATE_PLAYING;
    // The bitmaps change only when the running state does. The caption test forces the first pass
    // through from OnInitDialog, when both flags are still false and the button carries its
    // literal caption.
    if (running != m_bRunningLook || m_btnPlay->text() == QStringLiteral("Play")) {
        if (running) m_btnPlay->SetBitmaps(380, 381, 383, 382, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        else m_btnPlay->SetBitmaps(189, 193, 190, 192, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        m_bRunningLook = running;
    }
    m_btnPlay->setText(LumiqoString(running ? 61475 : 61474));
    m_btnCapture->setEnabled(running && !mgr.capturing);
    m_btnPlay->setEnabled(present);
    // During a capture from a running preview the labels are left alone, so a caller's
    // ShowFrameRateLabels(FALSE) survives a refresh. In any other state they come back.
    if (!(running && mgr.capturing)) ShowFrameRateLabels(TRUE);
    // A stopped preview has no rate: the last one would read as if frames still came.
    if (!running) m_rate->setText(NoRateText());
    // The counter shows only while a capture runs that is not an AVI recording.
    if (!mgr.capturing) m_counter->hide();
    else m_counter->setVisible(mgr.capture.captureType != CAPTURE_FILE_AVI);
    update();
}

void CPreviewControlPanel::SetPlayCaption(const QString& caption)
{
    m_btnPlay->setText(caption);
}

void CPreviewControlPanel::ShowCounterLabel(BOOL show)
{
    m_counter->setVisible(show);
}

void CPreviewControlPanel::SetCounterText(const QString& text)
{
    m_counter->setText(text);
    // Paints at once instead of waiting for the event loop, so the count moves even while the
    // caller keeps this thread busy.
    m_counter->repaint();
}

void CPreviewControlPanel::ShowFrameRateLabels(BOOL show)
{
    m_rateLabel->setVisible(show);
    m_rate->setVisible(show);
}

void CPreviewControlPanel::EnableCaptureButton(BOOL enable)
{
    m_btnCapture->setEnabled(enable);
}

void CPreviewControlPanel::OnPlay()
{
    // With no page or no main control entry the click does nothing but refresh this panel.
    if (m_page)
        if (auto& p = m_page->Panels().mainControl) p.role->TogglePreview();
    UpdateControlStates();
}

void CPreviewControlPanel::OnCapture()
{
    if (m_page)
        if (auto& p = m_page->Panels().fileSave) p.role->StartCapture();
}

LRESULT CPreviewControlPanel::OnFrameRate(WPARAM wParam, LPARAM lParam)
{
    m_nFrameProgressPos = static_cast<int>(wParam);
    // The library's rate as it is; no model gets a rate it did not reach.
    m_rate->setText(QString::asprintf("%.1f fps", double(static_cast<float>(lParam) * 0.001f)));
    m_rate->repaint();
    return 0;
}

LRESULT CPreviewControlPanel::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_FRAME_RATE: {
        // A rate posted just before Stop arrives after it: a stopped preview shows none.
        CameraMgrParameter mgr;
        OscuraGetMgrParameter(&mgr);
        if (mgr.runState != RUN_STATE_PLAYING) return 0;
        return OnFrameRate(wParam, lParam);
    }
    case WM_FRAME_PROGRESS_START: {
        CameraParameter param;
        OscuraGetCurParameter(&param);
        // One progress step stands for 15 units of exposure time, so a value of 3000 gives a
        // maximum of 200. The position restarts at 1 for each exposure.
        m_nFrameProgressMax = static_cast<int>(param.exposureTime / 15);
        m_nFrameProgressPos = 1;
        SetTimer(TIMER_FRAME_PROGRESS, 10);
        return 0;
    }
    case WM_FRAME_PROGRESS_STOP:
        KillTimer(TIMER_FRAME_PROGRESS);
        return 0;
    default:
        return CPanelDialog::OnWindowMessage(message, wParam, lParam);
    }
}

void CPreviewControlPanel::OnTimer(UINT_PTR id)
{
    // The frame progress bar stays hidden: its position is kept, nothing is shown.
    if (id == TIMER_FRAME_PROGRESS && m_bFrameProgress)
        m_nFrameProgressPos = std::min(m_nFrameProgressPos + 1, m_nFrameProgressMax + 1);
}
