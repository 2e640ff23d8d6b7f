/*
 * Turns clicks on the palette into calls on the image engine and brings the button checks back in
 * line with what the engine reports. Two static tables drive it: kButtons builds and wires the
 * buttons, kTools ties a tool's button to an engine method and to the item read back. Between them
 * stands m_checks, filled from the buttons before a checkable command acts and written back to
 * them afterwards. The view mode goes through the frame and the layer list through the page's
 * role, and either may be absent.
 */
#include "MeasurePalette.h"

#include "app/PageHosts.h"
#include "app/ShellFrame.h"

#include "engine/ImageEngine.h"
#include "engine/ViewModes.h"

#include "Oscura.h"

#include "skin/SkinButton.h"

#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QCloseEvent>
#include <QScreen>

#include <algorithm>

namespace {

// One row of the palette, positioned in dialog units. The check flag decides two things that must
// agree: the check box style of the button and whether m_checks has an entry for it.
struct ButtonSpec {
    int id;
    int x, y;
    bool check;
    UINT bitmaps[4]; // normal, pressed, hover, disabled
    UINT tooltip;
};

// The template's 25 buttons, 20 x 17 dialog units each, in three columns.
const ButtonSpec kButtons[CMeasurePalette::kButtonCount] = {
    {CMeasurePalette::IDC_SCALE_LINE, 1, 1, true, {522, 519, 521, 520}, 61571},
    {CMeasurePalette::IDC_CALIBRATE, 1, 22, false, {559, 560, 562, 561}, 61570},
    {CMeasurePalette::IDC_CALIBRATE_TABLE, 1, 43, false, {563, 564, 566, 565}, 61569},
    {CMeasurePalette::IDC_DECIMAL, 1, 64, false, {555, 556, 558, 557}, 61568},
    {CMeasurePalette::IDC_LIST, 1, 85, false, {567, 568, 570, 569}, 61567},
    {CMeasurePalette::IDC_LAYER, 1, 106, false, {664, 669, 663, 670}, 61572},
    {CMeasurePalette::IDC_CLEAR_ALL, 1, 127, false, {668, 665, 667, 666}, 61573},
    {CMeasurePalette::IDC_LOCK, 1, 147, true, {507, 508, 510, 509}, 61566},
    {CMeasurePalette::IDC_RULER, 1, 167, true, {672, 673, 675, 674}, 61602},
    {CMeasurePalette::IDC_SELECT, 28, 1, true, {481, 482, 484, 483}, 61564},
    {CMeasurePalette::IDC_LINE, 28, 22, true, {485, 486, 488, 487}, 61551},
    {CMeasurePalette::IDC_PARALLEL, 28, 43, true, {489, 490, 492, 498}, 61552},
    {CMeasurePalette::IDC_PERPENDICULAR, 28, 64, true, {499, 500, 502, 501}, 61553},
    {CMeasurePalette::IDC_RECTANGLE, 28, 85, true, {511, 512, 514, 513}, 61554},
    {CMeasurePalette::IDC_CIRCLE_2POINT, 28, 107, true, {523, 524, 526, 525}, 61555},
    {CMeasurePalette::IDC_CIRCLE_3POINT, 28, 126, true, {527, 528, 530, 529}, 61556},
    {CMeasurePalette::IDC_CIRCLE_DIAMETER, 28, 147, true, {531, 532, 534, 533}, 61557},
    {CMeasurePalette::IDC_CIRCLE_CONCENTRIC, 50, 1, true, {535, 536, 538, 537}, 61558},
    {CMeasurePalette::IDC_POLYLINE, 50, 22, true, {689, 690, 692, 691}, 61603},
    {CMeasurePalette::IDC_POLYGON, 50, 42, true, {515, 516, 518, 517}, 61559},
    {CMeasurePalette::IDC_ARC, 50, 63, true, {543, 544, 546, 545}, 61560},
    {CMeasurePalette::IDC_ANGLE, 50, 84, true, {539, 540, 542, 541}, 61561},
    {CMeasurePalette::IDC_COUNT, 50, 105, true, {547, 548, 550, 549}, 61562},
    {CMeasurePalette::IDC_ANNOTATE, 50, 126, true, {551, 552, 554, 553}, 61563},
    {CMeasurePalette::IDC_DELETE, 50, 146, true, {503, 504, 506, 505}, 61565},
};

// Ties a button to the engine method that chooses its tool. With a member pointer here,
// OnToolButton needs no switch, and a new tool needs a row in both tables.
struct ToolSpec {
    int id;
    int (CImageEngine::*use)();
    UINT item; // what the library reports while this tool is chosen
};

// The 16 tools: the command each sends (through the engine) and the item it reads back.
const ToolSpec kTools[] = {
    {CMeasurePalette::IDC_SELECT, &CImageEngine::UseSelectTool, MEASURE_ITEM_SELECT},
    {CMeasurePalette::IDC_LINE, &CImageEngine::UseLineTool, MEASURE_ITEM_LINE},
    {CMeasurePalette::IDC_PARALLEL, &CImageEngine::UseParallelTool, MEASURE_ITEM_PARALLEL},
    {CMeasurePalette::IDC_PERPENDICULAR, &CImageEngine::UsePerpendicularTool, MEASURE_ITEM_PERPENDICULAR},
    {CMeasurePalette::IDC_POLYLINE, &CImageEngine::UsePolylineTool, MEASURE_ITEM_POLYLINE},
    {CMeasurePalette::IDC_RECTANGLE, &CImageEngine::UseRectangleTool, MEASURE_ITEM_RECTANGLE},
    {CMeasurePalette::IDC_CIRCLE_2POINT, &CImageEngine::UseCircle2PointTool, MEASURE_ITEM_CIRCLE_2POINT},
    {CMeasurePalette::IDC_CIRCLE_3POINT, &CImageEngine::UseCircle3PointTool, MEASURE_ITEM_CIRCLE_3POINT},
    {CMeasurePalette::IDC_CIRCLE_DIAMETER, &CImageEngine::UseCircleDiameterTool, MEASURE_ITEM_CIRCLE_DIAMETER},
    {CMeasurePalette::IDC_CIRCLE_CONCENTRIC, &CImageEngine::UseCircleConcentricTool, MEASURE_ITEM_CIRCLE_CONCENTRIC},
    {CMeasurePalette::IDC_POLYGON, &CImageEngine::UsePolygonTool, MEASURE_ITEM_POLYGON},
    {CMeasurePalette::IDC_ANGLE, &CImageEngine::UseAngleTool, MEASURE_ITEM_ANGLE},
    {CMeasurePalette::IDC_ARC, &CImageEngine::UseArcTool, MEASURE_ITEM_ARC},
    {CMeasurePalette::IDC_COUNT, &CImageEngine::UseCountTool, MEASURE_ITEM_COUNT},
    {CMeasurePalette::IDC_ANNOTATE, &CImageEngine::UseAnnotateTool, MEASURE_ITEM_ANNOTATE},
    {CMeasurePalette::IDC_DELETE, &CImageEngine::UseDeleteTool, MEASURE_ITEM_DELETE},
};

// Returns null for an id that is no tool, such as Lock or Layer; OnButtonClicked relies on this in
// its default branch.
const ToolSpec* FindTool(int id)
{
    for (const ToolSpec& t : kTools)
        if (t.id == id) return &t;
    return nullptr;
}

CImageEngine& Eng()
{
    return *CImageEngine::GetInstance();
}

} // namespace

CMeasurePalette::CMeasurePalette(IShellFrame* frame, QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Arial"), 8), m_frame(frame)
{
    setObjectName(QStringLiteral("measurePalette"));
    // A small tool window with an empty caption and a close box.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString());
    // The entries must exist before OnInitDialog, whose closing UpdateData walks m_checks and not
    // the buttons. Push buttons get no entry, which is why GetCheckMember answers FALSE for them.
    for (const ButtonSpec& b : kButtons)
        if (b.check) m_checks[b.id] = FALSE;
    m_checks[IDC_LOCK] = TRUE;
    OnInitDialog();
}

CMeasurePalette::~CMeasurePalette()
{
    DestroyWindowHandle();
}

void CMeasurePalette::OnInitDialog()
{
    SetTemplateSize(72, 189);
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    for (const ButtonSpec& b : kButtons) {
        auto* button = new CSkinButton(this);
        const DWORD style = (b.check ? BS_AUTOCHECKBOX : BS_PUSHBUTTON) | WS_VISIBLE | WS_TABSTOP;
        button->Create(QString(), style, RECT::fromQRect(MapDialogRect(b.x, b.y, 20, 17)), this, b.id);
        button->SetBitmaps(b.bitmaps[0], b.bitmaps[1], b.bitmaps[2], b.bitmaps[3], 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        button->SetTooltipText(LumiqoString(b.tooltip));
        // The id is copied into the handler, so each button reports its own.
        connect(button, &QAbstractButton::clicked, this, [this, id = b.id] { OnButtonClicked(id); });
        m_buttons[b.id] = button;
    }
    // The first exchange shows Lock checked.
    UpdateData(FALSE);
}

CSkinButton* CMeasurePalette::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

BOOL CMeasurePalette::GetCheckMember(int id) const
{
    const auto it = m_checks.find(id);
    return it == m_checks.end() ? FALSE : it->second;
}

// Only ids in m_checks take part. A command that ends in UpdateData(FALSE) must have called
// UpdateData(TRUE) first, or the press just made on a switch would be overwritten by the old
// member.
void CMeasurePalette::UpdateData(BOOL saveAndValidate)
{
    for (auto& [id, checked] : m_checks) {
        CSkinButton* button = Button(id);
        if (!button) continue;
        if (saveAndValidate) checked = button->GetCheck() ? TRUE : FALSE;
        else button->SetCheck(checked ? 1 : 0);
    }
}

// Null without a frame, without an image page or without a layer window, so callers test the
// result.
ILayerManagerRole* CMeasurePalette::LayerRole() const
{
    IImagePageHost* page = m_frame ? m_frame->ImagePageHost() : nullptr;
    return page ? page->Panels().layerWindow : nullptr;
}

// --- Control states -------------------------------------------------------------------------

void CMeasurePalette::UpdateControlStates()
{
    // Zeroed first, so runState has a defined value even if the call fills nothing in.
    CameraMgrParameter mgr{};
    OscuraGetMgrParameter(&mgr);
    // Measuring over live video needs the live picture; on the image view it always works.
    if (Eng().GetMeasureTarget() == MEASURE_TARGET_VIEW || mgr.runState == RUN_STATE_PLAYING) EnableTools();
    else DisableTools();
}

void CMeasurePalette::EnableTools()
{
    SetAllEnabled(true);
}

void CMeasurePalette::DisableTools()
{
    SetAllEnabled(false);
}

// Covers every button, Layer and the switches included, and leaves the checks as they are.
void CMeasurePalette::SetAllEnabled(bool enabled)
{
    for (auto& [id, button] : m_buttons) button->setEnabled(enabled);
    update();
}

// Makes the engine the authority on the tool checks. Outside the measure mode all of them go off,
// even if the library still reports an item: with the line item reported in the pan mode, Line
// shows unchecked. The scale line, lock and ruler members are not changed here, only shown again.
void CMeasurePalette::SyncToolButtons()
{
    const int item = Eng().GetSelectedMeasureItem();
    const bool measuring = m_frame && m_frame->GetViewMode() == VIEW_MODE_MEASURE;
    for (const ToolSpec& t : kTools) m_checks[t.id] = measuring && item == static_cast<int>(t.item) ? TRUE : FALSE;
    UpdateData(FALSE);
}

void CMeasurePalette::ResetMeasureState()
{
    CImageEngine& engine = Eng();
    engine.ClearMeasurements();
    engine.ShowScaleLine(FALSE);
    engine.SetKeepItem(TRUE);
    // Every check is cleared without asking the engine, then Lock is set again to match the
    // SetKeepItem(TRUE) above. The buttons follow only at the closing UpdateData.
    for (auto& [id, checked] : m_checks) checked = FALSE;
    m_checks[IDC_LOCK] = TRUE;
    engine.ShowRuler(FALSE);
    engine.InvalidateMeasureTarget();
    UpdateData(FALSE);
}

// --- Commands ----------------------------------------------------------------------------------

void CMeasurePalette::OnButtonClicked(int id)
{
    CImageEngine& engine = Eng();
    // Most cases act only with an image loaded. Where UpdateData(TRUE) comes before that test, the
    // member follows the button even when the engine is not called.
    switch (id) {
    case IDC_SELECT:
        OnSelect();
        return;
    case IDC_CALIBRATE:
        if (engine.HasImage()) engine.UseCalibrateTool();
        return;
    case IDC_CALIBRATE_TABLE:
        if (engine.HasImage()) {
            engine.UseCalibrateTableTool();
            engine.InvalidateMeasureTarget();
        }
        return;
    case IDC_DECIMAL:
        UpdateData(TRUE);
        if (engine.HasImage()) {
            engine.UseDecimalTool();
            engine.InvalidateMeasureTarget();
        }
        return;
    case IDC_LIST:
        UpdateData(TRUE);
        if (engine.HasImage()) engine.ShowMeasurementList();
        return;
    case IDC_SCALE_LINE:
        UpdateData(TRUE);
        if (engine.HasImage()) {
            engine.ShowScaleLine(m_checks[IDC_SCALE_LINE]);
            // The tool checks are read again after the switch, so they show the item the library
            // reports by then.
            SyncToolButtons();
            engine.InvalidateMeasureTarget();
        }
        return;
    case IDC_LOCK:
        UpdateData(TRUE);
        if (engine.HasImage()) engine.SetKeepItem(m_checks[IDC_LOCK]);
        return;
    case IDC_RULER:
        UpdateData(TRUE);
        // The ruler is the one switch passed on without an image.
        engine.ShowRuler(m_checks[IDC_RULER]);
        engine.InvalidateMeasureTarget();
        return;
    case IDC_LAYER:
        OnLayer();
        return;
    case IDC_CLEAR_ALL:
        OnClearAll();
        return;
    default:
        if (FindTool(id)) OnToolButton(id);
        return;
    }
}

// The button has already toggled when this runs, so its check tells choosing from dropping a tool.
// A first click on Line finds it checked and calls UseLineTool; a second finds it unchecked and
// falls back to the select tool, as does any click without an image.
void CMeasurePalette::OnToolButton(int id)
{
    const ToolSpec* tool = FindTool(id);
    if (!tool) return;
    UpdateData(TRUE);
    // Must come before SyncToolButtons, which unchecks every tool while the frame is in another
    // mode.
    if (m_frame) m_frame->SetViewMode(VIEW_MODE_MEASURE);
    CImageEngine& engine = Eng();
    if (engine.HasImage() && m_checks[id]) (engine.*(tool->use))();
    else engine.UseSelectTool();
    SyncToolButtons();
    // Deleting draws nothing, so it needs no layer to draw on; the other tools make sure there is
    // one.
    if (id == IDC_DELETE) return;
    if (ILayerManagerRole* layers = LayerRole()) layers->EnsureDrawingLayer();
}

// Select is in kTools but has its own handler because unchecking it means something else: the view
// goes to the pan mode instead of falling back to a tool.
void CMeasurePalette::OnSelect()
{
    UpdateData(TRUE);
    const BOOL checked = m_checks[IDC_SELECT];
    if (m_frame) m_frame->SetViewMode(checked ? VIEW_MODE_MEASURE : VIEW_MODE_PAN);
    CImageEngine& engine = Eng();
    if (checked && engine.HasImage()) {
        engine.UseSelectTool();
        SyncToolButtons();
    }
}

void CMeasurePalette::OnLayer()
{
    ILayerManagerRole* layers = LayerRole();
    // The rows are rebuilt before the window appears, so it opens with the library's present
    // layers.
    if (layers) layers->RefreshLayerList();
    IImagePageHost* page = m_frame ? m_frame->ImagePageHost() : nullptr;
    QWidget* window = page ? page->LayerWindow() : nullptr;
    if (!window) return;
    // Beside the palette, never over its tools: right of it, or left where the screen
    // has no room on the right; top-aligned with it, kept on the screen, its own size.
    const QRect palette = isWindow() ? frameGeometry() : QRect(mapToGlobal(QPoint(0, 0)), size());
    const QSize size = window->frameGeometry().size();
    constexpr int kGap = 4;
    // Left plus width is used because QRect::right() lies one pixel short of the edge. A palette
    // at 100 with width 150 puts the window at 254.
    QPoint corner(palette.left() + palette.width() + kGap, palette.top());
    if (const QScreen* on = screen()) {
        const QRect area = on->availableGeometry();
        // On a screen from 0 to 1920, a palette at 1700 with width 150 proposes 1854; a window 300
        // wide would end at 2154, so it goes to 1700 - 4 - 300 = 1396.
        if (corner.x() + size.width() > area.left() + area.width())
            corner.setX(palette.left() - kGap - size.width());
        // std::clamp needs its upper bound not below the lower one. For a window larger than the
        // screen area the inner max makes both bounds equal, which pins it to the left edge, and
        // to the top edge in the next line.
        corner.setX(std::clamp(corner.x(), area.left(), std::max(area.left(), area.left() + area.width() - size.width())));
        corner.setY(std::clamp(corner.y(), area.top(), std::max(area.top(), area.top() + area.height() - size.height())));
    }
    // The corner is in screen coordinates; a window that is a child widget is placed in its
    // parent's.
    window->move(window->isWindow() ? corner : window->parentWidget()->mapFromGlobal(corner));
    // Also brings the window back when it was minimized; raise then puts it in front of its
    // siblings.
    window->showNormal();
    window->raise();
}

// The second button, No, is the default, so a stray Enter deletes nothing.
void CMeasurePalette::OnClearAll()
{
    // Only an explicit Yes deletes every measurement.
    if (ShowMessageBox(LumiqoString(61577), LumiqoString(61477), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    CImageEngine& engine = Eng();
    engine.ClearMeasurements();
    // With the measurements gone, the tool checks and the layer rows are both read again before
    // the target is redrawn.
    SyncToolButtons();
    if (ILayerManagerRole* layers = LayerRole()) layers->RefreshLayerList();
    engine.InvalidateMeasureTarget();
}

void CMeasurePalette::closeEvent(QCloseEvent* event)
{
    // The close box hides the palette; it lives as long as the frame.
    hide();
    event->ignore();
}
