// The fluorescence combine panel: slots in the multi-image grid, dye tint, offsets and
// the combination into one picture.
#include "FluoCombinePanel.h"

#include "FileNames.h"

#include "app/PageHosts.h"
#include "app/ShellEngine.h"
#include "app/ShellFrame.h"
#include "app/ShellMessages.h"

#include "engine/FileTypes.h"
#include "engine/ImageEngine.h"
#include "engine/LqImage.h"

#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinCommon.h"
#include "skin/SkinEdit.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"
#include "skin/SkinWidgets.h"

#include "platform/SkinResources.h"
#include "platform/UiServices.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

namespace {

constexpr UINT IDS_COMBINE_FAILED = 61516;
constexpr UINT IDS_SIZE_MISMATCH = 61610;
constexpr UINT IDS_NO_IMAGES = 61612;

// LoadChannelFrom's channel for a copy of the whole picture.
constexpr int kWholePicture = 3;

// The colour of an untinted slot: white, so the slot takes part as a grey picture.
const DyeInfo kWhiteRecord{550, 550, 255, 255, 255};

CImageEngine* MainEngine()
{
    return CImageEngine::GetInstance();
}

// The file reads as a picture the way an engine opens it (by its extension).
bool DecodesAsPicture(const QString& path)
{
    if (FindExtension(path).isEmpty()) return false;
    LqImage probe;
    return probe.Load(path, GetImageFormatFromPath(path));
}

} // namespace

// Returns FALSE, with path unchanged, only for an existing file whose name has no extension.
// Otherwise path becomes a free name: an existing "combine.tif" turns into "combine_1.tif".
BOOL MakeUniqueFileName(QString& path)
{
    if (QFileInfo::exists(path) && ExtensionOf(path).isEmpty()) return FALSE;
    path = UniqueResultPath(path);
    return TRUE;
}

// --- Construction -------------------------------------------------------------------------

CFluoCombinePanel::CFluoCombinePanel(IShellFrame* frame, QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Arial"), 8), m_frame(frame)
{
    setObjectName(QStringLiteral("fluoCombinePanel"));
    SetTemplateSize(132, 240);
    OnInitDialog();
}

CFluoCombinePanel::~CFluoCombinePanel()
{
    DestroyWindowHandle();
}

// The order at the end matters. The dye controls must exist before the chooser that is built on
// them, and UpdateControlStates and FillImageList come last because they work on the finished
// controls and the chooser.
void CFluoCombinePanel::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    auto label = [this](int id, const char* text, int x, int y, int w, int h) {
        QLabel* l = MakeSkinLabel(this, id, QString::fromLatin1(text), MapDialogRect(x, y, w, h));
        // Statics take no clicks: they reach the panel, which tests the swatches.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };
    auto button = [this](int id, const QString& text, DWORD style, const QRect& rect) {
        auto* b = new CSkinButton(this);
        b->Create(text, style | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(rect), this, id);
        return b;
    };
    auto push = [&](int id, const char* text, int x, int y, int w, UINT normal, UINT pressed, UINT hover,
                    UINT disabled) {
        CSkinButton* b = button(id, QString::fromLatin1(text), BS_PUSHBUTTON, MapDialogRect(x, y, w, 12));
        b->SetBitmaps(normal, pressed, hover, disabled, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        return b;
    };
    auto arrow = [&](int id, bool up, int x, int y) {
        CSkinButton* b = button(id, QString(), BS_PUSHBUTTON, MapDialogRect(x, y, 13, 6));
        if (up) b->SetBitmaps(317, 314, 316, 315, 0, 0, SKIN_DRAW_STRETCH, 1, 4);
        else b->SetBitmaps(313, 310, 312, 311, 0, 0, SKIN_DRAW_STRETCH, 1, 4);
        return b;
    };
    auto offsetEdit = [this](int id, int y) {
        auto* e = new CNumberEdit(this);
        e->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(65, y, 34, 12)), this, id);
        e->SetBitmaps(294, 295);
        e->SetRange(-kOffsetLimit, kOffsetLimit);
        e->setText(QStringLiteral("0"));
        return e;
    };

    CSkinButton* start = push(IDC_START, "Start", 10, 9, 46, 194, 196, 195, 197);
    CSkinButton* closeAll = push(IDC_CLOSE_ALL, "Close All", 75, 9, 46, 194, 196, 195, 197);
    connect(start, &QAbstractButton::clicked, this, [this] { OnStart(); });
    connect(closeAll, &QAbstractButton::clicked, this, [this] { OnCloseAll(); });

    label(IDC_POSITION_LABEL, "Position:", 7, 38, 28, 8);
    const QPoint slotAt[kSlotCount] = {{43, 25}, {88, 25}, {43, 45}, {88, 45}};
    const QPoint closeAt[kSlotCount] = {{71, 29}, {117, 29}, {71, 49}, {117, 49}};
    // One index ties a slot's check box, close button, pane and state arrays together; slot 2 is
    // the lower left button. The handlers capture it by value, so each keeps its own slot.
    for (int i = 0; i < kSlotCount; ++i) {
        CSkinButton* check =
            button(IDC_SLOT_FIRST + i, QString(), BS_AUTOCHECKBOX, MapDialogRect(slotAt[i].x(), slotAt[i].y(), 30, 17));
        check->SetBitmaps(694, 696, 694, 695, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        m_slotChecks[i] = check;
        connect(check, &QAbstractButton::clicked, this, [this, i] { OnSlotCheck(i); });
        CSkinButton* close =
            button(IDC_CLOSE_FIRST + i, QString(), BS_PUSHBUTTON, MapDialogRect(closeAt[i].x(), closeAt[i].y(), 9, 8));
        close->SetBitmaps(697, 699, 697, 703, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        connect(close, &QAbstractButton::clicked, this, [this, i] { OnCloseSlot(i); });
    }
    // The cross between the four slot buttons.
    for (const QRect& r : {MapDialogRect(43, 42, 80, 1), MapDialogRect(83, 26, 1, 34)}) {
        auto* line = new QFrame(this);
        // The two lines are told apart by their height in pixels. Each is then widened by one
        // pixel across its direction, which leaves room for the light and the dark edge of a
        // sunken line.
        line->setFrameShape(r.height() <= 2 ? QFrame::HLine : QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(r.height() <= 2 ? r.adjusted(0, 0, 0, 1) : r.adjusted(0, 0, 1, 0));
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    const DyeControls dye = CreateDyeControls(this, DyeControlRows{69, 77, 89, 113, 63, 125, 136}, m_crCurrent);
    m_hue = dye.hue;
    const std::array<CColorSwatch*, kDyeSwatchCount>& swatches = dye.swatches;
    m_current = dye.current;
    m_list = dye.list;

    m_checkOptimize = button(IDC_OPTIMIZE, QString(), BS_AUTOCHECKBOX, MapDialogRect(46, 156, 9, 8));
    m_checkOptimize->SetBitmaps(180, 179, 0, 181, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
    label(IDC_OPTIMIZE_LABEL, "Optimize", 57, 156, 28, 8);

    label(IDC_OFFSET_X_LABEL, "Offset X:", 25, 171, 30, 8);
    m_editX = offsetEdit(IDC_OFFSET_X, 171);
    label(IDC_OFFSET_Y_LABEL, "Offset Y:", 25, 186, 30, 8);
    m_editY = offsetEdit(IDC_OFFSET_Y, 186);
    connect(arrow(IDC_OFFSET_X_UP, true, 99, 168), &QAbstractButton::clicked, this, [this] { OnOffsetXUp(); });
    connect(arrow(IDC_OFFSET_X_DOWN, false, 99, 174), &QAbstractButton::clicked, this, [this] { OnOffsetXDown(); });
    connect(arrow(IDC_OFFSET_Y_UP, true, 99, 183), &QAbstractButton::clicked, this, [this] { OnOffsetYUp(); });
    connect(arrow(IDC_OFFSET_Y_DOWN, false, 99, 189), &QAbstractButton::clicked, this, [this] { OnOffsetYDown(); });

    CSkinButton* applyColor = push(IDC_APPLY_COLOR, "Apply Color", 8, 205, 54, 677, 676, 679, 678);
    CSkinButton* applyOffset = push(IDC_APPLY_OFFSET, "Apply Offset", 70, 205, 54, 677, 676, 679, 678);
    CSkinButton* combine = push(IDC_COMBINE_ALL, "Combine All", 39, 224, 54, 677, 676, 679, 678);
    connect(applyColor, &QAbstractButton::clicked, this, [this] { OnApplyColor(); });
    connect(applyOffset, &QAbstractButton::clicked, this, [this] { OnApplyOffset(); });
    connect(combine, &QAbstractButton::clicked, this, [this] { OnCombineAll(); });

    // Starts with three white entries. ApplyDyeColor replaces only the first, but the whole list
    // is handed to the engine with each tint.
    m_colors.assign(3, kWhiteRecord);
    for (SlotOffset& offset : m_offsets) offset = SlotOffset();
    // The dye names give the hue slider its range; the list is filled here too, so
    // the panel has its dyes even before the frame's panes exist.
    m_chooser = std::make_unique<CDyeChooser>(m_hue, m_list);
    m_chooser->SetSwatches(swatches);
    m_chooser->SetCatalogue(ShellDyeCatalogue());
    // Set before the calls below, which use it as an index into the slot arrays.
    m_nCurSlot = 0;
    UpdateControlStates();
    FillImageList();
}

// The kinds are tried in turn. An unknown id or another kind of control gives an empty string,
// since qobject_cast passes a null pointer through as null.
QString CFluoCombinePanel::ControlText(int id) const
{
    QWidget* w = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    return QString();
}

void CFluoCombinePanel::EnableControl(int id, bool enable)
{
    EnableSkinControl(GetDlgItem(id), enable);
}

// TRUE takes the controls into the members, FALSE writes the members to the controls. Writing back
// therefore also replaces unreadable or out-of-range offset text with the value that was kept or
// clamped.
void CFluoCombinePanel::UpdateData(BOOL save)
{
    if (save) {
        m_bOptimize = m_checkOptimize->GetCheck() ? TRUE : FALSE;
        for (int i = 0; i < kSlotCount; ++i) m_bSlotCheck[i] = m_slotChecks[i]->GetCheck() ? TRUE : FALSE;
        // A field that does not read as a number keeps the last value taken.
        bool ok = false;
        const int x = m_editX->text().trimmed().toInt(&ok);
        if (ok) m_nOffsetX = std::clamp(x, -kOffsetLimit, kOffsetLimit);
        // toInt sets ok afresh, so an unreadable X does not stop a good Y from being taken.
        const int y = m_editY->text().trimmed().toInt(&ok);
        if (ok) m_nOffsetY = std::clamp(y, -kOffsetLimit, kOffsetLimit);
        return;
    }
    m_checkOptimize->SetCheck(m_bOptimize ? 1 : 0);
    for (int i = 0; i < kSlotCount; ++i) m_slotChecks[i]->SetCheck(m_bSlotCheck[i] ? 1 : 0);
    m_editX->setText(QString::number(m_nOffsetX));
    m_editY->setText(QString::number(m_nOffsetY));
}

// --- States -------------------------------------------------------------------------------

void CFluoCombinePanel::UpdateControlStates()
{
    const int cur = m_nCurSlot;
    const bool loaded = m_bLoaded[cur] != 0;
    // A slot is tinted once: after that its dye controls stay off until the slot is closed or gets
    // a new picture. Offsets depend on loaded alone and so remain possible on a tinted picture.
    const bool tintable = loaded && !m_bColored[cur];
    for (int id : std::initializer_list<int>{IDC_DYE_LIST, IDC_DYE_HUE, IDC_DYE_CURRENT_TEXT, IDC_DYE_LABEL,
                                             IDC_DYE_CURRENT_LABEL, IDC_OPTIMIZE_LABEL, IDC_OPTIMIZE, IDC_APPLY_COLOR})
        EnableControl(id, tintable);
    for (int id : {IDC_OFFSET_X, IDC_OFFSET_Y, IDC_OFFSET_X_LABEL, IDC_OFFSET_Y_LABEL, IDC_OFFSET_X_UP,
                   IDC_OFFSET_X_DOWN, IDC_OFFSET_Y_UP, IDC_OFFSET_Y_DOWN, IDC_APPLY_OFFSET})
        EnableControl(id, loaded);
    EnableControl(IDC_START, !m_bStarted);
    EnableControl(IDC_CLOSE_ALL, m_bStarted);
    EnableControl(IDC_POSITION_LABEL, m_bStarted);
    bool any = false;
    for (int i = 0; i < kSlotCount; ++i) {
        EnableControl(IDC_SLOT_FIRST + i, m_bStarted);
        EnableControl(IDC_CLOSE_FIRST + i, m_bLoaded[i]);
        any = any || m_bLoaded[i];
    }
    // One loaded slot is enough to combine; the slots need not be full or tinted.
    EnableControl(IDC_COMBINE_ALL, any);
    update();
}

// Makes the check boxes behave like a radio group: with slot 2 current the flags become 0, 0, 1,
// 0. The offset fields then show what was last applied to that slot, so numbers typed but not
// applied are dropped when the slot changes.
void CFluoCombinePanel::SyncSlotChecks()
{
    for (int i = 0; i < kSlotCount; ++i) m_bSlotCheck[i] = i == m_nCurSlot ? TRUE : FALSE;
    m_nOffsetX = m_offsets[m_nCurSlot].dx;
    m_nOffsetY = m_offsets[m_nCurSlot].dy;
    UpdateData(FALSE);
}

void CFluoCombinePanel::FillImageList()
{
    // Before the frame's splitters exist there is no strip to read.
    if (!m_frame || !m_frame->ImageView()) return;
    // Emptied first, so that without a strip the list stays empty and Start reports that there are
    // no images.
    m_pictures.clear();
    if (IThumbnailListRole* list = m_frame->Links().thumbnailList) list->GetFileList(m_pictures);
    m_chooser->SetCatalogue(ShellDyeCatalogue());
    // Each change of the picture list thus also puts the dye choice back to the default.
    SelectDefaultDye();
}

void CFluoCombinePanel::SelectDefaultDye()
{
    m_list->SetCurSel(kDefaultDyeEntry);
    // The fixed position stands one past the default dye's name in the catalogue's
    // slider list; the slider names the listed dye, as after any other choice.
    const int named = m_chooser->NameIndex(m_list->currentText());
    m_hue->SetPos(named >= 0 ? named : kDefaultHuePosition);
    ApplyDyeColor(DYE_COLOR_CATALOGUE);
}

// --- Dye choice ---------------------------------------------------------------------------

void CFluoCombinePanel::ApplyDyeColor(int mode)
{
    DyeEntry colour;
    // When no colour can be composed, the earlier one stays in all three places: the tint
    // parameters, the current swatch and its text. They must change together, or the panel would
    // show another colour than the one it applies.
    if (!m_chooser->ComposeColour(mode, colour)) return;
    m_colors.front() = DyeInfo{colour.excitationNm, colour.emissionNm, colour.red, colour.green, colour.blue};
    m_crCurrent = RGB(colour.red, colour.green, colour.blue);
    m_current->SetColor(m_crCurrent);
    if (auto* text = qobject_cast<QLabel*>(GetDlgItem(IDC_DYE_CURRENT_TEXT)))
        text->setText(CDyeChooser::FormatRgb(colour.red, colour.green, colour.blue));
}

void CFluoCombinePanel::OnLButtonDown(const QPoint& point)
{
    // The same condition as tintable in UpdateControlStates. It is repeated because the panel
    // tests the swatches itself, so disabled controls alone would not stop a click on one.
    if (!m_bLoaded[m_nCurSlot] || m_bColored[m_nCurSlot]) return;
    const int swatch = m_chooser->SwatchAt(this, point);
    if (swatch < 0) return;
    ApplyDyeColor(m_chooser->ChooseSwatch(swatch));
}

void CFluoCombinePanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonDown(event->position().toPoint());
    CPanelDialog::mousePressEvent(event);
}

void CFluoCombinePanel::OnDyeSelChange(int id)
{
    if (id != IDC_DYE_LIST) return;
    m_chooser->FollowListChoice();
    ApplyDyeColor(DYE_COLOR_CATALOGUE);
}

LRESULT CFluoCombinePanel::OnSliderMoved(int id)
{
    // Reached both while the slider moves and when it is released, so the colour follows the drag.
    // When FollowHue reports false, the colour is left alone.
    if (id == IDC_DYE_HUE && m_chooser->FollowHue()) ApplyDyeColor(DYE_COLOR_CATALOGUE);
    return 0;
}

// --- Slots --------------------------------------------------------------------------------

IImagePaneRole* CFluoCombinePanel::PaneOf(int slot) const
{
    // The panes are asked of the grid at each call and not kept. A missing grid or a slot beyond
    // its panes gives null, which the callers take as nothing to do.
    IMultiImageViewRole* grid = m_frame ? m_frame->Links().multiImageView : nullptr;
    if (!grid || slot < 0) return nullptr;
    std::vector<IImagePaneRole*> panes;
    grid->GetPanes(panes);
    return slot < static_cast<int>(panes.size()) ? panes[slot] : nullptr;
}

void CFluoCombinePanel::RepaintPane(int slot)
{
    if (IImagePaneRole* pane = PaneOf(slot)) pane->RepaintNow();
}

// Takes the picked picture, or the first one in the strip if nothing has been picked yet. The
// slot's flags, offset and engine are set only after the pane has opened the file.
BOOL CFluoCombinePanel::OpenIntoSlot(int slot)
{
    // The chosen picture may have left the strip since (deleted, renamed).
    const QString path = m_bPicked ? m_chosenPath : m_pictures.value(0);
    if (path.isEmpty() || !m_pictures.contains(path)) return FALSE;
    IImagePaneRole* pane = PaneOf(slot);
    if (!pane) return FALSE;
    // The pane's engine drops its picture before it decodes the next one: a slot that
    // holds a (perhaps tinted and shifted) picture keeps it unless the new one reads.
    if (m_bLoaded[slot] && !DecodesAsPicture(path)) return FALSE;
    if (!pane->OpenImageFile(path, 0)) return FALSE;

    // OnCombineAll takes the folder and the extension of its result from this path, whichever slot
    // the picture went into.
    m_lastSlotPicture = path;
    if (m_frame) m_frame->ShowMultiImageView(TRUE);
    // The pane fitted the picture to the size it had before the grid was laid out.
    pane->FitToWindow();
    m_bLoaded[slot] = TRUE;
    m_bColored[slot] = FALSE;
    // A new picture is not shifted: the slot's offset is that of the new picture.
    m_offsets[slot] = SlotOffset();
    // The pointer is not cleared when a slot is closed, so its readers check m_bLoaded first.
    m_slotEngines[slot] = pane->GetEngine();
    m_bStarted = TRUE;
    MainEngine()->SetFluoCombineActive(TRUE);
    // Moves on so that the next picture opened goes into the next slot: after slot 0 comes 1,
    // while slot 3 stays current. The two calls below read the new value, so they must follow.
    m_nCurSlot = static_cast<BYTE>(std::min(slot + 1, kSlotCount - 1));
    UpdateControlStates();
    SyncSlotChecks();
    return TRUE;
}

void CFluoCombinePanel::OnStart()
{
    m_nCurSlot = 0;
    // The margins gather the extreme offsets of all slots during a session, so a new start sets
    // them back along with the offsets.
    m_margins = Margins();
    for (SlotOffset& offset : m_offsets) offset = SlotOffset();
    if (m_pictures.isEmpty()) {
        AfxMessageBox(IDS_NO_IMAGES, MB_OK);
        return;
    }
    // If the open fails, m_bStarted is not set and the Start button stays enabled for another try.
    OpenIntoSlot(0);
}

LRESULT CFluoCombinePanel::OnOpenIntoSlot(WPARAM, LPARAM)
{
    OpenIntoSlot(m_nCurSlot);
    return 0;
}

LRESULT CFluoCombinePanel::OnSelectImage(WPARAM wParam, LPARAM)
{
    // The document names the pick by its place in the strip as it is now: the place
    // is turned into the picture at once.
    QStringList strip;
    if (m_frame)
        if (IThumbnailListRole* list = m_frame->Links().thumbnailList) list->GetFileList(strip);
    // WPARAM is unsigned; cast back to a signed index, a -1 is caught by the lower bound below.
    const qsizetype index = static_cast<qsizetype>(wParam);
    m_chosenPath = index >= 0 && index < strip.size() ? strip.at(index) : QString();
    // Set even when the place was out of range and the path is empty. OpenIntoSlot then refuses,
    // and does not fall back to the first picture.
    m_bPicked = true;
    return 0;
}

LRESULT CFluoCombinePanel::OnImageListChanged(WPARAM, LPARAM)
{
    FillImageList();
    return 0;
}

void CFluoCombinePanel::OnSlotCheck(int slot)
{
    if (slot < 0 || slot >= kSlotCount) return;
    // Stores the Optimize box, which SyncSlotChecks writes back from m_bOptimize. The slot checks
    // and offsets taken here are replaced there by those of the newly chosen slot.
    UpdateData(TRUE);
    m_nCurSlot = static_cast<BYTE>(slot);
    UpdateControlStates();
    SyncSlotChecks();
}

void CFluoCombinePanel::CloseSlot(int slot)
{
    if (slot < 0 || slot >= kSlotCount) return;
    if (IImagePaneRole* pane = PaneOf(slot)) {
        pane->CloseImage();
        pane->RepaintNow();
    }
    // The slot's offset is left in place, as OpenIntoSlot resets it together with the next
    // picture.
    m_bLoaded[slot] = FALSE;
    m_bColored[slot] = FALSE;
    if (m_frame) m_frame->ShowMultiImageView(TRUE);
    // Closing the last loaded slot ends the session: combine mode and the grid go off and Start
    // becomes available again. While another slot is still loaded, only the closed one changes.
    if (std::none_of(std::begin(m_bLoaded), std::end(m_bLoaded), [](BOOL b) { return b != 0; })) {
        MainEngine()->SetFluoCombineActive(FALSE);
        if (m_frame) m_frame->ShowMultiImageView(FALSE);
        m_bStarted = FALSE;
        SyncSlotChecks();
    }
    UpdateControlStates();
}

void CFluoCombinePanel::OnCloseSlot(int slot)
{
    CloseSlot(slot);
}

void CFluoCombinePanel::OnCloseAll()
{
    // Empties the slots directly instead of through CloseSlot, so the grid and the combine mode
    // are switched once, after the loop, and not in between.
    for (int i = 0; i < kSlotCount; ++i) {
        if (IImagePaneRole* pane = PaneOf(i)) {
            pane->CloseImage();
            pane->RepaintNow();
        }
        m_bLoaded[i] = FALSE;
        m_bColored[i] = FALSE;
    }
    m_bStarted = FALSE;
    if (m_frame) m_frame->ShowMultiImageView(FALSE);
    MainEngine()->SetFluoCombineActive(FALSE);
    UpdateControlStates();
}

// --- Colour and offset --------------------------------------------------------------------

void CFluoCombinePanel::OnApplyColor()
{
    const int cur = m_nCurSlot;
    CImageEngine* slot = m_bLoaded[cur] ? m_slotEngines[cur] : nullptr;
    if (!slot) return;
    // The box as it stands now: it has no handler of its own that would store it.
    m_bOptimize = m_checkOptimize->GetCheck() ? TRUE : FALSE;
    PseudoColorParams params;
    params.autoLevels = m_bOptimize;
    params.dyes = m_colors;

    // Tint the unshifted picture and shift it again afterwards: the tinted picture
    // becomes the one offsets start from, so an offset applied before must not be
    // baked into it (it would add up with the next Apply Offset).
    const SlotOffset offset = m_offsets[cur];
    const bool shifted = offset.dx != 0 || offset.dy != 0;
    // Goes back to the committed picture, which drops the shift. An offset of 5, 0 is thus taken
    // out here and put back by ShiftImage after the tint.
    if (shifted) slot->RevertAdjustments();
    // 1 means success. On any other result the shift is restored and the slot stays current and
    // untinted, so another dye can be tried.
    if (MainEngine()->ApplyPseudoColor(&params, slot, 1) != 1) {
        if (shifted) MainEngine()->ShiftImage(slot, offset.dx, offset.dy);
        return;
    }
    // From here on RevertAdjustments leads back to the tinted picture, so a later Apply Offset
    // keeps the tint.
    slot->CommitAdjustments();
    if (shifted) MainEngine()->ShiftImage(slot, offset.dx, offset.dy);
    m_bColored[cur] = TRUE;
    RepaintPane(cur);
    // Goes to the next slot, as after opening a picture. In the last slot the current one stays,
    // and its dye controls go off because it now counts as coloured.
    m_nCurSlot = static_cast<BYTE>(std::min(cur + 1, kSlotCount - 1));
    UpdateControlStates();
    SyncSlotChecks();
}

// value has to be m_nOffsetX or m_nOffsetY: the first UpdateData reloads both from the fields, so
// the step starts from what was typed, and the second shows the result. A typed 12 becomes 13 with
// the up arrow, and at the limit the value stays. The picture does not move until Apply Offset.
void CFluoCombinePanel::StepOffset(int& value, int step)
{
    UpdateData(TRUE);
    value = std::clamp(value + step, -kOffsetLimit, kOffsetLimit);
    UpdateData(FALSE);
    update();
}

void CFluoCombinePanel::OnOffsetXUp()
{
    StepOffset(m_nOffsetX, 1);
}

void CFluoCombinePanel::OnOffsetXDown()
{
    StepOffset(m_nOffsetX, -1);
}

void CFluoCombinePanel::OnOffsetYUp()
{
    StepOffset(m_nOffsetY, 1);
}

void CFluoCombinePanel::OnOffsetYDown()
{
    StepOffset(m_nOffsetY, -1);
}

void CFluoCombinePanel::OnApplyOffset()
{
    UpdateData(TRUE);
    const int cur = m_nCurSlot;
    CImageEngine* slot = m_bLoaded[cur] ? m_slotEngines[cur] : nullptr;
    if (!slot) return;
    // From the committed picture each time, so offsets do not add up.
    slot->RevertAdjustments();
    MainEngine()->ShiftImage(slot, m_nOffsetX, m_nOffsetY);
    RepaintPane(cur);
    // Remembered per slot, so that OnApplyColor can shift the tinted picture again and
    // SyncSlotChecks can show the values when the slot is chosen later.
    m_offsets[cur] = SlotOffset{m_nOffsetX, m_nOffsetY};
    // The margins keep the furthest shift in each direction over all slots. From margins of 0, X
    // offsets of 5 and 8 in two slots lead to maxX = 8, and -3 in a third to minX = -3.
    // OnCombineAll passes them to the engine.
    if (m_nOffsetX > 0 && m_nOffsetX > m_margins.maxX) m_margins.maxX = m_nOffsetX;
    if (m_nOffsetY > 0 && m_nOffsetY > m_margins.maxY) m_margins.maxY = m_nOffsetY;
    if (m_nOffsetX < 0 && m_nOffsetX < m_margins.minX) m_margins.minX = m_nOffsetX;
    if (m_nOffsetY < 0 && m_nOffsetY < m_margins.minY) m_margins.minY = m_nOffsetY;
}

// --- Combine ------------------------------------------------------------------------------

BOOL CFluoCombinePanel::SlotSizesMatch() const
{
    // -1 stands for no size yet: the first loaded picture sets the measure and the later ones are
    // compared with it. Empty slots are passed over, so a single picture, or none, gives TRUE.
    int width = -1, height = -1;
    for (int i = 0; i < kSlotCount; ++i) {
        CImageEngine* engine = m_bLoaded[i] ? m_slotEngines[i] : nullptr;
        if (!engine || !engine->HasImage()) continue;
        int w = 0, h = 0;
        engine->GetImageSize(w, h);
        if (width < 0) {
            width = w;
            height = h;
        } else if (w != width || h != height) {
            return FALSE;
        }
    }
    return TRUE;
}

void CFluoCombinePanel::OnCombineAll()
{
    // Folder and extension come from the file-name component only: a dot in a folder
    // name is no extension.
    const QString& last = m_lastSlotPicture;
    const int slash = static_cast<int>(last.lastIndexOf(QLatin1Char('/')));
    const QString extension = ExtensionOf(last);
    // Also true when no picture has been opened yet, as the remembered path is then empty.
    if (slash < 0 || extension.isEmpty()) {
        AfxMessageBox(IDS_COMBINE_FAILED, MB_OK);
        return;
    }
    // The result goes beside the picture opened last and in its format: "/data/a.tif" leads to
    // "/data/combine.tif", or to "/data/combine_1.tif" if that exists. The extension is known not
    // to be empty here, so MakeUniqueFileName cannot fail and its result need not be checked.
    QString output = last.left(slash + 1) + QStringLiteral("combine") + extension;
    MakeUniqueFileName(output);

    // Sizes are compared before any slot is greyed or read for the sum.
    if (!SlotSizesMatch()) {
        AfxMessageBox(IDS_SIZE_MISMATCH, MB_OK);
        return;
    }

    m_bOptimize = m_checkOptimize->GetCheck() ? TRUE : FALSE;
    PseudoColorParams params;
    params.autoLevels = m_bOptimize;
    params.dyes = m_colors;
    // Only the copy in params turns white; m_colors keeps the dye chosen in the panel.
    params.dyes.front() = kWhiteRecord;
    // Untinted slots take part as grey pictures. They are greyed in copies: a
    // combination that fails (the folder gone, the disk full) keeps every slot as it was.
    using EngineCopy = std::unique_ptr<CImageEngine, void (*)(CImageEngine*)>;
    // greyed owns the copies, while engines only borrows pointers, so greyed must live until
    // CombineAll has returned. Each copy is released through CImageEngine::Destroy, the
    // counterpart of Create.
    std::vector<EngineCopy> greyed;
    // Slot i stays at index i, with null for an empty slot.
    std::vector<CImageEngine*> engines(kSlotCount, nullptr);
    for (int i = 0; i < kSlotCount; ++i) {
        if (!m_bLoaded[i]) continue;
        engines[i] = m_slotEngines[i];
        // A tinted slot takes part with its own engine, so its colour and its applied shift go
        // into the sum.
        if (m_bColored[i]) continue;
        EngineCopy copy(CImageEngine::Create(), &CImageEngine::Destroy);
        if (copy && copy->LoadChannelFrom(m_slotEngines[i], kWholePicture)) {
            MainEngine()->ApplyPseudoColor(&params, copy.get(), 0);
            // The address stays valid after the move below: moving a unique_ptr hands over the
            // pointer, not the engine behind it.
            engines[i] = copy.get();
            greyed.push_back(std::move(copy));
        } else {
            // Without a copy the slot's own picture is greyed, so that it still takes part.
            MainEngine()->ApplyPseudoColor(&params, m_slotEngines[i], 0);
        }
    }

    const int result =
        MainEngine()->CombineAll(&engines, &output, m_margins.maxX, m_margins.maxY, m_margins.minX, m_margins.minY);
    // The copies are gone after this, though engines still holds their addresses; it must not be
    // used any further.
    greyed.clear();
    // 1 is success, -1 a size mismatch, and anything else gets the general failure message.
    // Returning here leaves the slots loaded, so the user can change something and combine again.
    if (result != 1) {
        AfxMessageBox(result == -1 ? IDS_SIZE_MISMATCH : IDS_COMBINE_FAILED, MB_OK);
        return;
    }

    // Reached only after success: the slots are emptied as in Close All, but the first slot also
    // becomes the current one.
    for (int i = 0; i < kSlotCount; ++i) {
        if (!m_bLoaded[i]) continue;
        if (IImagePaneRole* pane = PaneOf(i)) {
            pane->CloseImage();
            pane->RepaintNow();
        }
        m_bLoaded[i] = FALSE;
        m_bColored[i] = FALSE;
    }
    m_nCurSlot = 0;
    m_bStarted = FALSE;
    MainEngine()->SetFluoCombineActive(FALSE);
    UpdateControlStates();

    // Null without a frame, so the strip and the thumbnail bar are skipped together with the
    // document.
    const ShellLinks* links = m_frame ? &m_frame->Links() : nullptr;
    if (links && links->thumbnailList) {
        links->thumbnailList->ShowProgressBar(TRUE);
        links->thumbnailList->AddFile(output, TRUE);
    }
    if (links && links->thumbnailBar) links->thumbnailBar->RefreshList();
    if (m_frame) {
        // Combine mode is off: the document shows the result in the image view.
        m_frame->OpenDocument(output);
        m_frame->ShowMultiImageView(FALSE);
    }
    if (links && links->thumbnailBar) links->thumbnailBar->UpdateCurrentPicture(FALSE);
    // FillImageList selects the default dye too, but not when it returns early for want of an
    // image view.
    SelectDefaultDye();
    FillImageList();
    update();
}

// --- Messages -----------------------------------------------------------------------------

LRESULT CFluoCombinePanel::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_IMAGE_LIST_CHANGED:
        return OnImageListChanged(wParam, lParam);
    case WM_COMBINE_SELECT_IMAGE:
        return OnSelectImage(wParam, lParam);
    case WM_COMBINE_OPEN_IMAGE:
        return OnOpenIntoSlot(wParam, lParam);
    case WM_SKINSLIDER_MOVING:
    case WM_SKINSLIDER_MOVED:
        // For the slider and combo box messages wParam carries the control's id, which the
        // handlers compare with their own control before acting.
        return OnSliderMoved(static_cast<int>(wParam));
    case WM_SKINCOMBO_SELCHANGE:
        OnDyeSelChange(static_cast<int>(wParam));
        return 0;
    default:
        return CPanelDialog::OnWindowMessage(message, wParam, lParam);
    }
}

// --- Creation -----------------------------------------------------------------------------

void BuildFluoCombinePanel(IShellFrame& frame)
{
    IImagePageHost* page = frame.ImagePageHost();
    // Without an image page there is nothing to hold the panel, so none is made and the links stay
    // as they were.
    if (!page) return;
    // Created with the page window as its Qt parent, so no owning pointer is kept here. The role
    // pointer and the window handle set below only refer to the panel.
    auto* panel = new CFluoCombinePanel(&frame, page->PageWindow());
    page->AttachSectionPanel(IImagePageHost::SECTION_FLUO_COMBINE, panel);
    page->Panels().fluoCombine = panel;
    frame.Links().combinePanelWnd = panel->GetSafeHwnd();
}
