/*
 * Builds a column of eleven picture buttons under a zoom label and turns each click into calls on
 * the live windows and the panels. OnInitDialog makes the buttons from the kSpecs table and ties
 * them to OnCommand, which picks the handler by control id. The zoom handlers run through RunZoom,
 * which moves the preview and the overlay together, then shows the preview's zoom in the label and
 * hands it to the engine. Camera state is read afresh from the library when a handler needs it.
 * The four check members mirror the check buttons and are copied either way by UpdateData.
 */
#include "LiveToolBar.h"

#include "LiveOverlayWnd.h"
#include "LivePreviewWnd.h"
#include "MainFrame.h"

#include "app/CapturePageHost.h"
#include "app/ShellEngine.h"

#include "Oscura.h"

#include "skin/SkinButton.h"

#include "platform/StringTable.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

struct ButtonSpec {
    int id;
    int top; // template place, dialog units (x 5, 16 x 14)
    bool check;
    UINT tooltip;
    UINT normal, pressed, hover, disabled;
    const char* name;
};

// Column order.
const ButtonSpec kSpecs[CLiveToolBar::kButtonCount] = {
    {CLiveToolBar::IDC_FLIP_H, 23, true, 61507, 594, 591, 593, 592, "flipHorizontal"},
    {CLiveToolBar::IDC_FLIP_V, 43, true, 61508, 587, 588, 590, 589, "flipVertical"},
    {CLiveToolBar::IDC_ZOOM_IN, 63, false, 61494, 247, 244, 246, 245, "zoomIn"},
    {CLiveToolBar::IDC_ZOOM_OUT, 83, false, 61495, 251, 248, 250, 249, "zoomOut"},
    {CLiveToolBar::IDC_ACTUAL_SIZE, 103, false, 61496, 255, 252, 254, 253, "actualSize"},
    {CLiveToolBar::IDC_ZOOM_FIT, 123, false, 61497, 259, 256, 258, 257, "zoomFit"},
    {CLiveToolBar::IDC_FULL_SCREEN, 143, false, 61512, 611, 612, 614, 613, "fullScreen"},
    {CLiveToolBar::IDC_CROP, 163, false, 61499, 263, 260, 262, 261, "crop"},
    {CLiveToolBar::IDC_RESTORE, 183, false, 61506, 366, 363, 365, 364, "restore"},
    {CLiveToolBar::IDC_COMPARISON, 203, true, 61510, 601, 598, 600, 599, "comparison"},
    {CLiveToolBar::IDC_BLACK_GROUND, 223, true, 61513, 619, 620, 622, 621, "blackGround"},
};

CameraMgrParameter ReadMgr()
{
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    return mgr;
}

} // namespace

// Must list the ids in the same order as kSpecs: Button() finds an index here and uses it on
// m_buttons, which is filled in kSpecs order. Moving a row in one table alone would make Button()
// return another button.
const int CLiveToolBar::kButtonIds[kButtonCount] = {IDC_FLIP_H,    IDC_FLIP_V, IDC_ZOOM_IN,    IDC_ZOOM_OUT,
                                                    IDC_ACTUAL_SIZE, IDC_ZOOM_FIT, IDC_FULL_SCREEN, IDC_CROP,
                                                    IDC_RESTORE,   IDC_COMPARISON, IDC_BLACK_GROUND};

LiveToolBarLayout ComputeLiveToolBarLayout(int clientWidth, int clientHeight, int buttonWidth, int buttonHeight)
{
    LiveToolBarLayout l;
    l.label = QRect(1, 1, clientWidth - 1, 20);
    const int usable = clientHeight - 26;
    const int free = usable - CLiveToolBar::kButtonCount * buttonHeight;
    // Eleven buttons leave ten gaps. At a height of 720 with buttons 28 high, free is 694 - 308 =
    // 386; 386 / 10 is cut to 30, and the 86 left over are halved, so firstTop is 26 + 43 = 69.
    l.gap = std::min(free / 10, 30);
    // In a window too low for the column free is negative: at a height of 300 it is -34, the gap
    // becomes -3 and the buttons overlap by 3 pixels. The limit at zero keeps the first one from
    // moving up into the label.
    l.firstTop = 26 + std::max(0, (free - 10 * l.gap) / 2);
    int top = l.firstTop;
    for (int i = 0; i < CLiveToolBar::kButtonCount; ++i) {
        l.buttons.emplace_back(8, top, buttonWidth, buttonHeight);
        top += buttonHeight + l.gap;
    }
    return l;
}

QString FormatZoomPercent(float zoom)
{
    return QString::asprintf("%.1f%%", double(zoom) * 100.0);
}

CLiveToolBar::CLiveToolBar(CMainFrame* frame) : CPanelDialog(frame, QStringLiteral("Arial"), 8), m_frame(frame)
{
    setObjectName(QStringLiteral("liveToolBar"));
    SetTemplateSize(26, 255);
    // It takes the focus whenever the mouse moves over it, pressed or not.
    setMouseTracking(true);
    OnInitDialog();
}

CLiveToolBar::~CLiveToolBar()
{
    DestroyWindowHandle();
}

void CLiveToolBar::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("tool_bg.bmp"));

    m_label = new QLabel(this);
    SetDlgCtrlID(m_label, IDC_ZOOM_LABEL);
    m_label->setObjectName(QStringLiteral("zoomLabel"));
    m_label->setGeometry(MapDialogRect(0, 0, 25, 10));
    // White text straight on the skin background.
    m_label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(palette);
    m_label->setFont(Units().Font());

    for (int i = 0; i < kButtonCount; ++i) {
        const ButtonSpec& s = kSpecs[i];
        auto* b = new CSkinButton(this);
        // BS_AUTOCHECKBOX makes a button change its own check when clicked, so OnComparison finds
        // the new state already in it.
        const DWORD style = (s.check ? BS_AUTOCHECKBOX | BS_PUSHLIKE : BS_PUSHBUTTON) | WS_VISIBLE | WS_TABSTOP;
        b->Create(QString(), style, RECT::fromQRect(MapDialogRect(5, s.top, 16, 14)), this, s.id);
        b->setObjectName(QLatin1String(s.name));
        b->SetTooltipText(LumiqoString(s.tooltip));
        b->SetBitmaps(s.normal, s.pressed, s.hover, s.disabled, 0, 0, SKIN_DRAW_STRETCH, 0, 4);
        const int id = s.id;
        connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        m_buttons[i] = b;
    }
    UpdateControlStates();
}

// Returns null for an id outside the column. UpdateData and ShowBlackBackground use the result
// untested, so the ids they pass must stay in kButtonIds.
CSkinButton* CLiveToolBar::Button(int id) const
{
    for (int i = 0; i < kButtonCount; ++i) {
        if (kButtonIds[i] == id) return m_buttons[i];
    }
    return nullptr;
}

QString CLiveToolBar::ZoomText() const
{
    return m_label ? m_label->text() : QString();
}

void CLiveToolBar::OnCommand(int id)
{
    switch (id) {
    case IDC_ZOOM_IN: OnZoomIn(); break;
    case IDC_ZOOM_OUT: OnZoomOut(); break;
    case IDC_ACTUAL_SIZE: OnActualSize(); break;
    case IDC_ZOOM_FIT: OnZoomFit(); break;
    case IDC_FLIP_H: OnFlipHorizontal(); break;
    case IDC_FLIP_V: OnFlipVertical(); break;
    case IDC_CROP: OnCrop(); break;
    case IDC_RESTORE: OnRestore(); break;
    case IDC_COMPARISON: OnComparison(); break;
    case IDC_FULL_SCREEN: OnFullScreen(); break;
    case IDC_BLACK_GROUND: OnBlackGround(); break;
    default: break;
    }
}

// The frame, its capture page or the panel may be missing; the result is then null and the callers
// do nothing. It is looked up for each command and not kept.
ICameraControlRole* CLiveToolBar::MainControl() const
{
    ICapturePageHost* page = m_frame ? m_frame->CapturePageHost() : nullptr;
    return page ? page->Panels().mainControl.role : nullptr;
}

// --- State -----------------------------------------------------------------------------------

void CLiveToolBar::UpdateControlStates()
{
    const bool present = ReadMgr().cameraType != CAMERA_TYPE_NONE;
    // Two passes, so that a column with a missing button is left wholly unchanged. Only the camera
    // type counts here; the flip and zoom handlers test for a running preview themselves.
    for (CSkinButton* b : m_buttons) {
        if (!b) return;
    }
    for (CSkinButton* b : m_buttons) b->setEnabled(present);
}

void CLiveToolBar::SyncFromCamera()
{
    // The mirror state is asked for only while the camera plays; otherwise both flips show as off.
    // The comparison and background checks do not come from the camera, so UpdateData writes them
    // back as their members have them.
    if (ReadMgr().runState == RUN_STATE_PLAYING) {
        CameraParameter param;
        OscuraGetCurParameter(&param);
        m_bFlipH = param.mirrorH ? TRUE : FALSE;
        m_bFlipV = param.mirrorV ? TRUE : FALSE;
    } else {
        m_bFlipH = FALSE;
        m_bFlipV = FALSE;
    }
    UpdateData(false);
}

void CLiveToolBar::UpdateData(bool saveAndValidate)
{
    const std::pair<int, BOOL*> checks[] = {
        {IDC_COMPARISON, &m_bComparison}, {IDC_BLACK_GROUND, &m_bBlackGround}, {IDC_FLIP_H, &m_bFlipH},
        {IDC_FLIP_V, &m_bFlipV}};
    for (const auto& [id, member] : checks) {
        CSkinButton* b = Button(id);
        // Reading overwrites all four members, the flips too, even when the caller wants only one.
        if (saveAndValidate) *member = b->GetCheck() ? TRUE : FALSE;
        else b->SetCheck(*member ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CLiveToolBar::SetZoomText(float zoom)
{
    m_label->setText(FormatZoomPercent(zoom));
    update();
}

void CLiveToolBar::ShowBlackBackground(bool black)
{
    // Member and button change together; with only the button set, the next UpdateData(false)
    // would put the old check back.
    m_bBlackGround = black ? TRUE : FALSE;
    Button(IDC_BLACK_GROUND)->SetCheck(black ? BST_CHECKED : BST_UNCHECKED);
}

void CLiveToolBar::SyncEngineZoom()
{
    CLivePreviewWnd* preview = m_frame ? m_frame->GetLivePreviewWnd() : nullptr;
    if (!preview) return;
    Engine().SetZoom(preview->GetZoom());
    if (IImageViewRole* view = m_frame->Links().imageView) view->UpdateScrollSizes();
    if (QWidget* view = m_frame->ImageView()) view->update();
}

// --- Zoom ------------------------------------------------------------------------------------

void CLiveToolBar::RunZoom(ZoomStep step)
{
    CLivePreviewWnd* preview = m_frame ? m_frame->GetLivePreviewWnd() : nullptr;
    if (!preview) return;
    // A stopped preview takes no zoom step, but the label and the engine are still brought in line
    // with the zoom it has.
    if (ReadMgr().runState == RUN_STATE_PLAYING) {
        CLiveOverlayWnd* overlay = m_frame->GetLiveOverlayWnd();
        // The overlay lies over the preview and is zoomed by calls of its own, so each step has to
        // go to both.
        switch (step) {
        case ZoomStep::In:
            preview->ZoomIn();
            if (overlay) overlay->ZoomIn();
            break;
        case ZoomStep::Out:
            preview->ZoomOut();
            if (overlay) overlay->ZoomOut();
            break;
        case ZoomStep::Actual:
            preview->ZoomActualSize();
            if (overlay) overlay->ZoomActualSize();
            break;
        case ZoomStep::Fit:
            preview->ZoomFit();
            if (overlay) overlay->ZoomFit();
            break;
        }
        // The still beside the live picture at the live picture's scale, Fit too:
        // a still of the camera's size is drawn at the size of the live one.
        IComparisonPaneRole* pane = m_frame->Links().comparisonPane;
        if (pane && m_frame->IsComparisonMode()) pane->SetZoom(preview->GetZoom());
    }
    SetZoomText(preview->GetZoom());
    SyncEngineZoom();
}

void CLiveToolBar::OnZoomIn()
{
    RunZoom(ZoomStep::In);
}

void CLiveToolBar::OnZoomOut()
{
    RunZoom(ZoomStep::Out);
}

void CLiveToolBar::OnActualSize()
{
    RunZoom(ZoomStep::Actual);
}

void CLiveToolBar::OnZoomFit()
{
    RunZoom(ZoomStep::Fit);
}

// --- Flips, region of interest, layouts ------------------------------------------------------

void CLiveToolBar::OnFlipHorizontal()
{
    if (ReadMgr().runState != RUN_STATE_PLAYING) return;
    if (ICameraControlRole* control = MainControl()) control->ToggleHorizontalFlip();
    if (IComparisonPaneRole* pane = m_frame ? m_frame->Links().comparisonPane : nullptr) pane->Mirror();
}

void CLiveToolBar::OnFlipVertical()
{
    if (ReadMgr().runState != RUN_STATE_PLAYING) return;
    if (ICameraControlRole* control = MainControl()) control->ToggleVerticalFlip();
    if (IComparisonPaneRole* pane = m_frame ? m_frame->Links().comparisonPane : nullptr) pane->Flip();
}

void CLiveToolBar::OnCrop()
{
    if (!m_frame || m_frame->IsComparisonMode()) return;
    ICameraControlRole* control = MainControl();
    // Crop acts only on an uncropped picture and OnRestore only on a cropped one, so the two
    // buttons work in turn.
    if (control && !control->IsCropped()) control->CropFromToolBar();
}

void CLiveToolBar::OnRestore()
{
    if (!m_frame || m_frame->IsComparisonMode()) return;
    ICameraControlRole* control = MainControl();
    if (control && control->IsCropped()) control->RestoreFromToolBar();
}

void CLiveToolBar::OnComparison()
{
    // The button has already changed its check, which is read first. SetComparisonMode then
    // resizes the live windows, and the fit comes last so that it uses the new width and passes
    // the zoom to the engine.
    UpdateData(true);
    if (m_frame) m_frame->SetComparisonMode(m_bComparison);
    OnZoomFit();
}

void CLiveToolBar::OnFullScreen()
{
    CameraInfo info;
    OscuraGetParameterInfo(&info, 1);
    CLivePreviewWnd* preview = m_frame ? m_frame->GetLivePreviewWnd() : nullptr;
    if (!preview) return;
    preview->ToggleFullScreen();
    CLiveOverlayWnd* overlay = m_frame->GetLiveOverlayWnd();
    if (overlay) overlay->Invalidate();
    // These two models go to actual size after each toggle, into full screen and out of it. For
    // other models this handler leaves the label alone.
    if (info.modelId == CAMERA_MODEL_28 || info.modelId == CAMERA_MODEL_34) {
        preview->ZoomActualSize();
        if (overlay) overlay->ZoomActualSize();
        SetZoomText(preview->GetZoom());
    }
    SyncEngineZoom();
}

void CLiveToolBar::OnBlackGround()
{
    ICapturePageHost* page = m_frame ? m_frame->CapturePageHost() : nullptr;
    // The check is not read here: the panel toggles the background, and ShowBlackBackground sets
    // the button. The full-screen toggle follows even when the panel is missing.
    if (page && page->Panels().paramTeam) page->Panels().paramTeam.role->ToggleBackground();
    OnFullScreen();
}

// --- Painting, layout, mouse ------------------------------------------------------------------

void CLiveToolBar::resizeEvent(QResizeEvent* event)
{
    CPanelDialog::resizeEvent(event);
    // A resize can come before the buttons exist. Once they all do, the label does too, since
    // OnInitDialog makes it first.
    for (CSkinButton* b : m_buttons) {
        if (!b) return;
    }
    // All buttons are made with the same size, so the first stands for the rest. The layout hands
    // that size back: a resize moves the buttons but does not stretch them.
    const QSize button = m_buttons[0]->size();
    const LiveToolBarLayout l = ComputeLiveToolBarLayout(width(), height(), button.width(), button.height());
    m_label->setGeometry(l.label);
    for (int i = 0; i < kButtonCount; ++i) m_buttons[i]->setGeometry(l.buttons[i]);
}

void CLiveToolBar::mouseMoveEvent(QMouseEvent* event)
{
    // The bar takes the keyboard focus whenever the mouse moves over it.
    setFocus(Qt::MouseFocusReason);
    CPanelDialog::mouseMoveEvent(event);
}
