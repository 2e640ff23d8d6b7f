/*
 * Lets the user pick a low and a high level against the histogram and requests each change from
 * the image engine at once. Slider, fields and Auto all work on one pair, m_nLow and m_nHigh, and
 * each handler brings the other controls to it. Text the dialog writes itself is masked by
 * m_bWritingFields, so it does not come back as an edit. The pair found at construction is kept
 * for Cancel, and both ways out pass through SettleEditedMark.
 */
#include "LevelsDlg.h"

#include "engine/ImageEngine.h"

#include "skin/RangeSliders.h"
#include "skin/SkinButton.h"
#include "skin/SkinEdit.h"
#include "skin/SkinMessages.h"
#include "skin/SkinWidgets.h"

#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QLabel>
#include <QPainter>

namespace {

// Our own: OK with a level field that holds no number.
constexpr UINT IDS_LEVEL_NOT_A_NUMBER = 61786;

// Writes out only on success: for "" or "12a" it returns false and the caller's number stays.
bool ReadField(const CNumberEdit* field, int& out)
{
    const QString text = field->text().trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) return false;
    out = value;
    return true;
}

} // namespace

CLevelsDlg::CLevelsDlg(QWidget* parent) : CSkinDialog(parent, QStringLiteral("Arial"), 8)
{
    setObjectName(QStringLiteral("levelsDlg"));
    SetTemplateSize(244, 145);
    OnInitDialog();
}

CLevelsDlg::~CLevelsDlg()
{
    DestroyWindowHandle();
}

void CLevelsDlg::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    SetTitleBandHeight(20);

    QLabel* label = MakeSkinLabel(this, IDC_LABEL, QStringLiteral("Levels"), MapDialogRect(9, 2, 117, 11));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Hidden: only its rectangle is used, as the histogram area.
    m_histogram = new QWidget(this);
    SetDlgCtrlID(m_histogram, IDC_HISTOGRAM);
    m_histogram->setGeometry(MapDialogRect(34, 25, 171, 65));
    m_histogram->hide();

    m_slider = new CDualThumbSlider(this);
    m_slider->Create(this, RECT::fromQRect(MapDialogRect(32, 94, 178, 14)), IDC_SLIDER, 323, 325, 326);
    m_slider->SetRange(0, 255);

    const auto field = [this](int x, UINT id) {
        auto* e = new CNumberEdit(this);
        e->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(x, 111, 34, 12)), this, static_cast<int>(id));
        e->SetBitmaps(294, 295);
        e->SetRange(0, 255);
        return e;
    };
    m_editLow = field(34, IDC_LOW);
    m_editHigh = field(171, IDC_HIGH);

    const auto button = [this](const char* text, int x, int y, int id) {
        auto* b = new CSkinButton(this);
        b->Create(QString::fromLatin1(text), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                  RECT::fromQRect(MapDialogRect(x, y, 46, 12)), this, id);
        b->SetBitmaps(194, 196, 195, 197, 0, 0, SKIN_DRAW_ACTUAL_SIZE, 0, 4);
        return b;
    };
    m_btnAuto = button("Auto", 98, 110, IDC_AUTO);
    m_btnOk = button("OK", 65, 127, IDOK);
    m_btnCancel = button("Cancel", 131, 127, IDCANCEL);
    connect(m_btnAuto, &QAbstractButton::clicked, this, [this] { OnAuto(); });
    connect(m_btnOk, &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });

    CImageEngine* engine = CImageEngine::GetInstance();
    engine->ComputeHistogram();
    short low = 0, high = 0;
    engine->GetLevels(low, high);
    // Read before this dialog requests levels, because SettleEditedMark may restore the mark only
    // for a picture that arrived saved.
    m_bInitSaved = engine->IsSaved() != FALSE;
    // The cast to WORD drops the sign before the value widens to int, so the members are never
    // negative; 255 stays 255.
    m_nLow = m_nInitLow = static_cast<WORD>(low);
    m_nHigh = m_nInitHigh = static_cast<WORD>(high);
    UpdateDataOut();
    m_slider->SetLowHigh(m_nLow, m_nHigh);
}

QRect CLevelsDlg::HistogramRect() const
{
    return m_histogram->geometry();
}

CSkinButton* CLevelsDlg::Button(int id) const
{
    switch (id) {
    case IDOK:
        return m_btnOk;
    case IDCANCEL:
        return m_btnCancel;
    case IDC_AUTO:
        return m_btnAuto;
    default:
        return nullptr;
    }
}

// Both fields are read before the results are combined, so a bad low field does not keep the high
// one from being taken: "abc" and "200" leave m_nLow alone, set m_nHigh to 200 and return false.
bool CLevelsDlg::UpdateDataIn()
{
    const bool low = ReadField(m_editLow, m_nLow);
    const bool high = ReadField(m_editHigh, m_nHigh);
    return low && high;
}

void CLevelsDlg::UpdateDataOut()
{
    m_bWritingFields = true;
    m_editLow->setText(QString::asprintf("%d", m_nLow));
    m_editHigh->setText(QString::asprintf("%d", m_nHigh));
    m_bWritingFields = false;
}

void CLevelsDlg::InvalidateHistogram()
{
    update(HistogramRect());
}

void CLevelsDlg::OnPaint(QPainter& painter)
{
    // Background and the RGB(250, 250, 250) band over the top 20 pixels are drawn.
    const QRect box = HistogramRect();
    // The hidden frame paints nothing, so the box is filled here first, then the histogram and
    // last the markers on top of it.
    painter.fillRect(box, QColor(191, 191, 191));
    const RECT area = RECT::fromQRect(box);
    const CImageEngine* engine = CImageEngine::GetInstance();
    engine->DrawHistogram(&painter, area);
    engine->DrawLevelMarkers(&painter, area);
}

// Here the thumbs are the source: their values go into the fields under the guard and are read
// back from there, so the members follow too.
void CLevelsDlg::OnThumbsMoved()
{
    const int low = m_slider->GetLow();
    const int high = m_slider->GetHigh();
    m_bWritingFields = true;
    m_editLow->setText(QString::asprintf("%d", low));
    m_editHigh->setText(QString::asprintf("%d", high));
    m_bWritingFields = false;
    UpdateDataIn();
    repaint(HistogramRect());
    CImageEngine::GetInstance()->SetLevels(low, high);
    InvalidateHistogram();
}

void CLevelsDlg::OnLevelEdited()
{
    if (m_bWritingFields) return;
    // The result is ignored on purpose of live typing: while a field is empty, its last number
    // stays in the member and is requested again.
    UpdateDataIn();
    // Low above high leaves the thumbs where they were; the levels are requested all the same.
    m_slider->SetLowHigh(m_nLow, m_nHigh);
    CImageEngine::GetInstance()->SetLevels(m_nLow, m_nHigh);
    InvalidateHistogram();
}

// The engine chooses the pair; it is read back so that members, fields and thumbs show what was
// chosen.
void CLevelsDlg::OnAuto()
{
    CImageEngine* engine = CImageEngine::GetInstance();
    engine->AutoLevels();
    short low = 0, high = 0;
    engine->GetLevels(low, high);
    m_nLow = static_cast<WORD>(low);
    m_nHigh = static_cast<WORD>(high);
    UpdateDataOut();
    m_editLow->update();
    m_editHigh->update();
    m_slider->SetLowHigh(m_nLow, m_nHigh);
    InvalidateHistogram();
}

void CLevelsDlg::OnOK()
{
    // The standard integer check: a field without a number keeps the dialog open.
    if (!UpdateDataIn()) {
        Ui().MessageBox(LumiqoString(IDS_LEVEL_NOT_A_NUMBER), AppTitle(), MB_OK);
        (m_editLow->text().trimmed().isEmpty() ? m_editLow : m_editHigh)->setFocus();
        return;
    }
    // The levels already requested stay.
    SettleEditedMark();
    CSkinDialog::OnOK();
}

void CLevelsDlg::OnCancel()
{
    // The opening levels go back before the mark is settled, since SettleEditedMark compares the
    // engine's current pair with the opening one.
    CImageEngine::GetInstance()->SetLevels(m_nInitLow, m_nInitHigh);
    SettleEditedMark();
    CSkinDialog::OnCancel();
}

void CLevelsDlg::SettleEditedMark()
{
    CImageEngine* engine = CImageEngine::GetInstance();
    short low = 0, high = 0;
    engine->GetLevels(low, high);
    // Opened at 0 and 255, moved to 20 and 200 and back again, the pair compares equal and the
    // saved mark returns if there was one. A picture that already had unsaved edits keeps them
    // marked, as m_bInitSaved is then false.
    if (low != m_nInitLow || high != m_nInitHigh) {
        // Auto stretches the picture without the setter's mark: requested again, so
        // the changed picture is offered for saving before another replaces it.
        engine->SetLevels(low, high);
    } else if (m_bInitSaved) {
        engine->SetSaved();
    }
}

LRESULT CLevelsDlg::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DUALTHUMB_MOVED:
        OnThumbsMoved();
        return 0;
    case WM_NUMBEREDIT_VALID:
        if (wParam == IDC_LOW || wParam == IDC_HIGH) OnLevelEdited();
        return 0;
    default:
        return CSkinDialog::OnWindowMessage(message, wParam, lParam);
    }
}
