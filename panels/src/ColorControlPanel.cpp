// The Color Control section: control layout, refresh from the camera and the commands.
#include "ColorControlPanel.h"
#include "CameraReads.h"

#include "app/CapturePageHost.h"

#include "Oscura.h"

#include "skin/ScreenAreaDlg.h"
#include "skin/SkinButton.h"
#include "skin/SkinCommon.h"
#include "skin/SkinEdit.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"
#include "skin/SkinWidgets.h"

#include "platform/SkinResources.h"
#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <algorithm>
#include <array>

namespace {

// Kelvin values for slider positions 0 to 63. The steps are uneven: 100 K up to 2700, 50 K from
// 6500 (position 31) to 7500, then 250 K. Positions 61, 62 and 63 read 10000 alike, so a read-out
// cannot always be turned back into a position.
constexpr std::array<int, 64> kColorTemperatureKelvinTable = {
    1800, 1900, 2000, 2100, 2200, 2300, 2400, 2500, 2600, 2700, 2862, 3025, 3187, 3350, 3512, 3675,
    3837, 4000, 4178, 4357, 4535, 4714, 4892, 5071, 5250, 5428, 5607, 5785, 5964, 6142, 6321, 6500,
    6550, 6600, 6650, 6700, 6750, 6800, 6850, 6900, 6950, 7000, 7050, 7100, 7150, 7200, 7250, 7300,
    7350, 7400, 7450, 7500, 7750, 8000, 8250, 8500, 8750, 9000, 9250, 9500, 9750, 10000, 10000, 10000,
};

// One slider row: label, read-out and slider with their template rectangles.
struct SliderRow {
    // The coordinates are dialog units that go through MapDialogRect. Heights, and the sizes of
    // the read-out and slider, are the same for each row and are therefore set in OnInitDialog,
    // not here.
    int labelId;
    const char* label;
    int lx, ly, lw;
    int valueId;
    int vx, vy;
    int sliderId;
    int sx, sy;
};

// The rows are created in this order. The vertical gap between Saturation (slider at 67) and Red
// (label at 131) is filled by the check boxes and balance buttons that OnInitDialog places from 80
// to 123.
constexpr SliderRow kRows[] = {
    {CColorControlPanel::IDC_GAMMA_LABEL, "Gamma", 14, 7, 26, CColorControlPanel::IDC_GAMMA_VALUE, 85, 5,
     CColorControlPanel::IDC_GAMMA, 11, 19},
    {CColorControlPanel::IDC_CONTRAST_LABEL, "Contrast", 14, 30, 33, CColorControlPanel::IDC_CONTRAST_VALUE, 85, 29,
     CColorControlPanel::IDC_CONTRAST, 11, 42},
    {CColorControlPanel::IDC_SATURATION_LABEL, "Saturation", 14, 54, 41, CColorControlPanel::IDC_SATURATION_VALUE, 85,
     53, CColorControlPanel::IDC_SATURATION, 11, 67},
    {CColorControlPanel::IDC_RED_LABEL, "Red", 14, 131, 21, CColorControlPanel::IDC_RED_VALUE, 85, 129,
     CColorControlPanel::IDC_GAIN_RED, 12, 139},
    {CColorControlPanel::IDC_GREEN_LABEL, "Green", 14, 152, 21, CColorControlPanel::IDC_GREEN_VALUE, 85, 150,
     CColorControlPanel::IDC_GAIN_GREEN, 12, 160},
    {CColorControlPanel::IDC_BLUE_LABEL, "Blue", 14, 174, 21, CColorControlPanel::IDC_BLUE_VALUE, 85, 172,
     CColorControlPanel::IDC_GAIN_BLUE, 12, 182},
    {CColorControlPanel::IDC_COLOR_TEMPERATURE_LABEL, "Color Temperature", 14, 195, 65,
     CColorControlPanel::IDC_COLOR_TEMPERATURE_VALUE, 86, 193, CColorControlPanel::IDC_COLOR_TEMPERATURE, 12, 204},
    {CColorControlPanel::IDC_DENOISE_LABEL, "Noise Reduction", 14, 218, 60, CColorControlPanel::IDC_DENOISE_VALUE, 85,
     216, CColorControlPanel::IDC_DENOISE, 12, 227},
    {CColorControlPanel::IDC_SHARPNESS_LABEL, "Sharpness", 14, 241, 41, CColorControlPanel::IDC_SHARPNESS_VALUE, 85,
     239, CColorControlPanel::IDC_SHARPNESS, 12, 250},
};

// For these cameras a change of gains or white balance is followed by reading awbState back into
// the button caption and the main control panel. ApplyGains and OnWhiteBalance share this test.
bool FollowsCameraWhiteBalance(const CameraMgrParameter& mgr)
{
    return mgr.sensorKind == SENSOR_KIND_HD || mgr.cameraType == CAMERA_TYPE_SENSILO_B;
}

} // namespace

// Out-of-range positions are clamped to the table ends, so -5 gives 1800 and 80 gives 10000; a
// position reported by the camera can thus be passed in unchecked.
int ColorTemperatureKelvin(int position)
{
    const int last = static_cast<int>(kColorTemperatureKelvinTable.size()) - 1;
    return kColorTemperatureKelvinTable[std::clamp(position, 0, last)];
}

// Gains are fixed point with 64 as unity: 64 gives 1.00, 96 gives 1.50 and 255 gives 3.98. The
// width of five pads short numbers on the left.
QString FormatChannelGain(int gain)
{
    return QString::asprintf("%5.2f", static_cast<double>(gain) / 64.0);
}

// --- Construction -------------------------------------------------------------------------

CColorControlPanel::CColorControlPanel(IShellFrame* frame, ICapturePageHost* page, QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Arial"), 8), m_frame(frame), m_page(page),
      m_pageWindow(page ? page->PageWindow() : nullptr), m_areaPicker(&DefaultAreaPicker)
{
    // OnInitDialog comes last because it creates the controls and then refreshes them, which needs
    // the template size for the layout and the page members already set.
    setObjectName(QStringLiteral("colorControlPanel"));
    SetTemplateSize(132, 281);
    OnInitDialog();
}

// Called from this destructor because, once its body ends, virtual calls no longer reach this
// class's OnWindowMessage.
CColorControlPanel::~CColorControlPanel()
{
    DestroyWindowHandle();
}

// Builds the controls in code from template coordinates. The other methods find them again by id
// through GetDlgItem, so an id used elsewhere in this class has to be created here. The widgets
// are children of the panel, which deletes them.
void CColorControlPanel::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    auto label = [this](int id, const char* text, int x, int y, int w, int h) {
        return MakeSkinLabel(this, id, QString::fromLatin1(text), MapDialogRect(x, y, w, h));
    };
    // Each row yields a label, a read-out and a slider. The read-out is read-only: its text comes
    // from SetReadout, and values are entered through the slider.
    for (const SliderRow& row : kRows) {
        label(row.labelId, row.label, row.lx, row.ly, row.lw, 8);
        auto* edit = new CSkinEdit(this);
        edit->Create(WS_VISIBLE, RECT::fromQRect(MapDialogRect(row.vx, row.vy, 34, 12)), this, row.valueId);
        edit->SetBitmaps(294, 295);
        edit->SetPassFocusOnClick(TRUE, nullptr);
        edit->setReadOnly(true);
        auto* slider = new CSkinSlider(this);
        slider->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(row.sx, row.sy, 110, 9)), this,
                       row.sliderId);
        slider->SetChannelBitmaps(168, 169, FALSE, SKIN_KEY_FROM_PIXEL, 0, 0);
        slider->SetThumbBitmaps(165, 165, TRUE, SKIN_KEY_FROM_PIXEL, 0, 0);
    }
    // Three divider strips belonging to the first three slider rows, one image stretched to 108 by
    // 5 units. They are given no control id.
    for (int y : {15, 39, 62}) {
        auto* line = new QLabel(this);
        line->setPixmap(QPixmap::fromImage(LoadSkinBitmap(164)));
        line->setScaledContents(true);
        line->setGeometry(MapDialogRect(11, y, 108, 5));
    }

    // The box has an empty caption because its text is a separate label with its own id. Enabling
    // or hiding such an option therefore means handling both ids.
    auto check = [this](int id, int x, int y, int w, int h, bool visible) {
        auto* b = new CSkinButton(this);
        b->Create(QString(), BS_AUTOCHECKBOX | WS_TABSTOP | (visible ? WS_VISIBLE : 0),
                  RECT::fromQRect(MapDialogRect(x, y, w, h)), this, id);
        b->SetBitmaps(180, 179, 0, 181, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        return b;
    };
    auto push = [this](int id, const char* text, int x, int y, int w, int h, bool large) {
        auto* b = new CSkinButton(this);
        b->Create(QString::fromLatin1(text), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                  RECT::fromQRect(MapDialogRect(x, y, w, h)), this, id);
        // The large picture set goes with the 54-unit buttons, the other set with the 46-unit
        // ones; keep the flag in step with the width.
        if (large) b->SetBitmaps(677, 676, 679, 678, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        else b->SetBitmaps(194, 196, 195, 197, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        return b;
    };
    CSkinButton* enhance = check(IDC_COLOR_ENHANCEMENT, 1, 80, 11, 10, true);
    label(IDC_COLOR_ENHANCEMENT_LABEL, "Color Enhancement", 13, 80, 62, 8);
    CSkinButton* mono = check(IDC_MONOCHROME, 79, 80, 10, 10, true);
    label(IDC_MONOCHROME_LABEL, "Monochrome", 90, 80, 42, 8);
    CSkinButton* whiteBalance = push(IDC_WHITE_BALANCE, "White Balance", 10, 93, 54, 12, true);
    // The Lock WB label and box occupy the same strip as the White Balance button, so both start
    // hidden. UpdateControlStates later shows either the pair or the button, never both.
    label(IDC_LOCK_WB_LABEL, "Lock WB", 16, 95, 30, 8)->hide();
    CSkinButton* lockWb = check(IDC_LOCK_WB, 51, 95, 11, 10, false);
    CSkinButton* areaWb = push(IDC_AREA_WB, "Area WB", 69, 93, 46, 12, false);
    CSkinButton* blackBalance = push(IDC_BLACK_BALANCE, "Black Balance", 10, 111, 54, 12, true);
    CSkinButton* flatFielding = push(IDC_FLAT_FIELDING, "FlatFielding", 69, 111, 46, 12, false);
    CSkinButton* flatFieldOn = check(IDC_FLAT_FIELD_ON, 118, 112, 10, 10, true);
    CSkinButton* defaults = push(IDC_DEFAULT, "Default", 41, 262, 46, 12, false);

    // The commands hang on clicked, which Qt does not emit from setChecked; it stands for an
    // activation by the user, not for a state change made by the program.
    connect(enhance, &QAbstractButton::clicked, this, [this] { OnColorEnhancement(); });
    connect(mono, &QAbstractButton::clicked, this, [this] { OnMonochrome(); });
    connect(whiteBalance, &QAbstractButton::clicked, this, [this] { OnWhiteBalance(); });
    connect(lockWb, &QAbstractButton::clicked, this, [this] { OnLockWhiteBalance(); });
    connect(areaWb, &QAbstractButton::clicked, this, [this] { OnAreaWhiteBalance(); });
    connect(blackBalance, &QAbstractButton::clicked, this, [this] { OnBlackBalance(); });
    connect(flatFielding, &QAbstractButton::clicked, this, [this] { OnFlatFielding(); });
    connect(flatFieldOn, &QAbstractButton::clicked, this, [this] { OnFlatFieldOnOff(); });
    connect(defaults, &QAbstractButton::clicked, this, [this] { OnDefault(); });

    // Brings the new controls into the state of the current camera, or into the disabled layout
    // when none is playing.
    UpdateControlStates();
}

// Null when the id is missing or belongs to another kind of control. LoadFromCamera and ShowValues
// use the result unchecked, so their ids must be sliders created from kRows.
CSkinSlider* CColorControlPanel::Slider(int id) const
{
    return qobject_cast<CSkinSlider*>(GetDlgItem(id));
}

// Null for an id that is not a skin button; UpdateData and SetWhiteBalanceCaption rely on their
// ids existing.
CSkinButton* CColorControlPanel::Button(int id) const
{
    return qobject_cast<CSkinButton*>(GetDlgItem(id));
}

// An id that is not a line edit gives an empty string, the same result as an empty read-out.
QString CColorControlPanel::ReadoutText(int id) const
{
    const auto* edit = qobject_cast<const QLineEdit*>(GetDlgItem(id));
    return edit ? edit->text() : QString();
}

void CColorControlPanel::SetAreaPicker(AreaPicker picker)
{
    // OnAreaWhiteBalance calls m_areaPicker without testing it, so the member must be callable at
    // any time.
    m_areaPicker = AreaPickerOrDefault(std::move(picker));
}

ICapturePageHost* CColorControlPanel::Page() const
{
    // The page pointer is handed out only while m_pageWindow is set. Callers should ask again each
    // time and test the result rather than keep it.
    return m_pageWindow ? m_page : nullptr;
}

// Moves the four check boxes to the members (true) or the members to the boxes (false). Sliders
// are not part of it; their positions are read and set directly.
void CColorControlPanel::UpdateData(bool saveAndValidate)
{
    // The two arrays are paired by index, so a new box needs its member at the same place in the
    // second array, and the loop bound raised.
    CSkinButton* boxes[] = {Button(IDC_COLOR_ENHANCEMENT), Button(IDC_MONOCHROME), Button(IDC_FLAT_FIELD_ON),
                            Button(IDC_LOCK_WB)};
    BOOL* values[] = {&m_bColorEnhancement, &m_bMonochrome, &m_bFlatFieldOn, &m_bLockWb};
    for (int i = 0; i < 4; ++i) {
        if (saveAndValidate) *values[i] = boxes[i]->GetCheck() ? TRUE : FALSE;
        else boxes[i]->SetCheck(*values[i] ? 1 : 0);
    }
}

void CColorControlPanel::EnableControl(int id, bool enable)
{
    EnableSkinControl(GetDlgItem(id), enable);
}

void CColorControlPanel::EnableControls(std::initializer_list<int> ids, bool enable)
{
    for (int id : ids) EnableControl(id, enable);
}

void CColorControlPanel::ShowControl(int id, bool show)
{
    if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

void CColorControlPanel::SetReadout(int id, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id))) edit->setText(text);
}

// Writes the read-outs but leaves the sliders alone. Code that changes the gains has to move the
// three sliders itself.
void CColorControlPanel::ShowGains(int red, int green, int blue)
{
    SetReadout(IDC_RED_VALUE, FormatChannelGain(red));
    SetReadout(IDC_GREEN_VALUE, FormatChannelGain(green));
    SetReadout(IDC_BLUE_VALUE, FormatChannelGain(blue));
}

// A non-zero state selects string 61619, zero selects 61618.
void CColorControlPanel::SetWhiteBalanceCaption(int awbState)
{
    Button(IDC_WHITE_BALANCE)->setText(LumiqoString(awbState ? 61619 : 61618));
}

// The main control panel shows white balance state too and is told here after a change. Nothing
// happens when the page is gone or has no such panel.
void CColorControlPanel::UpdateMainWhiteBalance()
{
    if (ICapturePageHost* page = Page())
        if (auto& main = page->Panels().mainControl) main.role->UpdateWhiteBalanceState();
}

// --- Refresh ------------------------------------------------------------------------------

void CColorControlPanel::UpdateControlStates()
{
    // Sets enabling, visibility and slider ranges from one reading of the library. It moves no
    // slider and changes no read-out; LoadFromCamera and ShowValues do that.
    const CameraParameter param = ReadParameter();
    const CameraInfo info = ReadInfo();
    const CameraMgrParameter mgr = ReadMgr();
    // Each group holds labels and read-outs along with the sliders, so a row is greyed or enabled
    // as a whole.
    const std::initializer_list<int> gainRows = {IDC_RED_LABEL,   IDC_GREEN_LABEL, IDC_BLUE_LABEL,
                                                 IDC_GAIN_RED,    IDC_GAIN_GREEN,  IDC_GAIN_BLUE,
                                                 IDC_RED_VALUE,   IDC_GREEN_VALUE, IDC_BLUE_VALUE};
    const std::initializer_list<int> saturationRow = {IDC_SATURATION_LABEL, IDC_SATURATION, IDC_SATURATION_VALUE};
    const std::initializer_list<int> denoiseRow = {IDC_DENOISE_LABEL, IDC_DENOISE_VALUE, IDC_DENOISE};
    const std::initializer_list<int> sharpnessRow = {IDC_SHARPNESS_LABEL, IDC_SHARPNESS_VALUE, IDC_SHARPNESS};
    const std::initializer_list<int> temperatureRow = {IDC_COLOR_TEMPERATURE_LABEL, IDC_COLOR_TEMPERATURE_VALUE,
                                                       IDC_COLOR_TEMPERATURE};

    // Without a camera, or while it is not playing, the whole panel is disabled; the Lock WB pair
    // gives way to the greyed White Balance button.
    if (mgr.cameraType == CAMERA_TYPE_NONE || mgr.runState != RUN_STATE_PLAYING) {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (GetDlgCtrlID(child) > 0) EnableControl(GetDlgCtrlID(child), false);
        ShowControl(IDC_LOCK_WB_LABEL, false);
        ShowControl(IDC_LOCK_WB, false);
        ShowControl(IDC_WHITE_BALANCE, true);
        // Fixed ranges stand in until a playing camera supplies its own. For the temperature, 0 to
        // 63 covers exactly the 64 entries of the Kelvin table.
        for (int id : {IDC_GAIN_RED, IDC_GAIN_GREEN, IDC_GAIN_BLUE}) Slider(id)->SetRange(0, 255, FALSE);
        Slider(IDC_GAMMA)->SetRange(20, 150, FALSE);
        Slider(IDC_CONTRAST)->SetRange(0, 100, FALSE);
        Slider(IDC_SATURATION)->SetRange(0, 255, FALSE);
        Slider(IDC_DENOISE)->SetRange(0, 10, FALSE);
        Slider(IDC_SHARPNESS)->SetRange(0, 10, FALSE);
        Slider(IDC_COLOR_TEMPERATURE)->SetRange(0, 63, FALSE);
    } else {
        EnableControls(gainRows, info.isColor != 0);
        // An SDK device needs just the saturation capability. Other cameras also need color
        // enhancement on and monochrome off: with both switched on, the row is disabled.
        const bool saturation = mgr.isSdkDevice ? info.hasSaturation != 0
                                                : info.hasSaturation && param.colorEnhancement && !param.monochrome;
        EnableControls(saturationRow, saturation);
        EnableControls({IDC_GAMMA_LABEL, IDC_GAMMA, IDC_GAMMA_VALUE, IDC_CONTRAST_LABEL, IDC_CONTRAST,
                        IDC_CONTRAST_VALUE},
                       true);
        EnableControl(IDC_COLOR_ENHANCEMENT_LABEL, info.hasColorEnhancement != 0);
        // The box also needs monochrome off, whereas its label above follows the capability alone.
        EnableControl(IDC_COLOR_ENHANCEMENT, info.hasColorEnhancement && !param.monochrome);
        EnableControls({IDC_MONOCHROME_LABEL, IDC_MONOCHROME}, info.hasMonochrome != 0);
        EnableControls({IDC_WHITE_BALANCE, IDC_BLACK_BALANCE, IDC_AREA_WB}, info.isColor != 0);
        EnableControls({IDC_FLAT_FIELDING, IDC_DEFAULT}, true);
        EnableControl(IDC_FLAT_FIELD_ON, info.flatFieldReady != 0);
        // From here on the ranges are those reported by the connected camera, so a limit from the
        // idle layout does not carry over to these sliders.
        Slider(IDC_GAIN_RED)->SetRange(info.gainRMin, info.gainRMax, FALSE);
        Slider(IDC_GAIN_GREEN)->SetRange(info.gainGMin, info.gainGMax, FALSE);
        Slider(IDC_GAIN_BLUE)->SetRange(info.gainBMin, info.gainBMax, FALSE);
        Slider(IDC_GAMMA)->SetRange(info.gammaMin, info.gammaMax, FALSE);
        Slider(IDC_CONTRAST)->SetRange(info.contrastMin, info.contrastMax, FALSE);
        Slider(IDC_SATURATION)->SetRange(info.saturationMin, info.saturationMax, FALSE);

        const int model = info.modelId;
        // These five models get the Lock WB check box in place of the White Balance button, plus
        // noise reduction and sharpness rows with the camera's ranges.
        if (model == CAMERA_MODEL_28 || model == CAMERA_MODEL_29 || model == CAMERA_MODEL_32 ||
            model == CAMERA_MODEL_33 || model == CAMERA_MODEL_34) {
            ShowControl(IDC_LOCK_WB_LABEL, true);
            ShowControl(IDC_LOCK_WB, true);
            ShowControl(IDC_WHITE_BALANCE, false);
            EnableControls({IDC_LOCK_WB_LABEL, IDC_LOCK_WB}, true);
            EnableControls(denoiseRow, true);
            EnableControls(sharpnessRow, true);
            // Of the five models, 32 and 33 alone get the color temperature row. For the others
            // its range is left as it was, since the slider is disabled.
            const bool temperature = model == CAMERA_MODEL_32 || model == CAMERA_MODEL_33;
            EnableControls(temperatureRow, temperature);
            if (temperature)
                Slider(IDC_COLOR_TEMPERATURE)->SetRange(info.colorTemperatureMin, info.colorTemperatureMax, FALSE);
            Slider(IDC_DENOISE)->SetRange(info.denoiseMin, info.denoiseMax, FALSE);
            Slider(IDC_SHARPNESS)->SetRange(info.sharpnessMin, info.sharpnessMax, FALSE);
        } else {
            // Undoes the special layout, which matters when a camera of another model follows one
            // of the five.
            ShowControl(IDC_LOCK_WB_LABEL, false);
            ShowControl(IDC_LOCK_WB, false);
            ShowControl(IDC_WHITE_BALANCE, true);
            EnableControls(denoiseRow, false);
            EnableControls(sharpnessRow, false);
            EnableControls(temperatureRow, false);
        }
    }
    // Has to stay after both branches: the playing branch has just enabled flat fielding for
    // whatever camera is running, and model 32 takes that back here.
    if (info.modelId == CAMERA_MODEL_32) EnableControls({IDC_FLAT_FIELDING, IDC_FLAT_FIELD_ON}, false);
    update();
}

// Copies the library's parameters to the check boxes and slider positions. The numbers beside the
// sliders are not touched, so ShowValues has to follow where they should change as well.
void CColorControlPanel::LoadFromCamera()
{
    const CameraParameter param = ReadParameter();
    const CameraMgrParameter mgr = ReadMgr();
    m_bColorEnhancement = param.colorEnhancement ? TRUE : FALSE;
    m_bMonochrome = param.monochrome ? TRUE : FALSE;
    m_bFlatFieldOn = param.flatFieldState ? TRUE : FALSE;
    Slider(IDC_GAIN_RED)->SetPos(param.gainR);
    Slider(IDC_GAIN_GREEN)->SetPos(param.gainG);
    Slider(IDC_GAIN_BLUE)->SetPos(param.gainB);
    Slider(IDC_DENOISE)->SetPos(param.denoise);
    Slider(IDC_SHARPNESS)->SetPos(param.sharpness);
    Slider(IDC_COLOR_TEMPERATURE)->SetPos(param.colorTemperature);
    Slider(IDC_SATURATION)->SetPos(param.saturationValue);
    Slider(IDC_CONTRAST)->SetPos(param.contrastValue);
    Slider(IDC_GAMMA)->SetPos(param.gammaValue);
    // For HD sensors the lock box mirrors the camera: awbState 0 shows as locked, another value as
    // unlocked. For other sensors m_bLockWb keeps its value.
    if (mgr.sensorKind == SENSOR_KIND_HD) {
        SetWhiteBalanceCaption(param.awbState);
        m_bLockWb = param.awbState == 0 ? TRUE : FALSE;
    }
    // Writes the members to the boxes, so it must come after the assignments above; otherwise the
    // boxes would show the previous state.
    UpdateData(false);
    update();
}

// Takes its numbers from the slider positions, not from the camera. After a change in the library,
// LoadFromCamera must run first or the old values are shown again.
void CColorControlPanel::ShowValues()
{
    const CameraMgrParameter mgr = ReadMgr();
    const CameraInfo info = ReadInfo();
    if (!mgr.isSdkDevice && info.hasSaturation)
        EnableControls({IDC_SATURATION, IDC_SATURATION_LABEL, IDC_SATURATION_VALUE}, m_bColorEnhancement != 0);
    ShowGains(Slider(IDC_GAIN_RED)->GetPos(), Slider(IDC_GAIN_GREEN)->GetPos(), Slider(IDC_GAIN_BLUE)->GetPos());
    // These five read as plain slider positions, unlike the gains, which are divided by 64, and
    // the temperature, which goes through the Kelvin table.
    for (auto [value, slider] : {std::pair{IDC_SATURATION_VALUE, IDC_SATURATION}, std::pair{IDC_CONTRAST_VALUE, IDC_CONTRAST},
                                 std::pair{IDC_GAMMA_VALUE, IDC_GAMMA}, std::pair{IDC_DENOISE_VALUE, IDC_DENOISE},
                                 std::pair{IDC_SHARPNESS_VALUE, IDC_SHARPNESS}})
        SetReadout(value, QString::number(Slider(slider)->GetPos()));
    // Shows the table value, not the position: position 31 reads as 6500K.
    SetReadout(IDC_COLOR_TEMPERATURE_VALUE,
               QStringLiteral("%1K").arg(ColorTemperatureKelvin(Slider(IDC_COLOR_TEMPERATURE)->GetPos())));
}

// --- Sliders ------------------------------------------------------------------------------

LRESULT CColorControlPanel::OnSliderMoved(int id)
{
    // Runs for each moving and moved message, so the library follows the thumb during a drag. The
    // position is taken from the slider itself, and an id without a slider is ignored.
    CSkinSlider* slider = Slider(id);
    if (!slider) return 0;
    const int position = slider->GetPos();
    switch (id) {
    case IDC_GAMMA:
        OscuraSetGammaValue(position);
        SetReadout(IDC_GAMMA_VALUE, QString::number(position));
        break;
    case IDC_CONTRAST:
        OscuraSetContrastValue(position);
        SetReadout(IDC_CONTRAST_VALUE, QString::number(position));
        break;
    case IDC_SATURATION:
        OscuraSetSaturationValue(position);
        SetReadout(IDC_SATURATION_VALUE, QString::number(position));
        break;
    case IDC_DENOISE:
        OscuraSetDenoise(position);
        SetReadout(IDC_DENOISE_VALUE, QString::number(position));
        break;
    case IDC_SHARPNESS:
        OscuraSetSharpness(position);
        SetReadout(IDC_SHARPNESS_VALUE, QString::number(position));
        break;
    // Setting a temperature changes the gains too, so this case ends in the same steps as a move
    // of a gain slider.
    case IDC_COLOR_TEMPERATURE: {
        OscuraSetColorTemperature(position);
        SetReadout(IDC_COLOR_TEMPERATURE_VALUE, QStringLiteral("%1K").arg(ColorTemperatureKelvin(position)));
        // The library has just recomputed the gains of that temperature.
        const CameraParameter param = ReadParameter();
        // The gain sliders must take the new values before ApplyGains, which reads its gains from
        // them; otherwise the gains from before the temperature change would be sent back to the
        // library.
        Slider(IDC_GAIN_RED)->SetPos(param.gainR);
        Slider(IDC_GAIN_GREEN)->SetPos(param.gainG);
        Slider(IDC_GAIN_BLUE)->SetPos(param.gainB);
        // Gains set by hand count as a locked white balance, so the box is ticked. This changes
        // the member and the box without sending a white balance command.
        m_bLockWb = TRUE;
        UpdateData(false);
        ApplyGains();
        break;
    }
    // The three channels share one body because ApplyGains reads all three sliders and sends them
    // together, whichever one moved.
    case IDC_GAIN_RED:
    case IDC_GAIN_GREEN:
    case IDC_GAIN_BLUE:
        m_bLockWb = TRUE;
        UpdateData(false);
        ApplyGains();
        break;
    default:
        break;
    }
    return 0;
}

// Sends the gain slider positions to the library in a single call and refreshes their read-outs.
// The sliders must already stand at the wanted values.
void CColorControlPanel::ApplyGains()
{
    const int r = Slider(IDC_GAIN_RED)->GetPos();
    const int g = Slider(IDC_GAIN_GREEN)->GetPos();
    const int b = Slider(IDC_GAIN_BLUE)->GetPos();
    ShowGains(r, g, b);
    OscuraSetGain(r, g, b);
    // Read after OscuraSetGain so that awbState is the state that follows the new gains, not the
    // one before them.
    const CameraParameter param = ReadParameter();
    if (FollowsCameraWhiteBalance(ReadMgr())) {
        SetWhiteBalanceCaption(param.awbState);
        UpdateMainWhiteBalance();
    }
}

// --- Commands -----------------------------------------------------------------------------

void CColorControlPanel::OnWhiteBalance()
{
    // A refusal is reported, and the values are reloaded all the same.
    if (OscuraSetAWBState(1) != OSCU_OK) AfxMessageBox(61490, MB_OK);
    // Read after the request, so the gains and temperature shown are those the library holds now.
    // With a refused request the same steps put the sliders and read-outs back in line with it.
    const CameraParameter param = ReadParameter();
    const CameraMgrParameter mgr = ReadMgr();
    ShowGains(param.gainR, param.gainG, param.gainB);
    SetReadout(IDC_COLOR_TEMPERATURE_VALUE, QStringLiteral("%1K").arg(ColorTemperatureKelvin(param.colorTemperature)));
    Slider(IDC_GAIN_RED)->SetPos(param.gainR);
    Slider(IDC_GAIN_GREEN)->SetPos(param.gainG);
    Slider(IDC_GAIN_BLUE)->SetPos(param.gainB);
    Slider(IDC_COLOR_TEMPERATURE)->SetPos(param.colorTemperature);
    if (FollowsCameraWhiteBalance(mgr)) {
        SetWhiteBalanceCaption(param.awbState);
        // The lock box takes the state the camera reports, with 0 as locked, whatever it showed
        // before; UpdateData then carries it to the control.
        m_bLockWb = param.awbState == 0 ? TRUE : FALSE;
        UpdateData(false);
        UpdateMainWhiteBalance();
    }
}

// Ticking and clearing the box both issue the same white balance request. For cameras that pass
// FollowsCameraWhiteBalance, the box then ends up as awbState says, which may differ from what was
// clicked.
void CColorControlPanel::OnLockWhiteBalance()
{
    UpdateData(true);
    OnWhiteBalance();
}

// The library's values go to the sliders first and then from the sliders to the read-outs, so the
// two refresh calls cannot be swapped.
void CColorControlPanel::OnBlackBalance()
{
    OscuraSetABBState();
    LoadFromCamera();
    ShowValues();
}

// Lets the user pick a screen rectangle within the visible part of the preview and balances on it.
// Without a frame or a live preview the command does nothing.
void CColorControlPanel::OnAreaWhiteBalance()
{
    ILivePreviewRole* preview = m_frame ? m_frame->Links().livePreview : nullptr;
    if (!preview) return;
    const QRect surface = preview->SurfaceScreenRect();
    const QRect window = preview->WindowScreenRect();
    // The picture surface may start outside the window when scrolled, so the later of the two
    // edges counts: a surface at x = -300 in a window at x = 100 gives 100.
    const int left = std::max(surface.left(), window.left());
    const int top = std::max(surface.top(), window.top());
    int width = std::min(surface.width(), window.width());
    int height = std::min(surface.height(), window.height());
    int hBar = 0, vBar = 0;
    preview->GetScrollState(&hBar, &vBar);
    const int barExtent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (hBar) width = std::min(width, window.width() - barExtent);
    if (vBar) height = std::min(height, window.height() - barExtent);
    // A size that has gone negative is raised to zero, so the picker never receives a rectangle
    // with its right edge left of its left edge.
    const RECT bounds{left, top, left + std::max(0, width), top + std::max(0, height)};

    RECT selection{};
    // Any answer but IDOK leaves the white balance as it is.
    if (m_areaPicker(bounds, &selection) != IDOK) return;
    // A selection without width or height, such as one whose left and right are equal, is dropped
    // before it reaches the library.
    if (selection.right <= selection.left || selection.bottom <= selection.top) return;
    // Turns screen coordinates into coordinates of the surface, not of the window, so a
    // scrolled-off part counts: with the surface at x = -300, a selection from 150 to 250 becomes
    // 450 to 550.
    const RECT client{selection.left - surface.left(), selection.top - surface.top(), selection.right - surface.left(),
                      selection.bottom - surface.top()};
    OscuraSetAreaWBState(&client);
    const CameraParameter param = ReadParameter();
    ShowGains(param.gainR, param.gainG, param.gainB);
    Slider(IDC_GAIN_RED)->SetPos(param.gainR);
    Slider(IDC_GAIN_GREEN)->SetPos(param.gainG);
    Slider(IDC_GAIN_BLUE)->SetPos(param.gainB);
}

// After a failed calculation the message is the sole effect; the on/off box and the values stay as
// they were.
void CColorControlPanel::OnFlatFielding()
{
    if (OscuraCalcFlatFielding() != OSCU_OK) {
        AfxMessageBox(61491, MB_OK);
        return;
    }
    // The calculation can change flatFieldReady, so it is read again here to decide whether
    // correction can be switched on.
    EnableControl(IDC_FLAT_FIELD_ON, ReadInfo().flatFieldReady != 0);
    LoadFromCamera();
}

// The member has to be refreshed from the box first, since it is what goes to the library.
void CColorControlPanel::OnFlatFieldOnOff()
{
    UpdateData(true);
    OscuraSetFlatFieldingState(m_bFlatFieldOn);
}

void CColorControlPanel::OnColorEnhancement()
{
    UpdateData(true);
    const CameraMgrParameter mgr = ReadMgr();
    OscuraSetColorEnhancement(m_bColorEnhancement);
    // On an SDK device saturation does not depend on color enhancement, so the row is left alone
    // there, in line with UpdateControlStates.
    if (!mgr.isSdkDevice)
        EnableControls({IDC_SATURATION_LABEL, IDC_SATURATION, IDC_SATURATION_VALUE},
                       m_bColorEnhancement && !m_bMonochrome);
    update();
}

// Monochrome takes color enhancement and saturation out of use; clearing it brings enhancement
// back at once.
void CColorControlPanel::OnMonochrome()
{
    UpdateData(true);
    const CameraMgrParameter mgr = ReadMgr();
    OscuraSetMonochrome(m_bMonochrome);
    EnableControls({IDC_COLOR_ENHANCEMENT_LABEL, IDC_COLOR_ENHANCEMENT}, !m_bMonochrome);
    // Cameras other than SDK devices need enhancement as well: with enhancement ticked, clearing
    // monochrome enables the saturation row, and with it unticked the row stays disabled.
    const bool saturation = mgr.isSdkDevice ? !m_bMonochrome : m_bColorEnhancement && !m_bMonochrome;
    EnableControls({IDC_SATURATION_LABEL, IDC_SATURATION, IDC_SATURATION_VALUE}, saturation);
    update();
}

// The defaults may concern settings shown elsewhere, so the page refreshes its panels and not just
// this one. With the page gone, the lock box is still updated.
void CColorControlPanel::OnDefault()
{
    OscuraParameterDefault(2);
    if (ICapturePageHost* page = Page()) page->RefreshAllPanels();
    // Done after the refresh and for every kind of sensor, whereas LoadFromCamera sets the lock
    // box for HD sensors only.
    m_bLockWb = ReadParameter().awbState == 0 ? TRUE : FALSE;
    UpdateData(false);
    UpdateMainWhiteBalance();
}

// The slider's control id arrives in wParam. Moving and moved are handled alike, and other
// messages go on to the base class.
LRESULT CColorControlPanel::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SKINSLIDER_MOVING:
    case WM_SKINSLIDER_MOVED:
        return OnSliderMoved(static_cast<int>(wParam));
    default:
        return CPanelDialog::OnWindowMessage(message, wParam, lParam);
    }
}
