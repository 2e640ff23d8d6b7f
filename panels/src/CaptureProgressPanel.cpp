/*
 * Shows how far a capture has probably got, with timers running against an estimate made from the
 * exposure, the camera type and the resolutions. The start message computes the estimate and arms
 * the picture timer; the set message ends that picture and, in a time-lapse, starts the interval
 * timer. When the interval has run out, OnTimer arms the picture timer again by itself, and the
 * stop message ends both. The two phases share one step counter, so it goes back to 0 at each
 * change of phase.
 */
#include "CaptureProgressPanel.h"

#include "app/LiveMessages.h"

#include "skin/SkinCommon.h"
#include "skin/SkinEdit.h"
#include "skin/SkinSlider.h"
#include "skin/SkinWidgets.h"

#include <QLabel>

#include <algorithm>
#include <cstdlib>

namespace {

// Whole milliseconds of the exposure, never below 200.
std::uint32_t PictureMs(std::int64_t exposureUs)
{
    // A negative exposure becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned time.
    const auto t = static_cast<std::uint32_t>(std::max<std::int64_t>(exposureUs, 0) / 1000);
    return std::max<std::uint32_t>(t, 200);
}

bool IsPlainDriverType(int type)
{
    return type == CAMERA_TYPE_DRIVER_11 || type == CAMERA_TYPE_DRIVER_12 || type == CAMERA_TYPE_DRIVER_13;
}

// Uses one number both as the step count and as the timer period in milliseconds. The lower bound
// of 1 keeps OnTimer's division valid. The shortest picture time gives (200 + 500) / 100 = 7.
CaptureProgressEstimate Steady(std::uint32_t steps)
{
    const int max = std::max<int>(1, static_cast<int>(steps));
    return {max, static_cast<UINT>(max), true};
}

} // namespace

CaptureProgressEstimate EstimateCaptureStart(std::int64_t exposureUs, const CameraMgrParameter& mgr, int modelId,
                                             int flatFieldState)
{
    std::uint32_t t = PictureMs(exposureUs);
    const CaptureConfig& cfg = mgr.capture;
    // Denoise averages seven frames per still.
    if (cfg.allowGainTransfer && cfg.fluorescenceType == FLUO_CAPTURE_AVERAGE) t = (t + 500) * 7;
    const bool resChange = mgr.resPreview != mgr.resCapture;
    if (mgr.isSdkDevice) {
        if (resChange && (modelId == CAMERA_MODEL_17 || modelId == CAMERA_MODEL_24 || modelId == CAMERA_MODEL_25)) {
            // The resolutions differ here, so the index distance is at least 1 and k at least 2,
            // which keeps the division below valid. With t = 1000 and a distance of 1, a higher
            // capture index gives 500 and (500 + 6500) / 100 = 70 steps; a lower one gives 2000
            // and 85 steps.
            const auto k = static_cast<std::uint32_t>(std::abs(int(mgr.resCapture) - int(mgr.resPreview)) * 2.5);
            const std::uint32_t v = mgr.resCapture > mgr.resPreview ? t / k : t * k;
            return Steady((v + 6500) / 100);
        }
        return Steady((t + 500) / 100);
    }
    const int type = mgr.cameraType;
    if ((!IsPlainDriverType(type) && resChange) || cfg.allowGainTransfer) {
        const int extra = (cfg.allowGainTransfer || (flatFieldState && type == CAMERA_TYPE_DRIVER_9)) ? 70 : 25;
        // The time is rounded up to steps of 100 ms and the extra steps are added: 1000 ms gives
        // 10 + 25 = 35 steps, or 80 with the longer allowance. The bar keeps its old position
        // until the first tick.
        return {static_cast<int>((t + 99) / 100) + extra, 100, false};
    }
    return Steady(type == CAMERA_TYPE_DRIVER_9 ? (t + 3000) / 100 : (t + 500) / 100);
}

// Later pictures of a series leave out the denoise factor, the model-specific resolution formula
// and the gain transfer case of EstimateCaptureStart; the remaining arithmetic is the same.
CaptureProgressEstimate EstimateNextPicture(std::int64_t exposureUs, const CameraMgrParameter& mgr,
                                            int flatFieldState)
{
    const std::uint32_t t = PictureMs(exposureUs);
    if (mgr.isSdkDevice) return Steady((t + 500) / 100);
    const int type = mgr.cameraType;
    if (!IsPlainDriverType(type) && mgr.resPreview != mgr.resCapture) {
        const int extra = (flatFieldState && type == CAMERA_TYPE_DRIVER_9) ? 70 : 25;
        return {static_cast<int>((t + 99) / 100) + extra, 100, false};
    }
    return Steady(type == CAMERA_TYPE_DRIVER_9 ? (t + 3000) / 100 : (t + 500) / 100);
}

CCaptureProgressPanel::CCaptureProgressPanel(QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Arial"), 8)
{
    setObjectName(QStringLiteral("captureProgressPanel"));
    SetTemplateSize(132, 26);
    OnInitDialog();
}

CCaptureProgressPanel::~CCaptureProgressPanel()
{
    DestroyWindowHandle();
}

void CCaptureProgressPanel::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    m_complete = MakeSkinLabel(this, IDC_COMPLETE, QStringLiteral("Complete:"), MapDialogRect(30, 6, 32, 8));

    m_text = new CSkinEdit(this);
    m_text->Create(WS_VISIBLE, RECT::fromQRect(MapDialogRect(69, 5, 34, 12)), this, IDC_TEXT);
    m_text->SetBitmaps(294, 295);
    m_text->SetPassFocusOnClick(TRUE, nullptr);
    m_text->setReadOnly(true);

    m_bar = new CSkinSlider(this);
    m_bar->Create(WS_VISIBLE, RECT::fromQRect(MapDialogRect(13, 15, 108, 9)), this, IDC_BAR);
    m_bar->SetChannelBitmaps(168, 169, FALSE, SKIN_KEY_FROM_PIXEL, 0, 0);
    m_bar->SetRange(0, 100);
    m_bar->Enable(FALSE); // a read-out: the user does not drag it
}

QString CCaptureProgressPanel::Text() const
{
    return m_text->text();
}

void CCaptureProgressPanel::SetText(const QString& text)
{
    m_text->setText(text);
}

void CCaptureProgressPanel::RefreshLabel()
{
    // Redraws the transparent label over the skin.
    m_complete->setText(m_complete->text());
    update();
}

// The bar's range is in percent, whatever the number of steps. The step counter is not touched
// here, so a caller sets it to 0 first.
void CCaptureProgressPanel::Arm(const CaptureProgressEstimate& estimate)
{
    m_nProgressMax = estimate.max;
    m_bar->SetRange(0, 100);
    if (estimate.resetPosition) m_bar->SetPos(0);
    SetTimer(TIMER_PICTURE, estimate.periodMs);
}

LRESULT CCaptureProgressPanel::OnStartProgress(WPARAM, LPARAM)
{
    CameraParameter param;
    OscuraGetCurParameter(&param);
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    CameraInfo info;
    OscuraGetParameterInfo(&info, 1);
    RefreshLabel();
    SetText(QStringLiteral("0%"));
    m_nProgressStep = 0;
    // An interval left running from an earlier series would advance the same step counter as the
    // picture timer.
    KillTimer(TIMER_INTERVAL);
    Arm(EstimateCaptureStart(param.exposureTime, mgr, info.modelId, param.flatFieldState));
    return 0;
}

LRESULT CCaptureProgressPanel::OnSetProgress(WPARAM, LPARAM)
{
    RefreshLabel();
    m_nProgressStep = 0;
    KillTimer(TIMER_PICTURE);
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    if (mgr.capture.isLapse) {
        SetText(QStringLiteral("Interval"));
        // During the interval m_nProgressMax holds the timer period, not a step count, because the
        // interval counts to a fixed 100. A space of 5000 gives 50 ms, and anything below 200
        // gives 1. Arm overwrites the value for the next picture.
        m_nProgressMax = std::max<int>(1, static_cast<int>(mgr.capture.space / 100));
        SetTimer(TIMER_INTERVAL, static_cast<UINT>(m_nProgressMax));
    }
    return 0;
}

LRESULT CCaptureProgressPanel::OnStopProgress(WPARAM, LPARAM)
{
    KillTimer(TIMER_PICTURE);
    KillTimer(TIMER_INTERVAL);
    return 0;
}

void CCaptureProgressPanel::OnTimer(UINT_PTR id)
{
    if (id == TIMER_PICTURE) {
        RefreshLabel();
        ++m_nProgressStep;
        if (m_nProgressStep < m_nProgressMax) ++m_nProgressStep;
        else m_nProgressStep = m_nProgressMax;
        // The divisor is at least 1 on each path that sets it. At 100% the picture timer keeps
        // running and the bar stays full until a set or stop message arrives.
        const int percent = m_nProgressStep * 100 / m_nProgressMax;
        m_bar->SetPos(percent);
        SetText(QString::asprintf("%d%%", percent));
    } else if (id == TIMER_INTERVAL) {
        RefreshLabel();
        ++m_nProgressStep;
        if (m_nProgressStep < 100) ++m_nProgressStep;
        else m_nProgressStep = 100;
        m_bar->SetPos(m_nProgressStep);
        SetText(QStringLiteral("Interval"));
        if (m_nProgressStep >= 100) {
            // The interval timer must end before the picture timer takes over the step counter.
            // Exposure and resolutions are read again, so a change made during the interval counts
            // for the next picture.
            KillTimer(TIMER_INTERVAL);
            m_nProgressStep = 0;
            CameraParameter param;
            OscuraGetCurParameter(&param);
            CameraMgrParameter mgr;
            OscuraGetMgrParameter(&mgr);
            SetText(QStringLiteral("0%"));
            Arm(EstimateNextPicture(param.exposureTime, mgr, param.flatFieldState));
        }
    }
    CPanelDialog::OnTimer(id);
}

LRESULT CCaptureProgressPanel::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CAPTURE_BAR_START:
        return OnStartProgress(wParam, lParam);
    case WM_CAPTURE_BAR_SET:
        return OnSetProgress(wParam, lParam);
    case WM_CAPTURE_BAR_STOP:
        return OnStopProgress(wParam, lParam);
    default:
        return CPanelDialog::OnWindowMessage(message, wParam, lParam);
    }
}
