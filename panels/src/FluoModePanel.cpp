// The Fluorescence Mode section: dye choice, black level, cooling and the wizard start.
#include "FluoModePanel.h"
#include "CameraReads.h"

#include "CameraControlPanel.h"
#include "FluoWizardDlg.h"

#include "app/CapturePageHost.h"
#include "app/ShellEngine.h"

#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinCommon.h"
#include "skin/SkinEdit.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"
#include "skin/SkinWidgets.h"

#include "platform/SkinResources.h"
#include "platform/StringTable.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

} // namespace

// Both -0.7 and 0.7 read 0, and 12.9 reads 12. The unit text comes from the string table.
QString FormatDegrees(double degrees)
{
    return QStringLiteral("%1 %2").arg(static_cast<int>(std::trunc(degrees))).arg(LumiqoString(61621));
}

// --- Construction -------------------------------------------------------------------------

CFluoModePanel::CFluoModePanel(IShellFrame* frame, ICapturePageHost* page, QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Arial"), 8), m_frame(frame), m_page(page),
      m_pageWindow(page ? page->PageWindow() : nullptr)
{
    setObjectName(QStringLiteral("fluoModePanel"));
    SetTemplateSize(132, 331);
    // Page() is called when the wizard starts, not here, because the page window may be gone by
    // then.
    m_wizardRunner = [this] {
        CFluoWizardDlg wizard(m_frame, Page());
        return static_cast<int>(wizard.DoModal());
    };
    OnInitDialog();
}

CFluoModePanel::~CFluoModePanel()
{
    DestroyWindowHandle();
}

// Builds the controls first, then the chooser that works on them, and only then loads values,
// since the loading methods use both without null checks.
void CFluoModePanel::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    auto label = [this](int id, const char* text, int x, int y, int w, int h) {
        return MakeSkinLabel(this, id, QString::fromLatin1(text), MapDialogRect(x, y, w, h));
    };
    auto readout = [this](int id, int x, int y) {
        // The controls made here are children of the panel, so Qt deletes them with it.
        auto* edit = new CSkinEdit(this);
        edit->Create(WS_VISIBLE, RECT::fromQRect(MapDialogRect(x, y, 34, 12)), this, id);
        edit->SetBitmaps(294, 295);
        edit->SetPassFocusOnClick(TRUE, nullptr);
        edit->setReadOnly(true);
    };
    auto slider = [this](int id, int x, int y, int w) {
        auto* s = new CSkinSlider(this);
        s->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(x, y, w, 9)), this, id);
        return s;
    };
    auto push = [this](int id, const char* text, int x, int y) {
        auto* b = new CSkinButton(this);
        b->Create(QString::fromLatin1(text), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                  RECT::fromQRect(MapDialogRect(x, y, 46, 12)), this, id);
        b->SetBitmaps(194, 196, 195, 197, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        return b;
    };
    auto line = [this](int y) {
        auto* l = new QFrame(this);
        l->setFrameShape(QFrame::HLine);
        l->setFrameShadow(QFrame::Sunken);
        l->setGeometry(MapDialogRect(8, y, 108, 1).adjusted(0, 0, 0, 1));
    };

    const DyeControls dye = CreateDyeControls(this, DyeControlRows{8, 16, 30, 54, 65, 70, 82}, m_crCurrent);
    CSkinSlider* hue = dye.hue;
    const std::array<CColorSwatch*, kDyeSwatchCount>& swatches = dye.swatches;
    m_current = dye.current;
    m_list = dye.list;
    CSkinButton* defaults = push(IDC_DEFAULT, "Default", 19, 100);
    m_checkApply = new CSkinButton(this);
    m_checkApply->Create(QString(), BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP,
                         RECT::fromQRect(MapDialogRect(79, 102, 9, 8)), this, IDC_APPLY);
    m_checkApply->SetBitmaps(180, 179, 0, 181, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    label(IDC_APPLY_LABEL, "Apply", 92, 102, 20, 8);
    line(117);

    label(IDC_BLACK_LEVEL_LABEL, "BlackLevel", 9, 128, 36, 8);
    readout(IDC_BLACK_LEVEL_VALUE, 85, 126);
    CSkinSlider* blackLevel = slider(IDC_BLACK_LEVEL, 10, 137, 110);
    CSkinButton* blackBalance = push(IDC_BLACK_BALANCE, "B.Balance", 12, 154);
    CSkinButton* wizard = push(IDC_FLUO_WIZARD, "Fluo Wizard", 73, 154);
    line(173);
    label(IDC_COOLING_LABEL, "Cooling Degree", 5, 182, 50, 8);
    readout(IDC_COOLING_VALUE, 87, 182);
    CSkinSlider* cooling = slider(IDC_COOLING, 10, 192, 110);
    for (CSkinSlider* s : {blackLevel, cooling}) {
        s->SetChannelBitmaps(168, 169, FALSE, SKIN_KEY_FROM_PIXEL, 0, 0);
        s->SetThumbBitmaps(165, 165, TRUE, SKIN_KEY_FROM_PIXEL, 0, 0);
    }
    // The hidden widget keeps the chart's place under an id for ChartRect; paintEvent draws the
    // chart on the panel itself.
    auto* chart = new QWidget(this); // only its rectangle is used
    SetDlgCtrlID(chart, IDC_CHART);
    chart->setGeometry(MapDialogRect(0, 210, 105, 97));
    chart->hide();
    label(IDC_TEMPERATURE_LABEL, "Temperature", 39, 313, 41, 8);
    readout(IDC_TEMPERATURE_VALUE, 85, 313);

    connect(defaults, &QAbstractButton::clicked, this, [this] { OnDefault(); });
    connect(m_checkApply, &QAbstractButton::clicked, this, [this] { OnApplyDye(); });
    connect(blackBalance, &QAbstractButton::clicked, this, [this] { OnBlackBalance(); });
    connect(wizard, &QAbstractButton::clicked, this, [this] { OnFluoWizard(); });

    m_dye.applyDye = 0;
    m_dye.dyeExWaveLen = 550;
    m_dye.dyeEmWaveLen = 550;
    m_dye.dyeRChannel = m_dye.dyeGChannel = m_dye.dyeBChannel = 255;
    m_chooser = std::make_unique<CDyeChooser>(hue, m_list);
    m_chooser->SetSwatches(swatches);
    m_chooser->SetCatalogue(ShellDyeCatalogue());
    // Names this panel's window as the library's receiver; WM_CAMERA_TEMPERATURE then arrives in
    // OnWindowMessage.
    OscuraSetHWndReceive(GetSafeHwnd());
    m_chartFont = QApplication::font("QMenu");
    m_chartFont.setFamily(QStringLiteral("Arial"));
    // These two come last: LoadFromCamera needs m_chooser, m_list and m_checkApply, and its
    // ApplyDyeColor call may already send a dye to the library.
    UpdateControlStates();
    LoadFromCamera();
}

// Null when the id is unknown or belongs to another kind of control. The methods here that pass a
// fixed slider id rely on OnInitDialog having made it.
CSkinSlider* CFluoModePanel::Slider(int id) const
{
    return qobject_cast<CSkinSlider*>(GetDlgItem(id));
}

QString CFluoModePanel::ControlText(int id) const
{
    QWidget* w = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    return QString();
}

QRect CFluoModePanel::ChartRect() const
{
    QWidget* chart = GetDlgItem(IDC_CHART);
    return chart ? chart->geometry() : QRect();
}

// m_page is a plain pointer and cannot tell when its page is gone; the QPointer to the page window
// can. Going through this method gives null once the window has been destroyed, so reach the page
// this way and test the result.
ICapturePageHost* CFluoModePanel::Page() const
{
    return m_pageWindow ? m_page : nullptr;
}

void CFluoModePanel::EnableControl(int id, bool enable)
{
    EnableSkinControl(GetDlgItem(id), enable);
}

// Works for read-outs and labels alike; an id that is neither is ignored.
void CFluoModePanel::SetText(int id, const QString& text)
{
    QWidget* w = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(w)) label->setText(text);
}

// --- Refresh ------------------------------------------------------------------------------

void CFluoModePanel::UpdateControlStates()
{
    const CameraMgrParameter mgr = ReadMgr();
    const CameraInfo info = ReadInfo();
    const bool running = mgr.runState == RUN_STATE_PLAYING;
    const bool sdkCcd = mgr.isSdkDevice && mgr.sensorKind == SENSOR_KIND_CCD;
    // The dye controls need a running preview in either case: an SDK camera with a CCD sensor, or
    // model 30 of whatever sensor kind.
    const bool dye = running && (sdkCcd || info.modelId == CAMERA_MODEL_30);
    for (int id : std::initializer_list<int>{IDC_DYE_LIST, IDC_DYE_HUE, IDC_DYE_CURRENT_TEXT, IDC_DYE_LABEL, IDC_DYE_CURRENT_LABEL, IDC_DEFAULT, IDC_APPLY,
                   IDC_APPLY_LABEL})
        EnableControl(id, dye);

    const auto cooling = {IDC_COOLING_LABEL, IDC_COOLING_VALUE, IDC_TEMPERATURE_LABEL, IDC_TEMPERATURE_VALUE,
                          IDC_COOLING};
    const auto blackLevel = {IDC_BLACK_LEVEL_LABEL, IDC_BLACK_LEVEL_VALUE, IDC_BLACK_LEVEL};
    // Without a camera there are no limits to read, so the sliders get stand-by ranges, -30 to 30
    // degrees and 0 to 255, and everything in these groups is disabled.
    if (mgr.cameraType == CAMERA_TYPE_NONE) {
        for (int id : cooling) EnableControl(id, false);
        for (int id : blackLevel) EnableControl(id, false);
        EnableControl(IDC_BLACK_BALANCE, false);
        EnableControl(IDC_FLUO_WIZARD, false);
        Slider(IDC_COOLING)->SetRange(-30, 30, FALSE);
        Slider(IDC_BLACK_LEVEL)->SetRange(0, 255, FALSE);
    } else {
        // Label, read-out and slider of a group are switched together, by what the camera reports
        // it has.
        for (int id : cooling) EnableControl(id, info.hasCooling != 0);
        for (int id : blackLevel) EnableControl(id, info.hasBlackLevel != 0);
        EnableControl(IDC_BLACK_BALANCE, true);
        // The wizard's guide steps end only with live video: without it they never report.
        EnableControl(IDC_FLUO_WIZARD, sdkCcd && running);
        Slider(IDC_BLACK_LEVEL)->SetRange(0, 255, FALSE);
        Slider(IDC_COOLING)->SetRange(info.coolingMin, info.coolingMax, FALSE);
    }
    // paintEvent picks the chart's pen by whether the camera has cooling, so a change of camera
    // needs a repaint.
    update();
}

// Shows the cooling target from the stored parameters and, separately, the measured temperature.
// The thumbs are set after UpdateControlStates has given the sliders their ranges, which happens
// first at construction.
void CFluoModePanel::RefreshTemperature()
{
    const CameraParameter param = ReadParameter();
    Slider(IDC_COOLING)->SetPos(param.coolingDegree);
    SetText(IDC_COOLING_VALUE, FormatDegrees(param.coolingDegree));
    float t = 0.0f;
    OscuraGetCurTemperature(&t);
    SetText(IDC_TEMPERATURE_VALUE, FormatDegrees(t));
    Slider(IDC_BLACK_LEVEL)->SetPos(param.blackLevel);
    SetText(IDC_BLACK_LEVEL_VALUE, QString::number(param.blackLevel));
}

// Takes over the library's dye setting as a whole, then looks the dye up again. With a dye
// selected this also writes: ApplyDyeColor sends the looked-up colour and wavelengths back to the
// library.
void CFluoModePanel::LoadFromCamera()
{
    const CameraMgrParameter mgr = ReadMgr();
    m_bApply = mgr.dye.applyDye ? TRUE : FALSE;
    m_dye = mgr.dye;
    Slider(IDC_DYE_HUE)->SetPos(m_dye.dyeColorIndex);
    // An index outside the list leaves it without a selection.
    m_list->SetCurSel(m_dye.dyeNameIndex);
    // The stored colour is shown before the lookup, so it stays on display when no dye is selected
    // and ApplyDyeColor returns early.
    m_crCurrent = RGB(m_dye.dyeRChannel, m_dye.dyeGChannel, m_dye.dyeBChannel);
    ShowCurrentColor();
    ApplyDyeColor(DYE_COLOR_CATALOGUE);
    m_checkApply->SetCheck(m_bApply ? 1 : 0);
    update();
}

// --- Dye choice ---------------------------------------------------------------------------

void CFluoModePanel::ApplyDyeColor(int mode)
{
    DyeEntry colour;
    // Without a selected dye there is nothing to look up: the library keeps its setting.
    if (!m_chooser->ComposeColour(mode, colour)) return;
    m_dye.dyeColorIndex = Slider(IDC_DYE_HUE)->GetPos();
    m_dye.dyeNameIndex = m_list->GetCurSel();
    m_dye.dyeExWaveLen = colour.excitationNm;
    m_dye.dyeEmWaveLen = colour.emissionNm;
    m_dye.dyeRChannel = colour.red;
    m_dye.dyeGChannel = colour.green;
    m_dye.dyeBChannel = colour.blue;
    OscuraSetFluorescenceDye(&m_dye);
    m_crCurrent = RGB(colour.red, colour.green, colour.blue);
    ShowCurrentColor();
}

void CFluoModePanel::ShowCurrentColor()
{
    m_current->SetColor(m_crCurrent);
    SetText(IDC_DYE_CURRENT_TEXT,
            CDyeChooser::FormatRgb(GetRValue(m_crCurrent), GetGValue(m_crCurrent), GetBValue(m_crCurrent)));
}

void CFluoModePanel::OnLButtonDown(const QPoint& point)
{
    const int swatch = m_chooser->SwatchAt(this, point);
    if (swatch < 0) return;
    // ChooseSwatch runs before ApplyDyeColor and returns the mode to compose with, so its changes
    // to the choice are in place when the colour is looked up.
    ApplyDyeColor(m_chooser->ChooseSwatch(swatch));
}

void CFluoModePanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonDown(event->position().toPoint());
    // The base class gets the click too, whether or not it hit a swatch.
    CPanelDialog::mousePressEvent(event);
}

// The library resets first and the panel reads back afterwards; the other way round it would show
// the old dye.
void CFluoModePanel::OnDefault()
{
    OscuraParameterDefault(3);
    LoadFromCamera();
}

void CFluoModePanel::OnApplyDye()
{
    m_bApply = m_checkApply->GetCheck() ? TRUE : FALSE;
    // Kept in m_dye as well, because each later ApplyDyeColor sends the whole structure and would
    // otherwise undo the switch. The dye itself is sent again unchanged.
    m_dye.applyDye = m_bApply;
    OscuraSetFluorescenceDye(&m_dye);
}

void CFluoModePanel::OnDyeSelChange(int id)
{
    if (id != IDC_DYE_LIST) return;
    // The chooser follows the list before the colour is looked up, since ApplyDyeColor stores the
    // hue position along with the list index.
    m_chooser->FollowListChoice();
    ApplyDyeColor(DYE_COLOR_CATALOGUE);
}

// Runs both while a thumb is dragged and when it is released, so the library gets intermediate
// values during a drag.
LRESULT CFluoModePanel::OnSliderMoved(int id, int position)
{
    switch (id) {
    case IDC_DYE_HUE:
        // When FollowHue answers false, nothing is sent and the dye stays as it was.
        if (m_chooser->FollowHue()) ApplyDyeColor(DYE_COLOR_CATALOGUE);
        break;
    case IDC_BLACK_LEVEL:
        OscuraSetBlackLevel(position);
        SetText(IDC_BLACK_LEVEL_VALUE, QString::number(position));
        break;
    case IDC_COOLING:
        OscuraSetTemperature(static_cast<float>(position));
        SetText(IDC_COOLING_VALUE, FormatDegrees(position));
        break;
    default:
        break;
    }
    return 0;
}

// --- Temperature, black balance, wizard -----------------------------------------------------

LRESULT CFluoModePanel::OnCameraTemperature()
{
    const QRect chart = ChartRect().adjusted(0, 0, 20, 0);
    float t = 0.0f;
    OscuraGetCurTemperature(&t);
    SetText(IDC_TEMPERATURE_VALUE, FormatDegrees(t));
    repaint(chart);
    return 0;
}

// The colour control panel does the work; without a page or that panel the click does nothing.
void CFluoModePanel::OnBlackBalance()
{
    if (ICapturePageHost* page = Page())
        if (auto& colour = page->Panels().colorControl) colour.role->OnBlackBalance();
}

// Saves the camera's state, prepares the preview for the wizard, runs it and, unless it ended with
// Finish, puts the state back. The order matters: the state must be read before the resolution and
// long exposure are changed, or the changed values would be restored.
void CFluoModePanel::OnFluoWizard()
{
    const CameraInfo info = ReadInfo();
    ICapturePageHost* page = Page();
    // The concrete panel is needed because the resolution methods are called on it rather than on
    // the role. Null, when there is no such panel, just skips the resolution steps.
    auto* main = page ? dynamic_cast<CCameraControlPanel*>(page->Panels().mainControl.role) : nullptr;
    // What the wizard finds, put back when it is left without Finish.
    const CameraMgrParameter found = ReadMgr();
    const CameraParameter foundParam = ReadParameter();
    if (main && (info.modelId == CAMERA_MODEL_24 || info.modelId == CAMERA_MODEL_25))
        main->SelectSecondLastPreviewResolution();
    if (page)
        if (auto& exposure = page->Panels().exposure) exposure.role->EnableLongExposure();
    // With no runner set the result counts as cancelled, so the preparation above is still undone.
    const int result = m_wizardRunner ? m_wizardRunner() : QDialog::Rejected;
    if (result != QDialog::Accepted) PutBackWhatTheWizardFound(found, foundParam);
    // Done after Finish and after cancelling alike, since the preview's resolution may have
    // changed in either case.
    if (ILivePreviewRole* preview = m_frame ? m_frame->Links().livePreview : nullptr) {
        preview->FitToWindow();
        preview->ApplyZoom();
    }
}

// Restores long exposure, then resolutions, then exposure time, and refreshes the panels last so
// that they show the restored values.
void CFluoModePanel::PutBackWhatTheWizardFound(const CameraMgrParameter& found, const CameraParameter& foundParam)
{
    ICapturePageHost* page = Page();
    auto* main = page ? dynamic_cast<CCameraControlPanel*>(page->Panels().mainControl.role) : nullptr;
    if (page)
        if (auto& exposure = page->Panels().exposure) exposure.role->SetLongExposure(found.longExposure);
    // Read again after the long exposure was set, so the comparison uses the state as it is now.
    // If either resolution differs, both are selected together.
    const CameraMgrParameter now = ReadMgr();
    if (main && (now.resPreview != found.resPreview || now.resCapture != found.resCapture))
        main->SelectResolutions(found.resPreview, found.resCapture);
    OscuraReadValue();
    // The exposure time is put back only if auto exposure was off before the wizard. For example,
    // a found time of 40 that is now 100 is set to 40, but with aeState set it is left alone.
    if (!foundParam.aeState && ReadParameter().exposureTime != foundParam.exposureTime)
        OscuraSetExposureTimeMS(foundParam.exposureTime, 1);
    if (page) {
        page->RefreshAllPanels();
        page->PageWindow()->update();
    }
}

// The base class paints first, so that the chart lies on top of the background. The library draws
// with this painter, which is why font and pen are chosen beforehand; without cooling the pen is
// grey.
void CFluoModePanel::paintEvent(QPaintEvent* event)
{
    CPanelDialog::paintEvent(event);
    QPainter painter(this);
    painter.setFont(m_chartFont);
    if (!ReadInfo().hasCooling) painter.setPen(QPen(QColor(191, 191, 191), 2));
    RECT chart = RECT::fromQRect(ChartRect());
    OscuraDrawTemperature(&painter, &chart);
}

LRESULT CFluoModePanel::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SKINSLIDER_MOVING:
    case WM_SKINSLIDER_MOVED: {
        const CSkinSlider* slider = Slider(static_cast<int>(wParam));
        // The position is read from the slider itself; the message's own value serves only when
        // the id names no slider here.
        return OnSliderMoved(static_cast<int>(wParam), slider ? slider->GetPos() : static_cast<int>(lParam));
    }
    case WM_SKINCOMBO_SELCHANGE:
        OnDyeSelChange(static_cast<int>(wParam));
        return 0;
    case WM_CAMERA_TEMPERATURE:
        return OnCameraTemperature();
    default:
        return CPanelDialog::OnWindowMessage(message, wParam, lParam);
    }
}
