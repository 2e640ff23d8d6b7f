/*
 * Runs the camera panel of the Capture page: resolutions, exposure, white balance, play and stop,
 * cropping and camera removal. User actions arrive as Qt clicks or through OnWindowMessage, go to
 * the Oscura library, and the library's state is then read back so that the controls show what it
 * took. Neighbouring windows are looked up at call time and tested for null. Because OscuraUnInit
 * can report busy, stopping and removal are split into an attempt, a timer retry and a Finish
 * method that updates the windows. UpdateControlStates has to run before FillResolutionLists,
 * which narrows what the former enabled.
 */
#include "CameraControlPanel.h"
#include "CameraReads.h"

#include "PreviewControlPanel.h"

#include "app/CapturePageHost.h"
#include "app/LiveMessages.h"
#include "app/PageHosts.h"
#include "app/ShellEngine.h"
#include "app/ShellMessages.h"

#include "Oscura.h"

#include "skin/ScreenAreaDlg.h"
#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"
#include "skin/SkinFrameControls.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"
#include "skin/SkinWidgets.h"

#include "platform/SkinResources.h"
#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <algorithm>

// --- Construction -----------------------------------------------------------------------

namespace {

constexpr UINT IDS_RESOLUTION_WHILE_CAPTURING = 61860;

// Model 29 keeps capture index 1 (the device resolution it captures at) under its
// one capture entry: the list shows that entry rather than none.
void SelectCaptureEntry(CSkinComboBox* combo, int resCapture)
{
    // Clamps to the last entry: with one entry and resCapture 1, min(1, 0) selects entry 0. An
    // empty list gives -1. Only the display is clamped; the library's own index stays as it is.
    combo->SetCurSel(std::min(resCapture, combo->GetCount() - 1));
}

// Decides whether the Lock WB check box takes the place of the White Balance button. The listed
// models qualify whatever their camera type; a model not listed qualifies only through its type.
bool ModelShowsLockWb(int modelId, int cameraType)
{
    switch (modelId) {
    case CAMERA_MODEL_28:
    case CAMERA_MODEL_29:
    case CAMERA_MODEL_32:
    case CAMERA_MODEL_33:
    case CAMERA_MODEL_34:
        return true;
    default:
        return cameraType == CAMERA_TYPE_SENSILO_B;
    }
}

} // namespace

// Both frame and page may be null, so later code goes through accessors such as Page() and
// Preview() that test them. OnInitDialog is called from the constructor, so it is this class's
// version that runs, and the caption and picker are already set by then.
CCameraControlPanel::CCameraControlPanel(IShellFrame* frame, ICapturePageHost* page, QWidget* parent)
    : CPanelDialog(parent), m_frame(frame), m_page(page), m_pageWindow(page ? page->PageWindow() : nullptr),
      m_areaPicker(&DefaultAreaPicker)
{
    setObjectName(QStringLiteral("mainControlPanel"));
    SetTemplateSize(132, 145);
    m_strPlayCaption = LumiqoString(61474);
    OnInitDialog();
}

CCameraControlPanel::~CCameraControlPanel()
{
    DestroyWindowHandle();
}

// Creates all controls before anything reads them: UpdateControlStates, FillResolutionLists and
// UpdateData use the combo, slider and check box pointers without a null test. A new control they
// touch has to be created above the two calls at the end.
void CCameraControlPanel::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));

    MakeSkinLabel(this, IDC_PREVIEW_RES_LABEL, QStringLiteral("Preview Resolution"), MapDialogRect(7, 4, 100, 9));
    m_comboPreview = new CSkinComboBox(this);
    m_comboPreview->Create(CBS_DROPDOWNLIST | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(7, 14, 104, 12)),
                           this, IDC_PREVIEW_RES);
    m_comboPreview->SetBitmaps(303, 300, 302, 301);

    MakeSkinLabel(this, IDC_CAPTURE_RES_LABEL, QStringLiteral("Capture Resolution"), MapDialogRect(7, 30, 100, 9));
    m_comboCapture = new CSkinComboBox(this);
    m_comboCapture->Create(CBS_DROPDOWNLIST | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(7, 40, 104, 12)),
                           this, IDC_CAPTURE_RES);
    m_comboCapture->SetBitmaps(303, 300, 302, 301);

    m_checkResLock = new CSkinButton(this);
    m_checkResLock->Create(QString(), BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP,
                           RECT::fromQRect(MapDialogRect(115, 26, 12, 14)), this, IDC_RES_LOCK);
    m_checkResLock->SetBitmaps(175, 174, 0, 178, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 0);
    for (const auto& [id, bitmap, y] : {std::tuple{IDC_LOCK_MARK_PREVIEW, 177, 15}, std::tuple{IDC_LOCK_MARK_CAPTURE, 176, 41}}) {
        auto* mark = new QLabel(this);
        SetDlgCtrlID(mark, id);
        const QImage image = LoadSkinBitmap(bitmap);
        mark->setPixmap(QPixmap::fromImage(image));
        // The position comes from dialog units but the size from the bitmap's own pixels, so the
        // mark is not scaled. If the bitmap did not load, a 12 by 12 box keeps the geometry valid.
        mark->setGeometry(MapDialogRect(115, y, 10, 10).topLeft().x(), MapDialogRect(115, y, 10, 10).top(),
                          image.isNull() ? 12 : image.width(), image.isNull() ? 12 : image.height());
        // Starts hidden; FillResolutionLists and OnResolutionLock show both marks together,
        // following m_bResLock.
        mark->hide();
    }

    MakeSkinLabel(this, IDC_EXPOSURE_LABEL, QStringLiteral("Exposure"), MapDialogRect(7, 57, 46, 9));
    m_editExposure = new CSkinEdit(this);
    m_editExposure->Create(WS_VISIBLE, RECT::fromQRect(MapDialogRect(62, 55, 63, 11)), this, IDC_EXPOSURE_TIME);
    m_editExposure->SetBitmaps(294, 295);
    m_editExposure->SetPassFocusOnClick(TRUE, nullptr);
    // The field is a readout only: its text is written by ShowExposureTime, and the time is
    // changed with the slider.
    m_editExposure->setReadOnly(true);

    m_sliderExposure = new CSkinSlider(this);
    m_sliderExposure->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(7, 69, 118, 10)), this, IDC_EXPOSURE);
    m_sliderExposure->SetChannelBitmaps(168, 169, FALSE, SKIN_KEY_FROM_PIXEL, 0, 0);
    m_sliderExposure->SetThumbBitmaps(165, 165, TRUE, SKIN_KEY_FROM_PIXEL, 0, 0);

    m_checkAutoExposure = new CSkinButton(this);
    m_checkAutoExposure->Create(QString(), BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP,
                                RECT::fromQRect(MapDialogRect(7, 84, 10, 10)), this, IDC_AUTO_EXPOSURE);
    m_checkAutoExposure->SetBitmaps(180, 179, 0, 181, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    MakeSkinLabel(this, IDC_AUTO_EXPOSURE_LABEL, QStringLiteral("Auto Exposure"), MapDialogRect(20, 85, 70, 9));

    m_btnWhiteBalance = new CSkinButton(this);
    m_btnWhiteBalance->Create(QStringLiteral("White Balance"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                              RECT::fromQRect(MapDialogRect(7, 100, 56, 14)), this, IDC_WHITE_BALANCE);
    m_btnWhiteBalance->SetBitmaps(677, 676, 679, 678, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);

    m_checkLockWb = new CSkinButton(this);
    // Created without WS_VISIBLE because it lies over the left end of the White Balance button.
    // UpdateControlStates shows one of the two and hides the other, so they must be switched
    // together.
    m_checkLockWb->Create(QString(), BS_AUTOCHECKBOX | WS_TABSTOP, RECT::fromQRect(MapDialogRect(7, 102, 10, 10)),
                          this, IDC_LOCK_WB);
    m_checkLockWb->SetBitmaps(180, 179, 0, 181, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    MakeSkinLabel(this, IDC_LOCK_WB_LABEL, QStringLiteral("Lock WB"), MapDialogRect(20, 103, 40, 9))->hide();

    m_btnWbWizard = new CSkinButton(this);
    m_btnWbWizard->Create(QStringLiteral("WB Wizard"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                          RECT::fromQRect(MapDialogRect(69, 100, 56, 14)), this, IDC_WB_WIZARD);
    m_btnWbWizard->SetBitmaps(677, 676, 679, 678, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);

    m_btnDefault = new CSkinButton(this);
    m_btnDefault->Create(QStringLiteral("Default Setting"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                         RECT::fromQRect(MapDialogRect(7, 122, 118, 14)), this, IDC_DEFAULT);
    m_btnDefault->SetBitmaps(677, 676, 679, 678, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);

    // Qt emits clicked for a user's click but not for setChecked, unlike toggled. Connecting to
    // toggled instead could make a programmatic change of a check box run its handler and write to
    // the camera again.
    connect(m_checkResLock, &QAbstractButton::clicked, this, [this] { OnResolutionLock(); });
    connect(m_checkAutoExposure, &QAbstractButton::clicked, this, [this] { OnAutoExposure(); });
    connect(m_btnWhiteBalance, &QAbstractButton::clicked, this, [this] { OnWhiteBalance(); });
    connect(m_checkLockWb, &QAbstractButton::clicked, this, [this] { OnLockWb(); });
    connect(m_btnWbWizard, &QAbstractButton::clicked, this, [this] { OnWbWizard(); });
    connect(m_btnDefault, &QAbstractButton::clicked, this, [this] { OnDefaultSetting(); });

    // The order matters while a picture is live: UpdateControlStates enables the exposure
    // controls, and FillResolutionLists then disables the manual ones again if auto exposure, long
    // exposure or the exposure lock is on.
    UpdateControlStates();
    FillResolutionLists();
}

// Yields null both for an unknown id and for a control that is not a CSkinButton, so callers have
// to test the result.
CSkinButton* CCameraControlPanel::Button(int id) const
{
    return qobject_cast<CSkinButton*>(GetDlgItem(id));
}

void CCameraControlPanel::SetAreaPicker(AreaPicker picker)
{
    // CropArea calls m_areaPicker without testing it, so whatever is stored here has to be
    // callable.
    m_areaPicker = AreaPickerOrDefault(std::move(picker));
}

void CCameraControlPanel::ShowControl(int id, bool show)
{
    if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

void CCameraControlPanel::EnableControl(int id, bool enable)
{
    // The slider has an enable switch of its own besides the one of QWidget. Both are set here so
    // that they cannot disagree; code that enables the slider should come through this method.
    if (id == IDC_EXPOSURE) {
        m_sliderExposure->Enable(enable);
        m_sliderExposure->setEnabled(enable);
        return;
    }
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

// With true the check boxes are read into the members, with false the members are written to the
// check boxes. A click handler has to call it with true first, since until then the members still
// hold the values from before the click.
void CCameraControlPanel::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_bResLock = m_checkResLock->GetCheck();
        m_bAutoExposure = m_checkAutoExposure->GetCheck();
        m_bLockWb = m_checkLockWb->GetCheck();
    } else {
        m_checkResLock->SetCheck(m_bResLock ? 1 : 0);
        m_checkAutoExposure->SetCheck(m_bAutoExposure ? 1 : 0);
        m_checkLockWb->SetCheck(m_bLockWb ? 1 : 0);
    }
}

ILivePreviewRole* CCameraControlPanel::Preview() const
{
    // The role is fetched from the frame on each call and not kept, so a window that comes or goes
    // is noticed. Null means no frame or no such window; the other role accessors below work the
    // same way.
    return m_frame ? m_frame->Links().livePreview : nullptr;
}

ILiveOverlayRole* CCameraControlPanel::Overlay() const
{
    return m_frame ? m_frame->Links().liveOverlay : nullptr;
}

ILiveToolBarRole* CCameraControlPanel::ToolBar() const
{
    return m_frame ? m_frame->Links().liveToolBar : nullptr;
}

IMeasurePaletteRole* CCameraControlPanel::Palette() const
{
    return m_frame ? m_frame->Links().measurePalette : nullptr;
}

void CCameraControlPanel::RefreshLayerList()
{
    if (IImagePageHost* image = m_frame ? m_frame->ImagePageHost() : nullptr) image->RefreshLayerList();
}

void CCameraControlPanel::UpdateCaptionBar()
{
    if (ICaptionBarRole* bar = m_frame ? m_frame->Links().captionBar : nullptr) bar->UpdateCameraState();
}

ICapturePageHost* CCameraControlPanel::Page() const
{
    // m_page is handed out only while m_pageWindow is set, so the window pointer acts as the test
    // for the page. Use this method rather than m_page, which carries no such test.
    return m_pageWindow ? m_page : nullptr;
}

CapturePanels* CCameraControlPanel::Panels() const
{
    ICapturePageHost* page = Page();
    return page ? &page->Panels() : nullptr;
}

// --- Play and Stop ------------------------------------------------------------------------

void CCameraControlPanel::OnPlay()
{
    // A toggle on the library's run state, read anew at each call, not on a flag of the panel.
    // That is why two calls in a row can restart the picture.
    if (ReadMgr().runState != RUN_STATE_PLAYING) StartPreview();
    else StopPreview();
}

// Passes m_strPlayCaption on to the file save and preview control panels, so the caption has to be
// changed before this call. Either panel may be missing.
void CCameraControlPanel::SetPlayCaptions()
{
    if (CapturePanels* panels = Panels()) {
        if (auto& p = panels->fileSave) {
            p.role->UpdateButtonStates();
            p.role->SetPlayCaption(m_strPlayCaption);
        }
        if (auto& p = panels->previewControl) {
            p.role->UpdateControlStates();
            p.role->SetPlayCaption(m_strPlayCaption);
        }
    }
}

// The preview sets the scale and the overlay repeats each zoom step, so that drawings stay on the
// picture. The comparison pane and the tool bar read GetZoom only after ApplyZoom, when the scale
// is settled. Without a preview nothing is changed.
void CCameraControlPanel::FitLiveWindows(bool actualSize)
{
    ILivePreviewRole* preview = Preview();
    ILiveOverlayRole* overlay = Overlay();
    if (!preview) return;
    if (actualSize) {
        preview->ZoomActualSize();
        if (overlay) overlay->ZoomActualSize();
    } else {
        preview->ZoomFit();
        if (overlay) overlay->ZoomFit();
    }
    preview->ApplyZoom();
    if (overlay) overlay->UpdateScrollForImage();
    // The still beside the live picture keeps the live picture's scale.
    if (IComparisonPaneRole* pane = m_frame ? m_frame->Links().comparisonPane : nullptr) pane->SetZoom(preview->GetZoom());
    if (ILiveToolBarRole* bar = ToolBar()) bar->SetZoomText(preview->GetZoom());
}

void CCameraControlPanel::StartPreview()
{
    ILivePreviewRole* preview = Preview();
    const HWND surface = preview ? preview->DrawSurfaceHwnd() : nullptr;
    const HWND display = preview ? preview->DisplayHwnd() : nullptr;
    // The preview starts with the entry selected in the list, so callers that change the
    // resolution must set the selection first. A selection of -1 becomes index 0.
    const int resolution = std::max(0, m_comboPreview->GetCurSel());
    // Nothing of the panel has changed yet, so on failure a message is enough and the caption and
    // controls remain those of a stopped picture.
    if (OscuraInit(resolution, surface, display, 1) != OSCU_OK) {
        AfxMessageBox(61481, MB_OK);
        return;
    }
    OscuraParameterInit();
    // The caption for a running picture is set only once the library has started; FinishStop and
    // FinishCameraRemoval put 61474 back. SetPlayCaptions below hands it to the other panels.
    m_strPlayCaption = LumiqoString(61475);

    const CameraInfo info = ReadInfo();
    // Models 28 and 34 open at actual size, all others fitted to the window. This comes before the
    // tool bar sync and WriteMeasureCanvas, which takes its zoom from the preview.
    FitLiveWindows(info.modelId == CAMERA_MODEL_28 || info.modelId == CAMERA_MODEL_34);

    CapturePanels* panels = Panels();
    if (panels) PostMessage(panels->previewControl.hwnd, WM_FRAME_PROGRESS_START, 0, 0);
    if (ICapturePageHost* page = Page()) {
        page->RefreshAllPanels();
        page->PageWindow()->update();
    }
    SetPlayCaptions();
    if (ILiveToolBarRole* bar = ToolBar()) bar->SyncFromCamera();
    WriteMeasureCanvas();
    UpdateCaptionBar();
    if (IMeasurePaletteRole* palette = Palette()) palette->UpdateControlStates();
}

// Gives measurements on the live picture a document to work in: a blank canvas with the camera's
// image size is written to the data folder and opened through the frame. The measure target is
// switched to the overlay first and stays so even when a later step returns early.
void CCameraControlPanel::WriteMeasureCanvas()
{
    ShellEngine& engine = Engine();
    const QString canvas = engine.GetDataFolder() + QString::fromLatin1(kMeasureCanvasName);
    engine.SetMeasureTarget(MEASURE_TARGET_OVERLAY);
    int width = 640, height = 480;
    // Without the camera's size there is no canvas of its geometry to write.
    if (OscuraGetImageSize(&width, &height) != OSCU_OK || width <= 0 || height <= 0) return;
    if (!engine.WriteBlankCanvas(canvas, width, height)) return;

    // The open notice is switched off just for this one OpenDocument call. No return may be put
    // between the two calls, or later documents would open without their notice.
    engine.SetNotifyOnOpen(FALSE);
    if (m_frame) m_frame->OpenDocument(canvas);
    engine.SetNotifyOnOpen(TRUE);
    const ILivePreviewRole* preview = Preview();
    // The engine measures at the preview's scale, so this follows the fitting of the windows.
    // Without a preview the scale is 1.
    engine.SetZoom(preview ? preview->GetZoom() : 1.0f);
    if (m_frame) {
        if (IImageViewRole* view = m_frame->Links().imageView) view->UpdateScrollSizes();
        if (QWidget* view = m_frame->ImageView()) view->update();
    }
}

// Tells the progress displays and the file save panel to stop, ends a recording, and only then
// asks the library to release the camera. The stop messages are posted, so they are handled after
// this method has returned to the message loop.
void CCameraControlPanel::StopPreview()
{
    if (CapturePanels* panels = Panels()) {
        PostMessage(panels->previewControl.hwnd, WM_FRAME_PROGRESS_STOP, 0, 0);
        PostMessage(panels->captureProgressWnd, WM_CAPTURE_BAR_STOP, 0, 0);
        if (panels->fileSave) panels->fileSave.role->SetFeederStop();
    }
    // A recording ends as every recording ends, with its end notice (the file
    // reaches the strip, the Video button goes idle); stopping the stream alone
    // would finish the file without a word, also on a resolution change.
    const CameraMgrParameter mgr = ReadMgr();
    if (mgr.capturing && mgr.capture.captureType == CAPTURE_FILE_AVI) OscuraStopRecording();
    if (OscuraUnInit() == OSCU_BUSY) {
        // While the library is busy the caption and controls stay as they are for a running
        // picture. FinishStop is left to a later attempt, which the timer starts 200 ms from now.
        SetTimer(TIMER_STOP_RETRY, 200);
        return;
    }
    FinishStop();
}

// Runs only after the library has let the camera go. The new caption and control states are in
// place before the other panels refresh, since SetPlayCaptions passes on m_strPlayCaption.
void CCameraControlPanel::FinishStop()
{
    m_strPlayCaption = LumiqoString(61474);
    if (m_bCropped) RestoreArea();
    UpdateControlStates();
    if (ICapturePageHost* page = Page()) page->RefreshAllPanels();
    SetPlayCaptions();
    if (ILiveToolBarRole* bar = ToolBar()) bar->SyncFromCamera();
    if (CapturePanels* panels = Panels()) {
        if (panels->previewControl.window) panels->previewControl.window->show();
        if (panels->captureProgress) panels->captureProgress->hide();
    }
    if (ICapturePageHost* page = Page()) page->PageWindow()->repaint();
    UpdateCaptionBar();
    if (IMeasurePaletteRole* palette = Palette()) palette->UpdateControlStates();
}

// --- Control states -------------------------------------------------------------------------

void CCameraControlPanel::UpdateControlStates()
{
    const CameraInfo info = ReadInfo();
    const CameraMgrParameter mgr = ReadMgr();
    const bool present = mgr.cameraType != CAMERA_TYPE_NONE;
    // Three cases follow from this: with no camera everything is off, with a camera that is not
    // playing the resolution lists are usable but exposure and white balance are not, and with a
    // running picture those are on too.
    const bool live = present && mgr.runState == RUN_STATE_PLAYING;

    if (live) {
        for (int id : {IDC_AUTO_EXPOSURE, IDC_AUTO_EXPOSURE_LABEL, IDC_EXPOSURE_LABEL, IDC_EXPOSURE, IDC_EXPOSURE_TIME,
                       IDC_DEFAULT})
            EnableControl(id, true);
        EnableControl(IDC_WHITE_BALANCE, info.isColor != 0);
        EnableControl(IDC_WB_WIZARD, info.isColor != 0);
        const bool lockWb = ModelShowsLockWb(info.modelId, mgr.cameraType);
        ShowControl(IDC_LOCK_WB, lockWb);
        ShowControl(IDC_LOCK_WB_LABEL, lockWb);
        ShowControl(IDC_WHITE_BALANCE, !lockWb);
        // Under long exposure the slider and the time are switched off again after the loop
        // enabled them, and the slider keeps its previous range. Otherwise the range ends at the
        // camera's own maximum.
        if (mgr.longExposure) {
            EnableControl(IDC_EXPOSURE, false);
            EnableControl(IDC_EXPOSURE_TIME, false);
        } else {
            m_sliderExposure->SetRange(1, ExposureRangeOf(mgr, info).sliderMax, FALSE);
        }
    } else {
        for (int id : {IDC_AUTO_EXPOSURE, IDC_AUTO_EXPOSURE_LABEL, IDC_EXPOSURE_LABEL, IDC_EXPOSURE, IDC_EXPOSURE_TIME,
                       IDC_WHITE_BALANCE, IDC_WB_WIZARD, IDC_DEFAULT})
            EnableControl(id, false);
        ShowControl(IDC_LOCK_WB, false);
        ShowControl(IDC_LOCK_WB_LABEL, false);
        ShowControl(IDC_WHITE_BALANCE, true);
        // With no live picture there is no camera range in use, so the disabled slider gets a
        // fixed one, 1 to 10000.
        m_sliderExposure->SetRange(1, 10000, FALSE);
    }
    EnableControl(IDC_RES_LOCK, present && info.hasResLock);
    for (int id : {IDC_PREVIEW_RES, IDC_CAPTURE_RES, IDC_PREVIEW_RES_LABEL, IDC_CAPTURE_RES_LABEL})
        EnableControl(id, present);
    update();
}

void CCameraControlPanel::FillResolutionLists()
{
    m_comboPreview->ResetContent();
    m_comboCapture->ResetContent();
    // The library receives the window handle of each list, with 1 for the preview and 0 for the
    // capture resolutions. The selections are set afterwards because ResetContent has just emptied
    // both lists.
    OscuraRegisterpixel(m_comboPreview->GetSafeHwnd(), 1);
    OscuraRegisterpixel(m_comboCapture->GetSafeHwnd(), 0);
    const CameraMgrParameter mgr = ReadMgr();
    m_bResLock = mgr.resLock ? TRUE : FALSE;
    m_comboPreview->SetCurSel(mgr.resPreview);
    SelectCaptureEntry(m_comboCapture, mgr.resCapture);
    if (mgr.runState == RUN_STATE_PLAYING) {
        // "Auto Exposure" names its own check box, which stays usable: only the
        // manual exposure controls wait for it.
        const bool manual = !m_bAutoExposure && !mgr.longExposure && !mgr.aeLock;
        for (int id : {IDC_EXPOSURE_LABEL, IDC_EXPOSURE, IDC_EXPOSURE_TIME}) EnableControl(id, manual);
    }
    ShowControl(IDC_LOCK_MARK_PREVIEW, m_bResLock);
    ShowControl(IDC_LOCK_MARK_CAPTURE, m_bResLock);
    ShowExposureTime();
    UpdateData(false);
}

// Does more than white balance: it brings the exposure slider and time, the auto exposure check
// box and its timer, the flips and the white balance lock into line with the camera's parameters.
// UpdateData(false) comes last and writes the check boxes from the members set above it.
void CCameraControlPanel::UpdateWhiteBalanceState()
{
    const CameraMgrParameter mgr = ReadMgr();
    const CameraInfo info = ReadInfo();
    const CameraParameter param = ReadParameter();
    m_sliderExposure->SetPos(ExposureRangeOf(mgr, info).ToPosition(param.exposureTime));
    ShowExposureTime();
    m_bAutoExposure = param.aeState ? TRUE : FALSE;
    // The readout timer runs only while auto exposure is on and the picture is live, since only
    // then does the time change without the user. Turning either off stops it here or at the next
    // tick in FollowAutoExposure.
    if (m_bAutoExposure && mgr.runState == RUN_STATE_PLAYING)
        SetTimer(TIMER_AE_READOUT, kAeReadoutMs);
    else
        KillTimer(TIMER_AE_READOUT);
    // The flip toggles invert these members rather than asking the camera, so they have to be
    // taken from it here; otherwise the first toggle could repeat the state already set.
    m_bFlipH = param.mirrorH ? TRUE : FALSE;
    m_bFlipV = param.mirrorV ? TRUE : FALSE;
    if (mgr.sensorKind == SENSOR_KIND_HD || mgr.cameraType == CAMERA_TYPE_SENSILO_B) {
        m_btnWhiteBalance->setText(LumiqoString(param.awbState ? 61619 : 61618));
        // The lock is the opposite of automatic white balance: awbState 1 leaves the box
        // unchecked, awbState 0 checks it. For other cameras the button text and m_bLockWb are
        // left alone.
        m_bLockWb = param.awbState ? FALSE : TRUE;
    }
    UpdateData(false);
}

void CCameraControlPanel::ShowExposureTime()
{
    const CameraMgrParameter mgr = ReadMgr();
    const CameraInfo info = ReadInfo();
    const CameraParameter param = ReadParameter();
    const std::int64_t limit = ExposureRangeOf(mgr, info).limitUs;
    // The time shown never exceeds the range's limit: with a limit of 2,000,000 and a stored time
    // of 2,500,000 the field shows 2,000,000. Only the text is cut, not the stored parameter. The
    // casts are needed because std::min takes two values of one type.
    const std::uint64_t t = std::min(static_cast<std::uint64_t>(param.exposureTime), static_cast<std::uint64_t>(limit));
    m_editExposure->setText(FormatExposureTime(t));
}

// Called at each tick of the readout timer to move the slider and the time along with the camera.
// It stops its own timer once auto exposure is no longer live, so no other code has to.
void CCameraControlPanel::FollowAutoExposure()
{
    const CameraMgrParameter mgr = ReadMgr();
    const CameraParameter param = ReadParameter();
    if (!AutoExposureLive(mgr, param)) {
        KillTimer(TIMER_AE_READOUT);
        return;
    }
    m_sliderExposure->SetPos(ExposureRangeOf(mgr, ReadInfo()).ToPosition(param.exposureTime));
    ShowExposureTime();
}

// --- Resolutions ------------------------------------------------------------------------------

void CCameraControlPanel::OnResolutionLock()
{
    UpdateData(true);
    OscuraSetResLockState(m_bResLock);
    ShowControl(IDC_LOCK_MARK_PREVIEW, m_bResLock);
    ShowControl(IDC_LOCK_MARK_CAPTURE, m_bResLock);
    // The library may answer a lock change by moving a resolution, so both selections are taken
    // from its state and not from what the lists showed.
    const CameraMgrParameter mgr = ReadMgr();
    m_comboPreview->SetCurSel(mgr.resPreview);
    SelectCaptureEntry(m_comboCapture, mgr.resCapture);
    m_comboPreview->update();
    m_comboCapture->update();
}

void CCameraControlPanel::OnPreviewResolutionChanged()
{
    UpdateData(true);
    OscuraSetResPreview(m_comboPreview->GetCurSel());
    const CameraMgrParameter mgr = ReadMgr();
    const CameraInfo info = ReadInfo();
    // The library may move the capture resolution along with the preview, so its value is read
    // back before the run state decides whether a restart is needed. With no running picture the
    // new selection simply waits for the next start.
    SelectCaptureEntry(m_comboCapture, mgr.resCapture);
    if (mgr.runState != RUN_STATE_PLAYING) return;
    if (info.modelId == CAMERA_MODEL_32 || info.modelId == CAMERA_MODEL_33) {
        // The preview keeps running; only the live windows are fitted again.
        FitLiveWindows(false);
        if (CapturePanels* panels = Panels()) PostMessage(panels->previewControl.hwnd, WM_FRAME_PROGRESS_START, 0, 0);
        if (ICapturePageHost* page = Page()) {
            page->RefreshAllPanels();
            page->PageWindow()->update();
        }
        if (ILiveToolBarRole* bar = ToolBar()) bar->SyncFromCamera();
        WriteMeasureCanvas();
        return;
    }
    // The picture is playing here, so the first call goes to StopPreview. The second reads the run
    // state again and, once the stream has ended, starts it with the resolution now selected in
    // the list.
    OnPlay();
    OnPlay();
}

void CCameraControlPanel::OnCaptureResolutionChanged()
{
    UpdateData(true);
    const int previewBefore = m_comboPreview->GetCurSel();
    OscuraSetResCapture(m_comboCapture->GetCurSel());
    const CameraMgrParameter mgr = ReadMgr();
    // The selection must be set before the restart, because StartPreview reads it from this list.
    // Example: the preview was at 0 and the new capture entry moves it to 2; 2 differs from 0, so
    // the picture restarts at 2. Had it stayed at 0, the running picture would go on untouched.
    m_comboPreview->SetCurSel(mgr.resPreview);
    if (mgr.runState == RUN_STATE_PLAYING && mgr.resPreview != previewBefore) {
        OnPlay();
        OnPlay();
    }
}

bool CCameraControlPanel::RefuseResolutionChangeWhileCapturing()
{
    // A new resolution restarts the live picture, which would cut a still capture
    // or a timed series off without a word: the lists go back to the resolutions in
    // use and the user is told why. (A recording ends with its notice instead.)
    const CameraMgrParameter mgr = ReadMgr();
    if (!mgr.capturing || mgr.capture.captureType == CAPTURE_FILE_AVI) return false;
    // The list already shows the user's new pick, but the library has not been told of it, so its
    // state still holds the resolutions in use.
    m_comboPreview->SetCurSel(mgr.resPreview);
    SelectCaptureEntry(m_comboCapture, mgr.resCapture);
    m_comboPreview->update();
    m_comboCapture->update();
    AfxMessageBox(IDS_RESOLUTION_WHILE_CAPTURING, MB_OK | MB_ICONINFORMATION);
    return true;
}

// Handles picks by the user and those made by SelectResolutions, so both pass the same refusal.
// The test comes before any library call; after that a change could no longer be taken back by
// resetting the lists.
void CCameraControlPanel::OnComboSelChange(int id)
{
    if ((id == IDC_PREVIEW_RES || id == IDC_CAPTURE_RES) && RefuseResolutionChangeWhileCapturing()) return;
    if (id == IDC_PREVIEW_RES) {
        OnPreviewResolutionChanged();
        m_comboPreview->update();
        m_comboCapture->update();
        Engine().ClearMeasurements();
        RefreshLayerList();
        if (CapturePanels* panels = Panels()) {
            if (auto& p = panels->exposure) {
                p.role->LoadFromCamera();
                p.role->RefreshFromCamera();
                p.window->update();
            }
        }
        // Order counts: UpdateControlStates sets the slider's range and enables the controls,
        // FillResolutionLists narrows them for auto exposure, and UpdateWhiteBalanceState then
        // places the slider within the new range.
        UpdateControlStates();
        FillResolutionLists();
        UpdateWhiteBalanceState();
    } else if (id == IDC_CAPTURE_RES) {
        OnCaptureResolutionChanged();
        m_comboPreview->update();
        m_comboCapture->update();
        if (CapturePanels* panels = Panels())
            if (panels->fileSave) panels->fileSave.role->CaptureEntryChanged();
    }
}

void CCameraControlPanel::SelectSecondLastPreviewResolution()
{
    // With three entries the target is index 1: a selection of 0 moves to 1, while 1 and 2 stay.
    // With fewer than two entries the target is negative and nothing happens.
    const int target = m_comboPreview->GetCount() - 2;
    if (target < 0 || m_comboPreview->GetCurSel() >= target) return;
    m_comboPreview->SetCurSel(target);
    OnPreviewResolutionChanged();
}

void CCameraControlPanel::SelectResolutions(int preview, int capture)
{
    if (preview >= 0 && preview < m_comboPreview->GetCount() && m_comboPreview->GetCurSel() != preview) {
        m_comboPreview->SetCurSel(preview);
        OnComboSelChange(IDC_PREVIEW_RES);
    }
    // The state is read after the preview step, since that step may already have moved the capture
    // resolution to the wanted one. An index outside its list, such as -1, leaves that resolution
    // as it is.
    if (ReadMgr().resCapture != capture && capture >= 0 && capture < m_comboCapture->GetCount()) {
        m_comboCapture->SetCurSel(capture);
        OnComboSelChange(IDC_CAPTURE_RES);
    }
}

// --- Exposure -------------------------------------------------------------------------------

void CCameraControlPanel::OnExposureSlider(int position)
{
    const CameraMgrParameter mgr = ReadMgr();
    const CameraInfo info = ReadInfo();
    const std::int64_t time = ExposureRangeOf(mgr, info).ToMicroseconds(position);
    if (mgr.cameraType == CAMERA_TYPE_DRIVER_11 || mgr.cameraType == CAMERA_TYPE_DRIVER_12 ||
        mgr.cameraType == CAMERA_TYPE_DRIVER_13) {
        // Stored at once, applied 200 ms after the last step.
        OscuraSetExposureTimeMS(time, 0);
        // Each further step sets the same timer again, so a drag leads to one apply after it
        // pauses and not to one per step. The time is read back from the library when the timer
        // fires.
        SetTimer(TIMER_EXPOSURE_APPLY, 200);
    } else {
        OscuraSetExposureTimeMS(time, 1);
        if (CapturePanels* panels = Panels()) PostMessage(panels->previewControl.hwnd, WM_FRAME_PROGRESS_START, 0, 0);
    }
    ShowExposureTime();
    if (CapturePanels* panels = Panels())
        if (auto& p = panels->exposure) p.role->LoadFromCamera();
}

// The lock is released along with the change of auto exposure. UpdateWhiteBalanceState comes
// before FillResolutionLists because it reads m_bAutoExposure back from the camera, and the latter
// uses that value to enable or disable the manual controls.
void CCameraControlPanel::OnAutoExposure()
{
    UpdateData(true);
    OscuraSetAeState(m_bAutoExposure);
    OscuraSetAELock(0);
    UpdateWhiteBalanceState();
    FillResolutionLists();
    if (CapturePanels* panels = Panels()) {
        if (auto& p = panels->exposure) {
            p.role->LoadFromCamera();
            p.role->RefreshFromCamera();
        }
    }
    update();
}

// --- White balance and defaults -------------------------------------------------------------

void CCameraControlPanel::OnWhiteBalance()
{
    // The colour panel does the work, so that its own button and this one share a single path.
    // Without that panel the click has no effect.
    if (CapturePanels* panels = Panels())
        if (auto& p = panels->colorControl) p.role->OnWhiteBalance();
}

void CCameraControlPanel::OnLockWb()
{
    UpdateData(true);
    OnWhiteBalance();
}

// Keeps at most one wizard: a second click shows the existing one again. Without a factory, or if
// the factory returns null, nothing opens.
void CCameraControlPanel::OnWbWizard()
{
    if (m_pWizard) {
        m_pWizard->show();
        return;
    }
    if (!m_wizardFactory) return;
    QWidget* wizard = m_wizardFactory(this);
    if (!wizard) return;
    m_pWizard = wizard;
    if (QWidget* main = m_frame ? m_frame->FrameWindow() : nullptr) {
        const QRect m = main->frameGeometry();
        // Centred on the main window only if it is smaller in both directions. Example: a frame at
        // (100, 50) of 1200 by 800 and a wizard of 400 by 300 give x = 100 + 400 = 500 and y = 50
        // + 250 = 300.
        if (wizard->width() < m.width() && wizard->height() < m.height())
            wizard->move(m.left() + (m.width() - wizard->width()) / 2, m.top() + (m.height() - wizard->height()) / 2);
    }
    wizard->show();
    wizard->raise();
}

LRESULT CCameraControlPanel::OnWbWizardClosed()
{
    if (m_pWizard) {
        // The wizard is destroyed and the pointer cleared, so the next OnWbWizard builds a new one
        // rather than showing the old one with its former state.
        delete m_pWizard.data();
        m_pWizard = nullptr;
    }
    return 0;
}

void CCameraControlPanel::OnDefaultSetting()
{
    OscuraParameterDefault(0);
    // Auto exposure is switched on and its lock released after the defaults are loaded, so these
    // two hold whatever the defaults contain. The panels refresh last and read the final values.
    OscuraSetAeState(1);
    OscuraSetAELock(0);
    if (ICapturePageHost* page = Page()) page->RefreshAllPanels();
    if (ILiveToolBarRole* bar = ToolBar()) bar->SyncFromCamera();
}

// --- Flips and region of interest -----------------------------------------------------------

void CCameraControlPanel::ToggleHorizontalFlip()
{
    // Without a running picture the request is dropped and the member stays unchanged, so it
    // cannot drift from the camera. The first argument of OscuraSetMirror selects the direction: 0
    // here, 1 for the vertical flip.
    if (ReadMgr().runState != RUN_STATE_PLAYING) return;
    m_bFlipH = m_bFlipH ? FALSE : TRUE;
    OscuraSetMirror(0, m_bFlipH);
}

void CCameraControlPanel::ToggleVerticalFlip()
{
    if (ReadMgr().runState != RUN_STATE_PLAYING) return;
    m_bFlipV = m_bFlipV ? FALSE : TRUE;
    OscuraSetMirror(1, m_bFlipV);
}

void CCameraControlPanel::CropFromToolBar()
{
    if (ReadMgr().runState == RUN_STATE_PLAYING) CropArea();
}

void CCameraControlPanel::RestoreFromToolBar()
{
    if (ReadMgr().runState == RUN_STATE_PLAYING) RestoreArea();
}

void CCameraControlPanel::CropArea()
{
    m_bCropped = TRUE;
    ILivePreviewRole* preview = Preview();
    IFocusMeterRole* meter = m_frame ? m_frame->Links().focusMeter : nullptr;
    if (!preview) {
        m_bCropped = FALSE;
        return;
    }
    const QRect surface = preview->SurfaceScreenRect();
    const QRect window = preview->WindowScreenRect();
    // The selectable area is the visible part of the picture. Example across: the window starts at
    // 100 and is 800 wide, the scrolled surface starts at 50 and is 2000 wide. Then left is 100
    // and the width is min(50 + 2000 - 100, 800) = 800; a vertical scroll bar of 17 cuts it to
    // 783, so the bounds run from 100 to 883.
    const int left = std::max(surface.left(), window.left());
    const int top = std::max(surface.top(), window.top());
    int width = std::min(surface.left() + surface.width() - left, window.width());
    int height = std::min(surface.top() + surface.height() - top, window.height());
    int hBar = 0, vBar = 0;
    preview->GetScrollState(&hBar, &vBar);
    if (ILiveOverlayRole* overlay = Overlay()) overlay->GetScrollNeeded(&hBar, &vBar);
    const int barExtent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // A vertical bar takes its space from the width and a horizontal one from the height, which is
    // why the flags look crossed.
    if (vBar) width = std::min(width, window.width() - barExtent);
    if (hBar) height = std::min(height, window.height() - barExtent);
    // A negative extent, as when surface and window do not overlap, becomes 0, so right is never
    // less than left nor bottom less than top.
    const RECT bounds{left, top, left + std::max(0, width), top + std::max(0, height)};

    RECT selection{};
    // The library refuses a region while it records (the video keeps one frame
    // size): the picture stays as it is and so does the panel.
    if (m_areaPicker(bounds, &selection) == IDOK && OscuraCropImage(&selection) == OSCU_OK) {
        ILiveOverlayRole* overlay = Overlay();
        preview->ZoomFit();
        if (overlay) overlay->ZoomFit();
        preview->ApplyZoomToShowRect();
        if (overlay) overlay->ApplyZoom();
        preview->Invalidate();
        // The label says the scale the region is drawn at.
        if (ILiveToolBarRole* bar = ToolBar()) bar->SetZoomText(preview->GetZoom());
        // Existing measurements belong to the picture as it was before the crop, so they are
        // cleared and the layer list is refreshed to match.
        Engine().ClearMeasurements();
        RefreshLayerList();
        if (IMeasurePaletteRole* palette = Palette()) {
            palette->DisableTools();
            palette->ResetMeasureState();
        }
        if (meter) meter->ShowCleared();
    } else {
        m_bCropped = FALSE;
        if (meter) meter->HideMeter();
    }
}

void CCameraControlPanel::RestoreArea()
{
    // Refused while a recording runs: the region is still shown, so the panel
    // stays cropped and Restore works once the recording has ended.
    if (OscuraRestoreImage() != OSCU_OK) return;
    // The whole picture fitted again, with the label and a still beside it at that
    // zoom; live measurements go on at the whole picture's scale.
    if (ILivePreviewRole* preview = Preview()) {
        FitLiveWindows(false);
        // RestoreArea is also called after the stream has ended, from FinishStop and
        // FinishCameraRemoval. The engine's zoom is touched only while a live picture is there to
        // measure on.
        if (ReadMgr().runState == RUN_STATE_PLAYING) Engine().SetZoom(preview->GetZoom());
        preview->Invalidate();
    }
    m_bCropped = FALSE;
    if (IFocusMeterRole* meter = m_frame ? m_frame->Links().focusMeter : nullptr) meter->HideMeter();
    if (IMeasurePaletteRole* palette = Palette()) {
        palette->ResetMeasureState();
        palette->UpdateControlStates();
    }
}

// --- Camera removal -----------------------------------------------------------------------

LRESULT CCameraControlPanel::OnCameraRemoved(WPARAM wParam)
{
    // A wParam of 1 removes the camera from the list; any other value only deselects it. On a busy
    // library the choice is carried to the retries by the timer id, so no extra member is needed.
    const bool removeFromList = wParam == 1;
    if (OscuraUnInit() == OSCU_BUSY) {
        SetTimer(removeFromList ? TIMER_REMOVE_RETRY : TIMER_DESELECT_RETRY, 100);
        return 0;
    }
    FinishCameraRemoval(removeFromList);
    return 0;
}

void CCameraControlPanel::FinishCameraRemoval(bool removeFromList)
{
    // One routine whether the library let go at once or on a retry.
    if (CapturePanels* panels = Panels()) {
        PostMessage(panels->previewControl.hwnd, WM_FRAME_PROGRESS_STOP, 0, 0);
        if (panels->fileSave) panels->fileSave.role->SetFeederStop();
    }
    if (m_bCropped) RestoreArea();
    m_strPlayCaption = LumiqoString(61474);
    UpdateControlStates();
    // The library's camera changes first; the camera list and the panels are refreshed after it
    // because they would otherwise show the camera that is going away.
    if (removeFromList) OscuRemoveCurrentCamera();
    else OscuSetCamera(CAMERA_TYPE_NONE);
    if (m_frame) m_frame->RefreshCameraList();
    if (ICapturePageHost* page = Page()) page->RefreshAllPanels();
    if (IImagePageHost* image = m_frame ? m_frame->ImagePageHost() : nullptr) image->RefreshPanels();
    if (ILiveToolBarRole* bar = ToolBar()) bar->UpdateControlStates();
    if (IMeasurePaletteRole* palette = Palette()) palette->UpdateControlStates();
    SetPlayCaptions();
}

// --- Timers and messages ------------------------------------------------------------------

void CCameraControlPanel::OnTimer(UINT_PTR id)
{
    switch (id) {
    case TIMER_AE_READOUT:
        FollowAutoExposure();
        break;
    case TIMER_EXPOSURE_APPLY: {
        // Stopped first so that it fires once per pause of the slider; a timer left running would
        // apply the time every 200 ms.
        KillTimer(TIMER_EXPOSURE_APPLY);
        const CameraParameter param = ReadParameter();
        // OnExposureSlider stored this time with 0 as second argument; passing it again with 1
        // applies it.
        OscuraSetExposureTimeMS(param.exposureTime, 1);
        if (CapturePanels* panels = Panels()) PostMessage(panels->previewControl.hwnd, WM_FRAME_PROGRESS_START, 0, 0);
        break;
    }
    case TIMER_STOP_RETRY:
        KillTimer(TIMER_STOP_RETRY);
        OnPlay();
        break;
    case TIMER_REMOVE_RETRY:
    case TIMER_DESELECT_RETRY:
        // While the library stays busy the timer is left running and tries again at its next tick.
        // It is stopped only after success, before the closing work, so that work is done once.
        if (OscuraUnInit() == OSCU_BUSY) break;
        KillTimer(id);
        FinishCameraRemoval(id == TIMER_REMOVE_RETRY);
        break;
    default:
        break;
    }
}

LRESULT CCameraControlPanel::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SKINCOMBO_SELCHANGE:
        OnComboSelChange(static_cast<int>(wParam));
        return 0;
    case WM_SKINSLIDER_MOVING:
    case WM_SKINSLIDER_MOVED:
        // Messages of other sliders are taken as handled without any action. The position is read
        // from the slider itself, not from the message.
        if (static_cast<int>(wParam) == IDC_EXPOSURE) OnExposureSlider(m_sliderExposure->GetPos());
        return 0;
    case WM_WB_WIZARD_CLOSED:
        return OnWbWizardClosed();
    case WM_CAMERA_REMOVED:
        return OnCameraRemoved(wParam);
    default:
        return CPanelDialog::OnWindowMessage(message, wParam, lParam);
    }
}
