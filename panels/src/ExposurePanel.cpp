/*
 * Shows and changes exposure, gain, frame speed, data width and histogram levels of the running
 * camera. Child controls report by clicked signals or by window messages that OnWindowMessage
 * sorts by control id; the handlers call the camera library and then read its state back. A full
 * read-back runs in a fixed order: SetupExposureRange sets ranges and enabling, LoadFromCamera the
 * positions and values, RefreshFromCamera what depends on those. UpdateData carries check boxes
 * and level fields between controls and members. With long exposure on, a new time is only shown
 * and marked as pending until OnUpdate sends it.
 */
#include "ExposurePanel.h"
#include "CameraReads.h"

#include "ExposureScale.h"

#include "app/CapturePageHost.h"
#include "app/LiveMessages.h"
#include "app/ShellFrame.h"

#include "Oscura.h"

#include "skin/DurationEdit.h"
#include "skin/RangeSliders.h"
#include "skin/ScreenAreaDlg.h"
#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"
#include "skin/SkinWidgets.h"

#include "platform/StringTable.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <climits>
#include <initializer_list>
#include <iterator>

// --- Arithmetic -----------------------------------------------------------------------------

namespace {

bool IsType11To13(int cameraType)
{
    return cameraType == CAMERA_TYPE_DRIVER_11 || cameraType == CAMERA_TYPE_DRIVER_12 ||
           cameraType == CAMERA_TYPE_DRIVER_13;
}

} // namespace

// The order of the tests matters: a CCD sensor wins over the camera type, and driver type 5 over
// the CMOS branch. A CCD position of 100 reads 100 * 0.0351 + 6 = "9.510dB"; on a CMOS camera of
// types 11 to 13, position 10 reads "3.0dB". A combination that matches no branch gives an empty
// text.
QString GainReadout(int sensorKind, int cameraType, int position)
{
    if (sensorKind == SENSOR_KIND_CCD) return QString::asprintf("%.3fdB", position * 0.0351 + 6);
    if (cameraType == CAMERA_TYPE_DRIVER_5) return QString::asprintf("%d", position);
    if (sensorKind == SENSOR_KIND_CMOS) {
        if (IsType11To13(cameraType)) return QString::asprintf("%.1fdB", double(float(position) * 0.3f));
        return QString::asprintf("%d", position);
    }
    if (sensorKind == SENSOR_KIND_HD || cameraType == CAMERA_TYPE_SENSILO_B) return QString::asprintf("%d", position);
    return QString();
}

// Rounds to the nearest level by adding a half before the cast: position 94 gives 127.5 + 0.5 =
// 128, and 188 gives 255.
int LevelsFromSlider(int sliderValue)
{
    return static_cast<int>(sliderValue * 255.0 / 188.0 + 0.5);
}

// The way back cuts the fraction off instead of rounding: level 128 gives 94.37 and so position
// 94. The clamp keeps levels outside 0 to 255 on the bar.
int LevelsToSlider(int value)
{
    return std::clamp(static_cast<int>(value * 0.73725), 0, CExposurePanel::kLevelsSliderMax);
}

// --- Construction -----------------------------------------------------------------------------

namespace {

int ValueToTimeMs(int index)
{
    // The start value is what the caller gets should the library leave the variable untouched.
    int t = 1;
    OscuraValueToTime(&t, index);
    return t;
}

int TimeToValue(std::int64_t milliseconds)
{
    int v = 1;
    // The clamp comes before the narrowing to int, as a longer 64-bit time would otherwise turn
    // into an unrelated number.
    OscuraTimeToValue(&v, static_cast<int>(std::clamp<std::int64_t>(milliseconds, 0, INT_MAX)));
    return v;
}

CSkinButton* MakeButton(QWidget* parent, int id, const QString& text, DWORD style, const QRect& rect)
{
    auto* button = new CSkinButton(parent);
    button->Create(text, style | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(rect), parent, id);
    return button;
}

CSkinSlider* MakeSlider(QWidget* parent, int id, const QRect& rect, UINT channel, UINT active)
{
    auto* slider = new CSkinSlider(parent);
    slider->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(rect), parent, id);
    slider->SetChannelBitmaps(channel, active, FALSE, SKIN_KEY_FROM_PIXEL, 0, 0);
    slider->SetThumbBitmaps(165, 165, TRUE, SKIN_KEY_FROM_PIXEL, 0, 0);
    return slider;
}

CNumberEdit* MakeNumberEdit(QWidget* parent, int id, const QRect& rect, int min, int max)
{
    auto* edit = new CNumberEdit(parent);
    edit->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(rect), parent, id);
    edit->SetBitmaps(294, 295);
    edit->SetRange(min, max);
    return edit;
}

// Text outside the field's range reads as the nearest end of it, so callers get a usable number
// while the user is still typing. The text itself stays as typed.
int EditValue(const CNumberEdit* edit)
{
    return std::clamp(CNumberEdit::ParseInteger(edit->text()), edit->GetRangeMin(), edit->GetRangeMax());
}

// In list order: the entry for all channels first, then the single channels, as ChannelSelection
// and OnChannelChange count them.
const UINT kChannelTexts[] = {61597, 61598, 61599, 61600};

} // namespace

// A null page is allowed: the page window is then null as well, and the functions that reach for
// other panels return early.
CExposurePanel::CExposurePanel(IShellFrame* frame, ICapturePageHost* page, QWidget* parent)
    : CPanelDialog(parent), m_frame(frame), m_page(page), m_pageWindow(page ? page->PageWindow() : nullptr),
      m_areaPicker(&DefaultAreaPicker)
{
    setObjectName(QStringLiteral("exposurePanel"));
    SetTemplateSize(132, 318);
    OnInitDialog();
}

// Done in this destructor because virtual calls made during it still reach this class's overrides;
// once the base destructor runs they no longer would.
CExposurePanel::~CExposurePanel()
{
    DestroyWindowHandle();
}

void CExposurePanel::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));

    // Auto / manual exposure, the lock and the target.
    m_radioAuto = MakeButton(this, IDC_AUTO_EXPOSURE, QString(), BS_AUTORADIOBUTTON | WS_GROUP, MapDialogRect(7, 4, 10, 10));
    m_radioManual = MakeButton(this, IDC_MANUAL_EXPOSURE, QString(), BS_AUTORADIOBUTTON, MapDialogRect(7, 16, 10, 10));
    for (CSkinButton* radio : {m_radioAuto, m_radioManual})
        radio->SetBitmaps(183, 182, 0, 184, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    MakeSkinLabel(this, IDC_AUTO_LABEL, QStringLiteral("Auto Exposure"), MapDialogRect(19, 5, 70, 9));
    MakeSkinLabel(this, IDC_MANUAL_LABEL, QStringLiteral("Manual Exposure"), MapDialogRect(19, 17, 70, 9));
    m_checkAeLock = MakeButton(this, IDC_AE_LOCK, QString(), BS_AUTOCHECKBOX, MapDialogRect(100, 4, 14, 12));
    m_checkAeLock->SetBitmaps(350, 347, 349, 348, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    m_sliderAeTarget = new CSkinSlider(this);
    m_sliderAeTarget->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(7, 29, 118, 10)), this, IDC_AE_TARGET);
    m_sliderAeTarget->SetChannelBitmaps(308, 308, FALSE, SKIN_KEY_FROM_PIXEL, 0, 0);
    m_sliderAeTarget->SetThumbBitmaps(165, 165, TRUE, SKIN_KEY_FROM_PIXEL, 0, 0);

    // Long exposure and the duration entry.
    m_checkExtend = MakeButton(this, IDC_EXTEND, QStringLiteral("Extend"), BS_AUTOCHECKBOX, MapDialogRect(7, 42, 46, 12));
    m_checkExtend->SetBitmaps(212, 214, 213, 215, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    m_btnUpdate = MakeButton(this, IDC_UPDATE, QStringLiteral("Update"), BS_PUSHBUTTON, MapDialogRect(79, 42, 46, 12));
    m_btnUpdate->SetBitmaps(194, 196, 195, 197, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    m_duration = new CDurationEditUs(this);
    m_duration->Create(this, RECT::fromQRect(MapDialogRect(7, 57, 118, 14)), IDC_DURATION, 319, 320);
    m_duration->SetEditBitmaps(319, 318);
    m_duration->SetUpButtonBitmaps(317, 314, 316, 315);
    m_duration->SetDownButtonBitmaps(313, 310, 312, 311);
    m_duration->SetTickButtonBitmaps(320, 320, 320, 320);
    MakeSkinLabel(this, IDC_UNIT_M, QStringLiteral("M"), MapDialogRect(14, 72, 12, 9));
    MakeSkinLabel(this, IDC_UNIT_S, QStringLiteral("S"), MapDialogRect(44, 72, 12, 9));
    MakeSkinLabel(this, IDC_UNIT_MS, QStringLiteral("mS"), MapDialogRect(72, 72, 14, 9));
    MakeSkinLabel(this, IDC_UNIT_US, QString::fromUtf8("\u03bcS"), MapDialogRect(102, 72, 14, 9));
    PlaceUnitLabels();
    // The entry can lay out its fields again later, and the labels are separate children of the
    // panel that would stay behind without this.
    connect(m_duration, &CDurationEntryBase::FieldsLaidOut, this, [this] { PlaceUnitLabels(); });

    MakeSkinLabel(this, IDC_EXPOSURE_LABEL, QStringLiteral("Exposure"), MapDialogRect(7, 83, 50, 9));
    m_sliderExposure = MakeSlider(this, IDC_EXPOSURE, MapDialogRect(7, 93, 118, 10), 168, 169);

    MakeSkinLabel(this, IDC_GAIN_LABEL, QStringLiteral("Gain(dB)"), MapDialogRect(7, 108, 60, 9));
    m_editGain = new CSkinEdit(this);
    m_editGain->Create(WS_VISIBLE, RECT::fromQRect(MapDialogRect(80, 106, 45, 11)), this, IDC_GAIN_READOUT);
    m_editGain->SetBitmaps(294, 295);
    m_editGain->SetPassFocusOnClick(TRUE, nullptr);
    m_editGain->setReadOnly(true);
    m_sliderGain = MakeSlider(this, IDC_GAIN, MapDialogRect(7, 119, 118, 10), 168, 169);

    // Frame speed or pixel clock, and data width.
    MakeSkinLabel(this, IDC_FRAME_SPEED_LABEL, QStringLiteral("Frame Speed"), MapDialogRect(7, 134, 50, 9));
    m_radioNormal = MakeButton(this, IDC_FRAME_NORMAL, QString(), BS_AUTORADIOBUTTON | WS_GROUP, MapDialogRect(58, 133, 10, 10));
    m_radioHigh = MakeButton(this, IDC_FRAME_HIGH, QString(), BS_AUTORADIOBUTTON, MapDialogRect(95, 133, 10, 10));
    MakeSkinLabel(this, IDC_NORMAL_LABEL, QStringLiteral("Normal"), MapDialogRect(70, 134, 25, 9));
    MakeSkinLabel(this, IDC_HIGH_LABEL, QStringLiteral("High"), MapDialogRect(107, 134, 20, 9));
    m_comboPixelClock = new CSkinComboBox(this);
    m_comboPixelClock->Create(CBS_DROPDOWNLIST | WS_TABSTOP, RECT::fromQRect(MapDialogRect(58, 131, 67, 12)), this,
                              IDC_PIXEL_CLOCK);
    m_comboPixelClock->SetBitmaps(303, 300, 302, 301);
    // Occupies the same place as the Normal and High buttons. It starts hidden, and
    // SetupExposureRange shows either it or the buttons, depending on the camera type.
    m_comboPixelClock->hide();
    MakeSkinLabel(this, IDC_DATA_WIDTH_LABEL, QStringLiteral("Data Width"), MapDialogRect(7, 148, 50, 9));
    m_radio8Bit = MakeButton(this, IDC_8BIT, QString(), BS_AUTORADIOBUTTON | WS_GROUP, MapDialogRect(58, 147, 10, 10));
    m_radio16Bit = MakeButton(this, IDC_16BIT, QString(), BS_AUTORADIOBUTTON, MapDialogRect(95, 147, 10, 10));
    MakeSkinLabel(this, IDC_8BIT_LABEL, QStringLiteral("8Bit"), MapDialogRect(70, 148, 25, 9));
    MakeSkinLabel(this, IDC_16BIT_LABEL, QStringLiteral("16Bit"), MapDialogRect(107, 148, 20, 9));
    for (CSkinButton* radio : {m_radioNormal, m_radioHigh, m_radio8Bit, m_radio16Bit})
        radio->SetBitmaps(183, 182, 0, 184, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);

    m_checkAntiRipple = MakeButton(this, IDC_ANTI_RIPPLE, QString(), BS_AUTOCHECKBOX, MapDialogRect(7, 161, 10, 10));
    MakeSkinLabel(this, IDC_ANTI_RIPPLE_LABEL, QStringLiteral("Eliminate Corrugated"), MapDialogRect(19, 162, 100, 9));

    // Channel, histogram and levels.
    MakeSkinLabel(this, IDC_CHANNEL_LABEL, QStringLiteral("Channel"), MapDialogRect(7, 177, 34, 9));
    m_comboChannel = new CSkinComboBox(this);
    m_comboChannel->Create(CBS_DROPDOWNLIST | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(42, 175, 50, 12)),
                           this, IDC_CHANNEL);
    m_comboChannel->SetBitmaps(307, 304, 306, 305);
    m_checkAutoLevels = MakeButton(this, IDC_AUTO_LEVELS, QString(), BS_AUTOCHECKBOX, MapDialogRect(98, 176, 10, 10));
    MakeSkinLabel(this, IDC_AUTO_LEVELS_LABEL, QStringLiteral("Auto"), MapDialogRect(110, 177, 20, 9));
    for (CSkinButton* check : {m_checkAntiRipple, m_checkAutoLevels})
        check->SetBitmaps(180, 179, 0, 181, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);

    // The histogram is painted by the panel itself into the frame's rectangle.
    m_histogram = new QWidget(this);
    SetDlgCtrlID(m_histogram, IDC_HISTOGRAM);
    m_histogram->setGeometry(MapDialogRect(7, 191, 118, 58));
    m_histogram->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_histogram->setAttribute(Qt::WA_NoSystemBackground);

    m_levels = new CTriThumbSlider(this);
    m_levels->Create(this, RECT::fromQRect(MapDialogRect(7, 251, 118, 12)), IDC_LEVELS, 583, 325, 326, 687);
    // The slider's bar covers the histogram's columns inside its frame, so a
    // thumb stands under the level it sets and both ends lie inside the control.
    const QRect histogram = m_histogram->geometry();
    m_levels->AlignBarWith(histogram.left() + 1, histogram.width() - 2);
    m_levels->SetRange(0, kLevelsSliderMax);
    m_levels->SetLowHigh(m_nLevelsLow, std::min(m_nLevelsHigh, kLevelsSliderMax));
    // Half of the 188 steps, which stands for a middle value of 50: 50 * 1.88 = 94.
    m_levels->SetMiddle(94);
    m_editLow = MakeNumberEdit(this, IDC_LEVELS_LOW, MapDialogRect(7, 267, 30, 11), 0, 255);
    m_editMiddle = MakeNumberEdit(this, IDC_LEVELS_MIDDLE, MapDialogRect(51, 267, 30, 11), 0, 100);
    m_editHigh = MakeNumberEdit(this, IDC_LEVELS_HIGH, MapDialogRect(95, 267, 30, 11), 1, 255);

    const std::tuple<int, const char*, int> commands[] = {
        {IDC_APPLY, "Apply", 7}, {IDC_DEFAULT, "Default", 48}, {IDC_AREA, "Area", 89}};
    for (const auto& [id, text, x] : commands) {
        CSkinButton* b = MakeButton(this, id, QString::fromLatin1(text), BS_PUSHBUTTON, MapDialogRect(x, 284, 36, 12));
        b->SetBitmaps(194, 196, 195, 197, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    }

    FillChannelList(true);

    connect(m_radioAuto, &QAbstractButton::clicked, this, [this] { OnAutoExposure(); });
    connect(m_radioManual, &QAbstractButton::clicked, this, [this] { OnManualExposure(); });
    connect(m_checkAeLock, &QAbstractButton::clicked, this, [this] { OnAeLock(); });
    connect(m_checkExtend, &QAbstractButton::clicked, this, [this] { OnExtend(); });
    connect(m_btnUpdate, &QAbstractButton::clicked, this, [this] { OnUpdate(); });
    connect(m_radioNormal, &QAbstractButton::clicked, this, [this] { OnFrameSpeed(false); });
    connect(m_radioHigh, &QAbstractButton::clicked, this, [this] { OnFrameSpeed(true); });
    connect(m_radio8Bit, &QAbstractButton::clicked, this, [this] { OnDataWidth(false); });
    connect(m_radio16Bit, &QAbstractButton::clicked, this, [this] { OnDataWidth(true); });
    connect(m_checkAntiRipple, &QAbstractButton::clicked, this, [this] { OnAntiRipple(); });
    connect(m_checkAutoLevels, &QAbstractButton::clicked, this, [this] { OnAutoLevels(); });
    // Found by id, because the three command buttons are made in a loop and have no members of
    // their own; they must exist before this point.
    connect(Button(IDC_APPLY), &QAbstractButton::clicked, this, [this] { OnApply(); });
    connect(Button(IDC_DEFAULT), &QAbstractButton::clicked, this, [this] { OnDefault(); });
    connect(Button(IDC_AREA), &QAbstractButton::clicked, this, [this] { OnArea(); });

    // Both calls use the control pointers without testing them, so they stay behind the creation
    // of all controls.
    UpdateData(false);
    SetupExposureRange();
}

CSkinButton* CExposurePanel::Button(int id) const
{
    return qobject_cast<CSkinButton*>(GetDlgItem(id));
}

CSkinSlider* CExposurePanel::Slider(int id) const
{
    return qobject_cast<CSkinSlider*>(GetDlgItem(id));
}

QRect CExposurePanel::HistogramRect() const
{
    return m_histogram ? m_histogram->geometry() : QRect();
}

// OnArea calls the picker without testing it, so an empty one must not be stored here.
void CExposurePanel::SetAreaPicker(AreaPicker picker)
{
    m_areaPicker = AreaPickerOrDefault(std::move(picker));
}

// --- Helpers ------------------------------------------------------------------------------------

void CExposurePanel::EnableControl(int id, bool enable)
{
    QWidget* w = GetDlgItem(id);
    if (!w) return;
    // A skin slider and the duration entry keep an enabled state of their own beside the widget's;
    // both are set so that they cannot disagree. An id without a control is ignored.
    if (auto* slider = qobject_cast<CSkinSlider*>(w)) slider->Enable(enable);
    if (w == m_duration) m_duration->EnableControls(enable);
    w->setEnabled(enable);
}

bool CExposurePanel::IsControlEnabled(int id) const
{
    const QWidget* w = GetDlgItem(id);
    if (!w) return false;
    // A slider counts as enabled only if its own state and the widget's state both say so.
    if (auto* slider = qobject_cast<const CSkinSlider*>(w)) return slider->IsSliderEnabled() && w->isEnabled();
    return w->isEnabled();
}

void CExposurePanel::ShowControl(int id, bool show)
{
    if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

// With true the controls are read into the members, with false the members are written to the
// controls. Whoever changes a member has to write it out before anything calls this with true, or
// the old control state overwrites the change. Radio buttons, sliders and the duration entry are
// not part of the exchange.
void CExposurePanel::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_bAeLock = m_checkAeLock->GetCheck() ? TRUE : FALSE;
        m_bLongExposure = m_checkExtend->GetCheck() ? TRUE : FALSE;
        m_bAntiRipple = m_checkAntiRipple->GetCheck() ? TRUE : FALSE;
        m_bAutoLevels = m_checkAutoLevels->GetCheck() ? TRUE : FALSE;
        m_nLevelsLow = EditValue(m_editLow);
        m_nLevelsHigh = EditValue(m_editHigh);
        m_nLevelsMiddle = EditValue(m_editMiddle);
    } else {
        m_checkAeLock->SetCheck(m_bAeLock ? 1 : 0);
        m_checkExtend->SetCheck(m_bLongExposure ? 1 : 0);
        m_checkAntiRipple->SetCheck(m_bAntiRipple ? 1 : 0);
        m_checkAutoLevels->SetCheck(m_bAutoLevels ? 1 : 0);
        m_editLow->setText(QString::number(m_nLevelsLow));
        m_editHigh->setText(QString::number(m_nLevelsHigh));
        m_editMiddle->setText(QString::number(m_nLevelsMiddle));
    }
}

// Emptying the list drops its selection, so the caller has to select an entry afterwards. A
// monochrome camera gets a single entry.
void CExposurePanel::FillChannelList(bool color)
{
    m_comboChannel->ResetContent();
    if (color) {
        for (UINT id : kChannelTexts) m_comboChannel->AddString(LumiqoString(id));
    } else {
        m_comboChannel->AddString(LumiqoString(61601));
    }
}

// Entry 0 means all channels, which shifts the single ones by one: channel 2 is entry 3.
// OnChannelChange does the reverse.
int CExposurePanel::ChannelSelection(int showChannel) const
{
    return showChannel == SHOW_CHANNEL_ALL ? 0 : showChannel + 1;
}

void CExposurePanel::RepaintHistogram()
{
    // The panel, not the place holder, is repainted, since the drawing happens in the panel's own
    // paintEvent. repaint() draws at once instead of waiting for the event loop.
    if (m_histogram) repaint(m_histogram->geometry());
}

// Null when there is no page, its window is gone from m_pageWindow, or the main control panel is
// not linked; callers have to expect that.
ICameraControlRole* CExposurePanel::MainControl() const
{
    if (!m_pageWindow || !m_page) return nullptr;
    auto& link = m_page->Panels().mainControl;
    return link ? link.role : nullptr;
}

HWND CExposurePanel::PreviewControlHwnd() const
{
    if (!m_pageWindow || !m_page) return nullptr;
    return m_page->Panels().previewControl.hwnd;
}

// The resolution lists are refilled only on request, for changes that can affect more than the
// white balance state. A non-null result of MainControl also proves that m_page is set, so it is
// used below without another test.
void CExposurePanel::SyncMainControl(bool fillResolutions)
{
    ICameraControlRole* main = MainControl();
    if (!main) return;
    main->UpdateWhiteBalanceState();
    if (fillResolutions) {
        main->FillResolutionLists();
        if (QWidget* w = m_page->Panels().mainControl.window) w->update();
    }
}

bool CExposurePanel::IsSdkCamera() const
{
    return ReadMgr().isSdkDevice != 0;
}

// For these models the levels' middle value is the camera's figure without the offset of 50, its
// field is disabled, and moving the levels sends the camera's present gamma back unchanged.
bool CExposurePanel::IsGammaModel() const
{
    switch (ReadInfo().modelId) {
    case CAMERA_MODEL_28:
    case CAMERA_MODEL_29:
    case CAMERA_MODEL_32:
    case CAMERA_MODEL_33:
    case CAMERA_MODEL_34:
        return true;
    default:
        return false;
    }
}

// --- Ranges, refresh and load -----------------------------------------------------------------

void CExposurePanel::SetupExposureRange()
{
    const CameraMgrParameter mgr = ReadMgr();
    const CameraInfo info = ReadInfo();
    const bool present = mgr.cameraType != CAMERA_TYPE_NONE;
    const bool live = present && mgr.runState == RUN_STATE_PLAYING;

    static const int kAllControls[] = {
        IDC_AUTO_EXPOSURE, IDC_MANUAL_EXPOSURE, IDC_AUTO_LABEL, IDC_MANUAL_LABEL, IDC_AE_LOCK, IDC_AE_TARGET,
        IDC_EXTEND, IDC_DURATION, IDC_UNIT_M, IDC_UNIT_S, IDC_UNIT_MS, IDC_UNIT_US, IDC_UPDATE, IDC_EXPOSURE_LABEL,
        IDC_EXPOSURE, IDC_GAIN_LABEL, IDC_GAIN, IDC_GAIN_READOUT, IDC_FRAME_SPEED_LABEL, IDC_FRAME_NORMAL,
        IDC_FRAME_HIGH, IDC_NORMAL_LABEL, IDC_HIGH_LABEL, IDC_PIXEL_CLOCK, IDC_DATA_WIDTH_LABEL, IDC_8BIT, IDC_16BIT,
        IDC_8BIT_LABEL, IDC_16BIT_LABEL, IDC_ANTI_RIPPLE, IDC_ANTI_RIPPLE_LABEL, IDC_CHANNEL_LABEL, IDC_CHANNEL,
        IDC_AUTO_LEVELS, IDC_AUTO_LEVELS_LABEL, IDC_LEVELS, IDC_LEVELS_LOW, IDC_LEVELS_HIGH, IDC_LEVELS_MIDDLE,
        IDC_APPLY, IDC_DEFAULT, IDC_AREA};

    // Without a running preview the camera's ranges are not used: everything is disabled and the
    // sliders get fixed stand-by ranges. The early return also leaves the members and the
    // visibility of controls as they were.
    if (!live) {
        for (int id : kAllControls) EnableControl(id, false);
        m_sliderExposure->SetRange(1, 10000, FALSE);
        m_sliderGain->SetRange(1, 10000, FALSE);
        m_sliderAeTarget->SetRange(1, 1000, FALSE);
        m_duration->SetLimits(1, 10000);
        update();
        return;
    }

    // From here on the camera is running. This pass enables by what the camera can do;
    // RefreshFromCamera later narrows it by whether the exposure is automatic, so it has to run
    // after this one.
    UpdateGainLabel();
    for (int id : {IDC_FRAME_SPEED_LABEL, IDC_FRAME_NORMAL, IDC_FRAME_HIGH, IDC_NORMAL_LABEL, IDC_HIGH_LABEL})
        EnableControl(id, info.hasFrameSpeed != 0);
    for (int id : {IDC_DATA_WIDTH_LABEL, IDC_8BIT, IDC_8BIT_LABEL}) EnableControl(id, true);
    for (int id : {IDC_16BIT, IDC_16BIT_LABEL}) EnableControl(id, info.hasDataWide16 != 0);
    for (int id : {IDC_AUTO_EXPOSURE, IDC_MANUAL_EXPOSURE, IDC_AUTO_LABEL, IDC_MANUAL_LABEL, IDC_AE_LOCK,
                   IDC_AE_TARGET, IDC_UPDATE, IDC_EXPOSURE_LABEL, IDC_EXPOSURE, IDC_DURATION, IDC_UNIT_M, IDC_UNIT_S,
                   IDC_UNIT_MS, IDC_UNIT_US})
        EnableControl(id, true);
    for (int id : {IDC_GAIN_LABEL, IDC_GAIN_READOUT, IDC_GAIN}) EnableControl(id, info.hasGainDb != 0);
    for (int id : {IDC_ANTI_RIPPLE, IDC_ANTI_RIPPLE_LABEL, IDC_CHANNEL_LABEL, IDC_CHANNEL, IDC_AUTO_LEVELS,
                   IDC_AUTO_LEVELS_LABEL, IDC_LEVELS_LOW, IDC_LEVELS_HIGH, IDC_LEVELS, IDC_APPLY, IDC_DEFAULT})
        EnableControl(id, true);
    EnableControl(IDC_LEVELS_MIDDLE, !IsGammaModel());
    EnableControl(IDC_AREA, mgr.isSdkDevice != 0);
    EnableControl(IDC_PIXEL_CLOCK, info.hasFrameSpeed != 0);

    // Saves the level fields and check boxes first, because the UpdateData(false) at the end
    // rewrites them all. Between the two, only long exposure and the exposure lock are replaced by
    // the camera's state.
    UpdateData(true);
    // Ranges never end below 1 (a row time or exposure step of 0 must not leave an
    // empty slider) and limits are 64-bit: the long-exposure table passes 35 minutes.
    if (mgr.longExposure) {
        // In long exposure the slider counts exposure values, which the library translates to
        // milliseconds, while the duration entry works in microseconds. Each limit of the entry is
        // therefore converted twice: value to milliseconds, then to microseconds.
        const int low = info.exposureValueMin;
        m_sliderExposure->SetRange(low, std::max({info.exposureValueMax, low, 1}), FALSE);
        const std::int64_t minUs = MillisecondsToUs(ValueToTimeMs(info.exposureValueMin));
        const std::int64_t maxUs = MillisecondsToUs(ValueToTimeMs(info.exposureValueMax));
        m_duration->SetLimits(static_cast<std::uint64_t>(std::max<std::int64_t>(minUs, 0)),
                              static_cast<std::uint64_t>(std::max<std::int64_t>({maxUs, minUs, 1})));
        ShowControl(IDC_UPDATE, true);
        EnableControl(IDC_UPDATE, true);
    } else {
        ShowControl(IDC_UPDATE, false);
        EnableControl(IDC_UPDATE, false);
        // With short exposure the slider has a scale of its own, described by this range object.
        // Positions must be converted with a range made from the same camera state, or they mean
        // another time.
        const ExposureRange range = ExposureRangeOf(mgr, info);
        m_sliderExposure->SetRange(1, range.sliderMax, FALSE);
        m_duration->SetLimits(1, static_cast<std::uint64_t>(range.limitUs));
    }

    // The choice has to match OnGainSlider and LoadFromCamera, which pick the gain that the slider
    // sets and shows. A camera that fits neither branch keeps the slider's previous range.
    if (mgr.sensorKind == SENSOR_KIND_CCD || mgr.cameraType == CAMERA_TYPE_DRIVER_5)
        m_sliderGain->SetRange(info.gainRangeMin, info.gainRangeMax, FALSE);
    else if (mgr.sensorKind == SENSOR_KIND_CMOS || mgr.sensorKind == SENSOR_KIND_HD ||
             mgr.cameraType == CAMERA_TYPE_SENSILO_B)
        m_sliderGain->SetRange(info.analogGainMin, info.analogGainMax, FALSE);

    const bool pixelClock = mgr.cameraType == CAMERA_TYPE_SENSILO;
    ShowControl(IDC_PIXEL_CLOCK, pixelClock);
    for (int id : {IDC_FRAME_NORMAL, IDC_FRAME_HIGH, IDC_NORMAL_LABEL, IDC_HIGH_LABEL}) ShowControl(id, !pixelClock);

    m_sliderAeTarget->SetRange(info.aeTargetMin, info.aeTargetMax, FALSE);
    // Replaces what UpdateData(true) read from the two boxes, so that the camera's state and not
    // the last click is shown.
    m_bLongExposure = mgr.longExposure ? TRUE : FALSE;
    m_bAeLock = mgr.aeLock ? TRUE : FALSE;
    UpdateData(false);
    update();
}

// Works from the controls as they stand: the lock comes from its check box and the gain text from
// the slider position. LoadFromCamera therefore has to set both before this is called.
void CExposurePanel::RefreshFromCamera()
{
    UpdateData(true);
    const CameraMgrParameter mgr = ReadMgr();
    const CameraInfo info = ReadInfo();
    const CameraParameter param = ReadParameter();
    if (mgr.cameraType != CAMERA_TYPE_NONE && mgr.runState == RUN_STATE_PLAYING) {
        // A locked automatic exposure counts as automatic although its state is off, since
        // OnAeLock switches the state off while locking. Otherwise locking would disable the lock
        // box itself and leave no way to unlock.
        const bool automatic = param.aeState || m_bAeLock;
        if (mgr.sensorKind == SENSOR_KIND_HD || mgr.cameraType == CAMERA_TYPE_SENSILO_B)
            for (int id : {IDC_GAIN_LABEL, IDC_GAIN, IDC_GAIN_READOUT}) EnableControl(id, !automatic);
        for (int id : {IDC_EXPOSURE_LABEL, IDC_EXPOSURE, IDC_UNIT_M, IDC_UNIT_S, IDC_UNIT_MS, IDC_UNIT_US, IDC_DURATION})
            EnableControl(id, !automatic);
        EnableControl(IDC_AE_TARGET, automatic);
        EnableControl(IDC_AE_LOCK, automatic);
        // Refilling loses the selection, which the next line restores from the camera. A
        // monochrome camera has only entry 0.
        FillChannelList(info.isColor != 0);
        m_comboChannel->SetCurSel(info.isColor ? ChannelSelection(mgr.showChannel) : 0);
        // Long exposure can be chosen only in manual mode and on a camera that offers it.
        const bool longOk = info.hasLongExposure && !automatic;
        EnableControl(IDC_EXTEND, longOk);
        EnableControl(IDC_UPDATE, longOk);
    }
    // The timer lets the read-out follow the camera while it changes the time by itself.
    // FollowAutoExposure also stops it when that ends without a refresh.
    if (AutoExposureLive(mgr, param))
        SetTimer(TIMER_AE_READOUT, kAeReadoutMs);
    else
        KillTimer(TIMER_AE_READOUT);
    ShowDurationFromCamera();
    m_editGain->setText(GainReadout(mgr.sensorKind, mgr.cameraType, m_sliderGain->GetPos()));
    if (mgr.cameraType == CAMERA_TYPE_SENSILO) {
        // The library adds its entries to the list by window handle; without emptying it first,
        // each refresh would add them again. The frame speed serves directly as the index of the
        // entry.
        m_comboPixelClock->ResetContent();
        OscuraRegisterpixclk(m_comboPixelClock->GetSafeHwnd());
        m_comboPixelClock->SetCurSel(param.frameSpeed);
    }
    update();
}

// Fills members and controls from the camera and ends with UpdateData(false). The positions belong
// to the present slider ranges, so after a change of mode SetupExposureRange has to run first.
void CExposurePanel::LoadFromCamera()
{
    const CameraMgrParameter mgr = ReadMgr();
    const CameraInfo info = ReadInfo();
    const CameraParameter param = ReadParameter();
    // Levels are kept per channel. A channel number above 3 reads entry 3, which keeps the index
    // from running past it.
    const int ch = std::min<int>(mgr.showChannel, 3);
    m_nLevelsLow = mgr.levelsLow[ch];
    m_nLevelsHigh = mgr.levelsHigh[ch];
    // The camera's value carries an offset of 50 that the field does not show: 100 is shown as 50,
    // and the slider then stands at 50 * 1.88 + 0.5, cut to 94. OnLevelsSlider and OnApply add the
    // 50 again.
    m_nLevelsMiddle = IsGammaModel() ? mgr.gammaEx[ch] : mgr.gammaEx[ch] - 50;
    m_bAutoLevels = mgr.autoLevels[ch] ? TRUE : FALSE;
    m_comboChannel->SetCurSel(info.isColor ? ChannelSelection(mgr.showChannel) : 0);
    m_levels->SetMiddle(static_cast<int>(m_nLevelsMiddle * 1.88 + 0.5));
    m_levels->SetLowHigh(static_cast<int>(m_nLevelsLow * 0.73725), static_cast<int>(m_nLevelsHigh * 0.73725));

    int position;
    // exposureTime is in microseconds. The long-exposure table is asked in milliseconds, hence the
    // division; the short range takes the time as it is.
    if (mgr.longExposure)
        position = TimeToValue(param.exposureTime / 1000);
    else
        position = ExposureRangeOf(mgr, info).ToPosition(param.exposureTime);
    m_sliderExposure->SetPos(position);
    m_duration->SetValue(static_cast<std::uint64_t>(std::max<std::int64_t>(param.exposureTime, 0)));
    m_sliderAeTarget->SetPos(param.aeTarget);
    // Driver type 5 keeps its gain in another field unless its sensor is a CCD, the same
    // distinction OnGainSlider makes when it sets the gain.
    m_sliderGain->SetPos(mgr.cameraType == CAMERA_TYPE_DRIVER_5 && mgr.sensorKind != SENSOR_KIND_CCD ? param.gainValue
                                                                                                      : param.analogGain);
    const bool automatic = param.aeState || m_bAeLock;
    (automatic ? m_radioAuto : m_radioManual)->SetCheck(1);
    (automatic ? m_radioManual : m_radioAuto)->SetCheck(0);
    if (mgr.cameraType == CAMERA_TYPE_SENSILO) {
        m_comboPixelClock->SetCurSel(param.frameSpeed);
    } else {
        // Only 1 means high speed; every other value shows as normal. OnFrameSpeed sends 1 and 2.
        m_radioHigh->SetCheck(param.frameSpeed == 1 ? 1 : 0);
        m_radioNormal->SetCheck(param.frameSpeed == 1 ? 0 : 1);
    }
    m_radio16Bit->SetCheck(param.dataWide ? 1 : 0);
    m_radio8Bit->SetCheck(param.dataWide ? 0 : 1);
    m_bAntiRipple = param.filter ? TRUE : FALSE;
    // The duration entry now shows the camera's own time, so nothing waits for Update any more.
    m_bExposurePending = FALSE;
    UpdatePendingMark();
    UpdateData(false);
    update();
}

void CExposurePanel::EnableLongExposure()
{
    m_bLongExposure = TRUE;
    // The box must be set before OnExtend, which begins by reading it; with the member alone the
    // change would be lost.
    UpdateData(false);
    OnExtend();
}

void CExposurePanel::SetLongExposure(BOOL on)
{
    // Both sides are reduced to true or false, as a BOOL may hold any non-zero value. An unchanged
    // state returns here and spares the camera a new exposure setup.
    if ((m_bLongExposure != FALSE) == (on != FALSE)) return;
    m_bLongExposure = on ? TRUE : FALSE;
    UpdateData(false);
    OnExtend();
}

void CExposurePanel::PlaceUnitLabels()
{
    // The entry narrows its fields to its width and widens them for a longer
    // number, so each unit label is centred under its field rather than where the
    // template put it; it spans its field, or its whole text where that is wider.
    const int units[] = {IDC_UNIT_M, IDC_UNIT_S, IDC_UNIT_MS, IDC_UNIT_US};
    // The entry may have another number of fields than there are labels; the smaller count keeps
    // both lookups in range.
    const int count = std::min<int>(m_duration->FieldCount(), static_cast<int>(std::size(units)));
    for (int i = 0; i < count; ++i) {
        auto* label = qobject_cast<QLabel*>(GetDlgItem(units[i]));
        const QWidget* field = m_duration->Field(i);
        if (!label || !field) continue;
        const QRect span(field->mapTo(this, QPoint(0, 0)), field->size());
        const QMargins frame = label->contentsMargins();
        // A QLabel's indent is -1 by default, meaning automatic, and must not reduce the width; so
        // negative values count as 0.
        const int textWidth = TextLineWidth(label->font(), label->text()) + frame.left() + frame.right() +
                              2 * label->margin() + std::max(0, label->indent());
        QRect r = label->geometry();
        r.setWidth(std::max(span.width(), textWidth));
        // A label wider than its field hangs over equally on both sides: a field 20 wide at 10
        // with a text of 30 puts the label at 10 + (20 - 30) / 2 = 5.
        r.moveLeft(span.left() + (span.width() - r.width()) / 2);
        // The right edge is corrected before the left, so a label too wide for the panel keeps its
        // beginning visible.
        if (r.right() > rect().right()) r.moveRight(rect().right());
        if (r.left() < 0) r.moveLeft(0);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        label->setGeometry(r);
    }
}

// Shows the time the camera reports, which need not be the one just asked for. The message is
// posted, not sent, so the preview control handles it after the present handler has returned.
void CExposurePanel::ShowDurationFromCamera()
{
    const CameraParameter param = ReadParameter();
    m_duration->SetValue(static_cast<std::uint64_t>(std::max<std::int64_t>(param.exposureTime, 0)));
    const CameraMgrParameter mgr = ReadMgr();
    if (mgr.cameraType != CAMERA_TYPE_NONE && mgr.runState == RUN_STATE_PLAYING)
        PostMessage(PreviewControlHwnd(), WM_FRAME_PROGRESS_START, 0, 0);
}

// Runs on every tick of the read-out timer, and so writes to the controls only when the time has
// changed. The timer ends itself here once the automatic exposure is no longer live.
void CExposurePanel::FollowAutoExposure()
{
    const CameraMgrParameter mgr = ReadMgr();
    const CameraParameter param = ReadParameter();
    if (!AutoExposureLive(mgr, param)) {
        KillTimer(TIMER_AE_READOUT);
        return;
    }
    // In long exposure the slider counts exposure values, so a position from the short range would
    // be wrong. The timer keeps running meanwhile.
    if (mgr.longExposure) return;
    const std::uint64_t us = static_cast<std::uint64_t>(std::max<std::int64_t>(param.exposureTime, 0));
    if (m_duration->GetValue() == us) return;
    m_duration->SetValue(us);
    // The range is made anew from the present camera state, so the position fits the time read
    // above.
    m_sliderExposure->SetPos(ExposureRangeOf(mgr, ReadInfo()).ToPosition(param.exposureTime));
}

// Turns "Update" into a red "Update ?" and back. It does nothing outside long exposure, where the
// button is hidden; a leftover mark goes when LoadFromCamera runs with long exposure on again.
void CExposurePanel::UpdatePendingMark()
{
    if (!m_bLongExposure) return;
    QString caption = m_btnUpdate->text();
    if (m_bExposurePending) {
        // Tested first, because a second call while pending would otherwise add another mark.
        if (!caption.contains(QLatin1Char('?'))) caption += QStringLiteral(" ?");
        m_btnUpdate->SetTextColor(RGB(255, 0, 0));
    } else {
        const int mark = caption.indexOf(QStringLiteral(" ?"));
        if (mark >= 0) caption.remove(mark, 2);
        m_btnUpdate->SetTextColor(RGB(0, 0, 0));
    }
    m_btnUpdate->setText(caption);
    m_btnUpdate->update();
}

// Works on the label's present text, so it can be called repeatedly: the unit is added only if
// there is no bracket yet, and otherwise everything from the bracket on is cut, "Gain(dB)"
// becoming "Gain".
void CExposurePanel::UpdateGainLabel()
{
    QWidget* w = GetDlgItem(IDC_GAIN_LABEL);
    auto* label = qobject_cast<QLabel*>(w);
    if (!label) return;
    const int type = ReadMgr().cameraType;
    QString text = label->text();
    const QString before = text;
    if (type == CAMERA_TYPE_DRIVER_5 || IsType11To13(type)) {
        if (!text.contains(QLatin1Char('('))) text += QStringLiteral("(dB)");
    } else {
        const int cut = text.indexOf(QLatin1Char('('));
        if (cut >= 0) text.truncate(cut);
    }
    if (text != before) {
        label->setText(text);
        label->update();
    }
}

// --- Exposure handlers --------------------------------------------------------------------------

void CExposurePanel::OnAutoExposure()
{
    OscuraSetAeState(1);
    // Loading comes before refreshing because RefreshFromCamera reads the lock box and the gain
    // slider that LoadFromCamera sets. The other handlers keep the same order.
    LoadFromCamera();
    RefreshFromCamera();
    SyncMainControl(true);
}

// Manual mode also releases the lock. The member has to be cleared before LoadFromCamera, which
// treats a set lock as automatic and would select the wrong radio button.
void CExposurePanel::OnManualExposure()
{
    OscuraSetAeState(0);
    m_bAeLock = FALSE;
    OscuraSetAELock(0);
    UpdateData(false);
    LoadFromCamera();
    RefreshFromCamera();
    SyncMainControl(true);
}

// Locking switches the automatic exposure off and sets the lock; unlocking switches it on again.
// The panel keeps showing automatic mode in both cases.
void CExposurePanel::OnAeLock()
{
    UpdateData(true);
    OscuraSetAeState(m_bAeLock ? 0 : 1);
    OscuraSetAELock(m_bAeLock);
    LoadFromCamera();
    RefreshFromCamera();
}

void CExposurePanel::OnAeTargetSlider(int position)
{
    OscuraSetAeTarget(position);
}

// The branches follow the order used for the slider's range. Where no branch fits, nothing is sent
// and the read-out stays as it is.
void CExposurePanel::OnGainSlider(int position)
{
    const CameraMgrParameter mgr = ReadMgr();
    if (mgr.sensorKind == SENSOR_KIND_CCD)
        OscuraSetAnalogGain(position);
    else if (mgr.cameraType == CAMERA_TYPE_DRIVER_5)
        OscuraSetGainValue(position);
    else if (mgr.sensorKind == SENSOR_KIND_CMOS || mgr.sensorKind == SENSOR_KIND_HD ||
             mgr.cameraType == CAMERA_TYPE_SENSILO_B)
        OscuraSetAnalogGain(position);
    else
        return;
    m_editGain->setText(GainReadout(mgr.sensorKind, mgr.cameraType, position));
    SyncMainControl(false);
}

void CExposurePanel::OnExposureSlider(int position)
{
    const CameraMgrParameter mgr = ReadMgr();
    if (mgr.longExposure) {
        // Shown only: the camera keeps its time until Update.
        m_duration->SetValue(static_cast<std::uint64_t>(std::max<std::int64_t>(MillisecondsToUs(ValueToTimeMs(position)), 0)));
        // The slider reports each step of a drag, so the mark is set on the first one only.
        if (!m_bExposurePending) {
            m_bExposurePending = TRUE;
            UpdatePendingMark();
        }
    } else {
        const CameraInfo info = ReadInfo();
        const std::int64_t us = ExposureRangeOf(mgr, info).ToMicroseconds(position);
        if (IsType11To13(mgr.cameraType)) {
            // These types get the time with a last argument of 0 while the slider moves, and once
            // more with 1 when the timer fires. Setting the same timer id again restarts it, as in
            // Win32, so the second call comes 200 ms after the last move.
            OscuraSetExposureTimeMS(us, 0);
            SetTimer(TIMER_EXPOSURE_APPLY, 200);
        } else {
            OscuraSetExposureTimeMS(us, 1);
        }
        // Reads the time back, so the entry shows what the camera made of the slider position.
        ShowDurationFromCamera();
    }
    SyncMainControl(false);
}

// The counterpart of OnExposureSlider: here the entry leads and the slider follows. In long
// exposure the camera is again left alone until Update; otherwise the time is sent at once.
LRESULT CExposurePanel::OnDurationChange()
{
    const std::uint64_t v = m_duration->GetValue();
    const CameraMgrParameter mgr = ReadMgr();
    if (mgr.longExposure) {
        // Microseconds to milliseconds for the table: 2500000 becomes 2500.
        m_sliderExposure->SetPos(TimeToValue(static_cast<std::int64_t>(v / 1000)));
        if (!m_bExposurePending) {
            m_bExposurePending = TRUE;
            UpdatePendingMark();
        }
    } else {
        const CameraInfo info = ReadInfo();
        // The entry delivers an unsigned value; limiting it first keeps the conversion to a signed
        // number from turning negative.
        const auto us = static_cast<std::int64_t>(std::min<std::uint64_t>(v, INT64_MAX));
        m_sliderExposure->SetPos(ExposureRangeOf(mgr, info).ToPosition(us));
        OscuraSetExposureTimeMS(static_cast<std::int64_t>(std::min<std::uint64_t>(v, INT64_MAX)), 1);
    }
    SyncMainControl(false);
    return 0;
}

// Carries the exposure time from one slider scale to the other. The slider keeps its old position
// and range until SetupExposureRange runs near the end, so both branches can still read the old
// time from it.
void CExposurePanel::OnExtend()
{
    UpdateData(true);
    // The slider's scale before the switch: its position is a time on that scale.
    const ExposureRange shortRange = ExposureRangeOf(ReadMgr(), ReadInfo());
    OscuraSetLongExposureState(m_bLongExposure);
    CameraMgrParameter mgr = ReadMgr();
    const CameraInfo info = ReadInfo();
    if (m_bLongExposure) {
        // This type leaves preview resolution 1 for long exposure. mgr was read before the change,
        // so its run state still tells whether a preview has to be restarted.
        if (mgr.cameraType == CAMERA_TYPE_DRIVER_9 && mgr.resPreview == 1) {
            OscuraSetResPreview(0);
            if (mgr.runState == RUN_STATE_PLAYING) {
                if (ICameraControlRole* main = MainControl()) {
                    main->FillResolutionLists(); // selects the new preview entry 0
                    // Toggled twice, so that a running preview stops and starts again with the new
                    // resolution.
                    main->TogglePreview();
                    main->TogglePreview();
                }
            }
        }
        // A position that stands for 250000 microseconds becomes 250 ms, and the library's table
        // turns that into an exposure value.
        const std::int64_t ms = shortRange.ToMicroseconds(m_sliderExposure->GetPos()) / 1000;
        OscuraSetExposureValue(TimeToValue(ms));
    } else {
        // On the way back the slider holds an exposure value. Its time may be longer than the
        // camera takes in short mode, hence the cap at maxExposure.
        const int t = std::min(ValueToTimeMs(m_sliderExposure->GetPos()), info.maxExposure);
        OscuraSetExposureTimeMS(MillisecondsToUs(t), 1);
        OscuraReStartLongExpTime();
    }
    // The ranges must change before the values are loaded, as LoadFromCamera computes its position
    // for the new scale.
    SetupExposureRange();
    LoadFromCamera();
    RefreshFromCamera();
    SyncMainControl(true);
}

// Sends the time that the slider or the entry has only shown so far. The entry is read before
// ShowDurationFromCamera overwrites it with the camera's answer.
void CExposurePanel::OnUpdate()
{
    OscuraSetExposureTimeMS(static_cast<std::int64_t>(std::min<std::uint64_t>(m_duration->GetValue(), INT64_MAX)), 1);
    OscuraReStartLongExpTime();
    ShowDurationFromCamera();
    PostMessage(PreviewControlHwnd(), WM_FRAME_PROGRESS_START, 0, 0);
    m_bExposurePending = FALSE;
    UpdatePendingMark();
    SyncMainControl(false);
}

void CExposurePanel::OnFrameSpeed(bool high)
{
    OscuraSetFrameSpeed(high ? 1 : 2);
    // The limits are read anew from the camera before the values are placed on them.
    SetupExposureRange();
    LoadFromCamera();
    RefreshFromCamera();
}

void CExposurePanel::OnDataWidth(bool sixteen)
{
    OscuraSetDataWide(sixteen ? 1 : 0);
    SetupExposureRange();
    LoadFromCamera();
    RefreshFromCamera();
}

void CExposurePanel::OnAntiRipple()
{
    UpdateData(true);
    OscuraSetFilter(m_bAntiRipple);
}

// The camera is told first, then LoadFromCamera brings in the levels of the channel now shown.
// RefreshFromCamera is left out; it would refill the list whose selection is being handled.
void CExposurePanel::OnChannelChange()
{
    UpdateData(true);
    const int selection = m_comboChannel->GetCurSel();
    if (selection < 0) return;
    OscuraSetShowChannel(selection == 0 ? SHOW_CHANNEL_ALL : selection - 1);
    LoadFromCamera();
}

void CExposurePanel::OnPixelClockChange()
{
    const int selection = m_comboPixelClock->GetCurSel();
    if (selection < 0) return;
    // The list index is sent as the frame speed, just as LoadFromCamera uses the frame speed as
    // the index. With nothing selected the index is negative and must not be sent.
    OscuraSetFrameSpeed(selection);
    SetupExposureRange();
    LoadFromCamera();
    SyncMainControl(true);
}

// --- Levels -------------------------------------------------------------------------------------

void CExposurePanel::OnLevelsSlider()
{
    const int low = m_levels->GetLow();
    const int high = m_levels->GetHigh();
    // The added half makes the later casts round: position 94 gives 50.5, so 50 is shown and 100
    // is sent to the camera.
    const double g = m_levels->GetMiddle() * 100.0 / 188.0 + 0.5;
    if (IsGammaModel()) {
        // These models take no levels gamma: the camera's own gamma is sent unchanged.
        OscuraSetGamma(ReadParameter().gamma);
    } else {
        OscuraSetGammaEx(static_cast<int>(g) + 50);
    }
    const int lowValue = LevelsFromSlider(low);
    const int highValue = LevelsFromSlider(high);
    OscuraSetLevelsValues(lowValue, highValue);
    m_editLow->setText(QString::number(lowValue));
    m_editHigh->setText(QString::number(highValue));
    m_editMiddle->setText(QString::number(static_cast<int>(g)));
    // Takes the numbers just written back into the members, so a later UpdateData(false) does not
    // restore the old levels.
    UpdateData(true);
    RepaintHistogram();
}

// Sends the typed numbers themselves, not values read back from the slider, whose steps are
// coarser than the 256 levels.
void CExposurePanel::OnApply()
{
    UpdateData(true);
    m_levels->SetLowHigh(m_nLevelsLow * 3 / 4 - 2, m_nLevelsHigh * 3 / 4 - 2);
    m_levels->SetMiddle(static_cast<int>(m_nLevelsMiddle * 1.88));
    if (IsGammaModel()) {
        // The shown middle of these models is the camera's value itself; adding 50
        // on every Apply would raise it each time, so the slider's rule holds here.
        OscuraSetGamma(ReadParameter().gamma);
    } else {
        OscuraSetGammaEx(m_nLevelsMiddle + 50);
    }
    OscuraSetLevelsValues(m_nLevelsLow, m_nLevelsHigh);
    m_levels->update();
    RepaintHistogram();
}

// The library resets its levels first; the panel then only shows what it finds there.
void CExposurePanel::OnDefault()
{
    OscuraLevelsDefault();
    LoadFromCamera();
    RepaintHistogram();
}

// Passes the values on to the slider and the fields, then through the fields into the members. The
// middle value is left alone, and nothing is sent to the camera.
void CExposurePanel::ShowLevels(int low, int high)
{
    m_levels->SetLowHigh(LevelsToSlider(low), LevelsToSlider(high));
    m_editLow->setText(QString::number(low));
    m_editHigh->setText(QString::number(high));
    UpdateData(true);
}

// Lets the user pick a part of the visible picture and has the library work out levels for it.
// Bounds and selection are in screen coordinates; without a linked preview nothing happens.
void CExposurePanel::OnArea()
{
    ILivePreviewRole* preview = m_frame ? m_frame->Links().livePreview : nullptr;
    if (!preview) return;
    const QRect surface = preview->SurfaceScreenRect();
    const QRect window = preview->WindowScreenRect();
    const int left = std::max(surface.left(), window.left());
    const int top = std::max(surface.top(), window.top());
    // The visible part is where surface and window overlap. A surface 2000 wide, scrolled to -100,
    // in a window 800 wide at 0 gives left = 0 and min(1900, 800) = 800. The edge is computed as
    // left + width, since QRect::right() is one less.
    int width = std::min(surface.left() + surface.width() - left, window.width());
    int height = std::min(surface.top() + surface.height() - top, window.height());
    int hBar = 0, vBar = 0;
    preview->GetScrollState(&hBar, &vBar);
    const int barExtent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The vertical bar takes width and the horizontal one height, and neither may be offered for
    // selection.
    if (vBar) width = std::min(width, window.width() - barExtent);
    if (hBar) height = std::min(height, window.height() - barExtent);
    // Surface and window need not overlap; the lower limit of 0 then gives an empty rectangle
    // instead of a reversed one.
    const RECT bounds{left, top, left + std::max(0, width), top + std::max(0, height)};

    RECT selection{};
    if (m_areaPicker(bounds, &selection) == IDOK) {
        // Client coordinates of the drawing surface.
        const RECT client{selection.left - surface.left(), selection.top - surface.top(),
                          selection.right - surface.left(), selection.bottom - surface.top()};
        OscuraCalcAreaLevels(&client);
    }
    int low = 0, high = 255;
    // Also done after a cancelled selection, in which case the levels in force are simply shown
    // again. The start values cover the full range if the library leaves them untouched.
    OscuraGetLevelsValues(&low, &high);
    ShowLevels(low, high);
    RepaintHistogram();
    m_levels->repaint();
}

void CExposurePanel::OnAutoLevels()
{
    UpdateData(true);
    OscuraSetAutoLevelsState(m_bAutoLevels);
}

LRESULT CExposurePanel::OnLevelsRefresh()
{
    int low = 0, high = 255;
    OscuraGetLevelsValues(&low, &high);
    // Only automatic levels may overwrite the fields; otherwise each refresh would wipe out what
    // the user is typing. The histogram is redrawn in either case.
    if (m_bAutoLevels) ShowLevels(low, high);
    RepaintHistogram();
    return 0;
}

// --- Painting, timer, messages ------------------------------------------------------------------

void CExposurePanel::paintEvent(QPaintEvent* event)
{
    // The base paints the background first and would cover the histogram if called later. The
    // columns follow on a cleared area, and the frame comes last so that they cannot overdraw it.
    CPanelDialog::paintEvent(event);
    if (!m_histogram) return;
    QPainter p(this);
    const QRect area = m_histogram->geometry();
    p.fillRect(area, QColor::fromRgb(kHistogramBackground));
    RECT rect = RECT::fromQRect(area);
    OscuDrawHistogramData(&p, &rect);
    OscuDrawHistogramFram(&p, &rect);
}

void CExposurePanel::OnTimer(UINT_PTR id)
{
    if (id == TIMER_EXPOSURE_APPLY) {
        // Stopped first, which makes it fire once per pause of the slider.
        KillTimer(TIMER_EXPOSURE_APPLY);
        // The time is taken from the camera's parameters rather than from the slider, so a change
        // made since the last move is not undone.
        OscuraSetExposureTimeMS(ReadParameter().exposureTime, 1);
    } else if (id == TIMER_AE_READOUT) {
        FollowAutoExposure();
    }
    CPanelDialog::OnTimer(id);
}

// wParam carries the id of the sending control. The messages named here end in this function even
// when the id fits no control; everything else goes to the base class.
LRESULT CExposurePanel::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(wParam);
    switch (message) {
    // Both messages are handled alike, so the camera follows the slider during the drag and not
    // only on release.
    case WM_SKINSLIDER_MOVING:
    case WM_SKINSLIDER_MOVED:
        if (id == IDC_AE_TARGET) OnAeTargetSlider(m_sliderAeTarget->GetPos());
        else if (id == IDC_GAIN) OnGainSlider(m_sliderGain->GetPos());
        else if (id == IDC_EXPOSURE) OnExposureSlider(m_sliderExposure->GetPos());
        return 0;
    case WM_DURATION_CHANGE:
        if (id == IDC_DURATION) return OnDurationChange();
        return 0;
    case WM_SKINCOMBO_SELCHANGE:
        if (id == IDC_CHANNEL) OnChannelChange();
        else if (id == IDC_PIXEL_CLOCK) OnPixelClockChange();
        return 0;
    case WM_TRITHUMB_MOVED:
        if (id == IDC_LEVELS) OnLevelsSlider();
        return 0;
    case WM_LEVELS_REFRESH:
        return OnLevelsRefresh();
    default:
        return CPanelDialog::OnWindowMessage(message, wParam, lParam);
    }
}
