/*
 * Builds five slider rows from one table and turns each slider movement into an adjustment request
 * to the shared image engine. OnWindowMessage receives the movement, OnSliderChanged looks up the
 * row by the slider's id, ShowValue rewrites the number beside it, and the row's member pointer
 * passes the position on. Apply commits the adjustments in the engine and Default reverts them;
 * both then repaint the view and put the sliders back to their defaults. A row's index in the
 * table is also its index in the label, display and slider arrays.
 */
#include "ImageAdjustPanel.h"

#include "ImageToolsModal.h"
#include "LevelsDlg.h"

#include "app/ShellFrame.h"

#include "engine/ImageEngine.h"

#include "skin/RangeSliders.h"
#include "skin/SkinButton.h"
#include "skin/SkinEdit.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"
#include "skin/SkinWidgets.h"

#include <QLabel>

namespace {

// One row of the panel: control ids, range, default, layout and the engine call. Positions are
// whole numbers, and the request receives the raw position, not the scaled number on display:
// gamma shown as 1.50 is sent as 150.
struct SliderRow {
    UINT id;
    int labelId;
    const char* label;
    int min, max, def;
    int displayId;
    // Template rectangles (dialog units): label, value display, slider.
    int labelY, displayY, sliderX, sliderY;
    void (CImageEngine::*request)(int);
};

// Brightness, gamma (x 100), contrast, saturation, sharpening (x 10).
const SliderRow kRows[CImageAdjustPanel::kSliders] = {
    {CImageAdjustPanel::IDC_BRIGHTNESS, 1152, "Brightness", -255, 255, 0, 1157, 8, 6, 9, 21, &CImageEngine::SetBrightness},
    {CImageAdjustPanel::IDC_GAMMA, 1153, "Gamma", 1, 200, 100, 1156, 35, 33, 9, 49, &CImageEngine::SetGamma},
    {CImageAdjustPanel::IDC_CONTRAST, 1154, "Contrast", -80, 80, 0, 1151, 65, 63, 8, 78, &CImageEngine::SetContrast},
    {CImageAdjustPanel::IDC_SATURATION, 1155, "Saturation", -180, 180, 0, 1150, 93, 93, 8, 107,
     &CImageEngine::SetSaturation},
    {CImageAdjustPanel::IDC_SHARPEN, 1158, "Sharpen", 0, 30, 0, 1159, 121, 118, 8, 129, &CImageEngine::SetSharpness},
};

// Scales for display only: gamma position 100 reads "1.00", sharpening position 15 reads "1.5",
// and the other rows show the position itself.
QString FormatValue(int index, int pos)
{
    if (kRows[index].id == CImageAdjustPanel::IDC_GAMMA)
        return QString::asprintf("%.2f", static_cast<double>(static_cast<float>(pos) * 0.01f));
    if (kRows[index].id == CImageAdjustPanel::IDC_SHARPEN)
        return QString::asprintf("%.1f", static_cast<double>(static_cast<float>(pos) * 0.1f));
    return QString::asprintf("%d", pos);
}

// Gives -1 for an id outside the table; callers must test for it before indexing the arrays.
int IndexOf(UINT id)
{
    for (int i = 0; i < CImageAdjustPanel::kSliders; ++i)
        if (kRows[i].id == id) return i;
    return -1;
}

} // namespace

CImageAdjustPanel::CImageAdjustPanel(IShellFrame* frame, QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Arial"), 8), m_frame(frame)
{
    setObjectName(QStringLiteral("imageAdjustPanel"));
    SetTemplateSize(132, 183);
    OnInitDialog();
}

CImageAdjustPanel::~CImageAdjustPanel()
{
    DestroyWindowHandle();
}

void CImageAdjustPanel::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    const QImage separator = LoadSkinBitmapOrNull(164);
    const QPoint separators[] = {{9, 16}, {9, 43}, {8, 73}, {8, 102}};
    for (const QPoint& at : separators) {
        auto* picture = new CBitmapStatic(this);
        picture->SetBitmap(separator);
        picture->setGeometry(MapDialogRect(at.x(), at.y(), 108, 5));
        // Lets mouse events pass through the separator to the panel beneath it.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    for (int i = 0; i < kSliders; ++i) {
        const SliderRow& r = kRows[i];
        // Transparent labels over the skin (the panel's OnCtlColor).
        m_labels[i] = MakeSkinLabel(this, r.labelId, QString::fromLatin1(r.label), MapDialogRect(10, r.labelY, 60, 8));

        auto* display = new CSkinEdit(this);
        display->Create(WS_VISIBLE, RECT::fromQRect(MapDialogRect(81, r.displayY, 34, 12)), this, r.displayId);
        display->setAlignment(Qt::AlignCenter);
        display->SetBitmaps(294, 295);
        // A click hands the focus on: the displays take no typing.
        display->SetPassFocusOnClick(TRUE, nullptr);
        m_values[i] = display;

        auto* slider = new CSkinSlider(this);
        // The row's id becomes the control id, which is what OnSliderChanged later searches for,
        // so the two must stay the same.
        slider->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(r.sliderX, r.sliderY, 106, 9)), this,
                       static_cast<int>(r.id));
        slider->SetChannelBitmaps(168, 169, FALSE, SKIN_KEY_FROM_PIXEL, 0, 0);
        slider->SetThumbBitmaps(165, 165, TRUE, SKIN_KEY_FROM_PIXEL, 0, 0);
        // The range goes in before the position, so that the default is set against the row's own
        // limits, such as 1 to 200 for gamma.
        slider->SetRange(r.min, r.max, FALSE);
        slider->SetPos(r.def);
        m_sliders[i] = slider;
    }
    const auto button = [this](const char* text, int x, int y, UINT id) {
        auto* b = new CSkinButton(this);
        b->Create(QString::fromLatin1(text), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                  RECT::fromQRect(MapDialogRect(x, y, 46, 12)), this, static_cast<int>(id));
        b->SetBitmaps(194, 196, 195, 197, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        return b;
    };
    m_btnLevels = button("Levels", 10, 143, IDC_LEVELS);
    m_btnApply = button("Apply", 74, 143, IDC_APPLY);
    m_btnDefault = button("Default", 10, 164, IDC_DEFAULT);
    connect(m_btnLevels, &QAbstractButton::clicked, this, [this] { OnLevels(); });
    connect(m_btnApply, &QAbstractButton::clicked, this, [this] { OnApply(); });
    connect(m_btnDefault, &QAbstractButton::clicked, this, [this] { OnDefault(); });
    // Both calls go through the stored control pointers without null checks, so they must come
    // after every row and button has been created.
    UpdateControlStates();
    ShowValues();
}

void CImageAdjustPanel::UpdateControlStates()
{
    // Nothing is consulted here: the controls stay enabled whether or not a picture is open.
    for (int i = 0; i < kSliders; ++i) {
        m_labels[i]->setEnabled(true);
        m_values[i]->setEnabled(true);
        m_sliders[i]->Enable(TRUE);
    }
    for (CSkinButton* b : {m_btnLevels, m_btnApply, m_btnDefault}) b->setEnabled(true);
    update();
}

void CImageAdjustPanel::ResetSliders()
{
    // Moves the sliders and rewrites their numbers, but makes no engine request itself; the
    // callers have already committed or reverted the adjustments.
    for (int i = 0; i < kSliders; ++i) m_sliders[i]->SetPos(kRows[i].def);
    ShowValues();
}

void CImageAdjustPanel::ShowValues()
{
    for (int i = 0; i < kSliders; ++i) ShowValue(i);
}

// Returns the position it displayed, so OnSliderChanged sends the engine the same value the user
// sees.
int CImageAdjustPanel::ShowValue(int index)
{
    const int pos = m_sliders[index]->GetPos();
    m_values[index]->setText(FormatValue(index, pos));
    return pos;
}

LRESULT CImageAdjustPanel::OnSliderChanged(UINT id)
{
    const int index = IndexOf(id);
    // Slider messages with an id outside the table are dropped without touching a display or the
    // engine.
    if (index < 0) return 0;
    const int pos = ShowValue(index);
    // A request only: the view's re-render thread applies it (none without a picture).
    (CImageEngine::GetInstance()->*kRows[index].request)(pos);
    return 0;
}

void CImageAdjustPanel::RepaintView(bool scrollSizes)
{
    // Without a frame there is nothing to repaint; the view link and the view widget are each
    // checked separately, since either may be null. Scroll sizes are updated before the repaint is
    // requested.
    if (!m_frame) return;
    if (scrollSizes && m_frame->Links().imageView) m_frame->Links().imageView->UpdateScrollSizes();
    if (QWidget* view = m_frame->ImageView()) view->update();
}

void CImageAdjustPanel::OnApply()
{
    // Commit comes before the reset, while the engine still holds the requested values. After
    // applying a brightness of 40, the slider reads 0 again and the next movement starts from
    // there.
    CImageEngine::GetInstance()->CommitAdjustments();
    RepaintView(true);
    ResetSliders();
}

void CImageAdjustPanel::OnDefault()
{
    // Same order as OnApply, but the pending adjustments are discarded instead of kept.
    CImageEngine::GetInstance()->RevertAdjustments();
    RepaintView(true);
    ResetSliders();
}

void CImageAdjustPanel::OnLevels()
{
    // Owned by the main window, like a dialog without parent.
    CLevelsDlg dlg(m_frame ? m_frame->FrameWindow() : nullptr);
    RunImageToolsModal(dlg);
}

CSkinSlider* CImageAdjustPanel::Slider(UINT id) const
{
    // Null for an id that is not a slider's, so callers must check the result.
    const int index = IndexOf(id);
    return index < 0 ? nullptr : m_sliders[index];
}

CSkinEdit* CImageAdjustPanel::ValueDisplay(UINT id) const
{
    const int index = IndexOf(id);
    return index < 0 ? nullptr : m_values[index];
}

CSkinButton* CImageAdjustPanel::Button(UINT id) const
{
    // The buttons are not part of the row table, so their ids are matched here one by one.
    switch (id) {
    case IDC_LEVELS:
        return m_btnLevels;
    case IDC_APPLY:
        return m_btnApply;
    case IDC_DEFAULT:
        return m_btnDefault;
    default:
        return nullptr;
    }
}

LRESULT CImageAdjustPanel::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Movement during a drag and its end take the same path, so the number and the request follow
    // the thumb continuously. wParam carries the slider's id; other messages go to the base class.
    if (message == WM_SKINSLIDER_MOVING || message == WM_SKINSLIDER_MOVED)
        return OnSliderChanged(static_cast<UINT>(wParam));
    return CPanelDialog::OnWindowMessage(message, wParam, lParam);
}
