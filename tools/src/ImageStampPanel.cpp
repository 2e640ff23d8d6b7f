/*
 * Passes the stamp controls' settings to the shared image engine, which keeps the stamp. The date,
 * time and text handlers each set one engine value and then repaint the image view. Check boxes
 * arrive through clicked and typed text as WM_SKINEDIT_CHANGE, while a click on the colour swatch
 * falls through to the panel, which finds it by position. Save is handed on to the image tool bar.
 */
#include "ImageStampPanel.h"

#include "app/ShellFrame.h"

#include "engine/ImageEngine.h"

#include "skin/SkinButton.h"
#include "skin/SkinEdit.h"
#include "skin/SkinMessages.h"
#include "skin/SkinWidgets.h"

#include "platform/UiServices.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

CImageStampPanel::CImageStampPanel(IShellFrame* frame, QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Arial"), 8), m_frame(frame)
{
    setObjectName(QStringLiteral("imageStampPanel"));
    SetTemplateSize(132, 49);
    OnInitDialog();
}

CImageStampPanel::~CImageStampPanel()
{
    DestroyWindowHandle();
}

void CImageStampPanel::OnInitDialog()
{
    SetBackgroundFile(QStringLiteral("panel_small_bg.bmp"));
    m_editText = new CSkinEdit(this);
    m_editText->Create(WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(9, 5, 109, 12)), this, IDC_TEXT);
    m_editText->SetBitmaps(297, 296);

    // Builds one check box on the common row at y = 22. BS_AUTOCHECKBOX makes the button change
    // its own state, so OnDate and OnTime merely read it.
    const auto check = [this](int x, int cx, int id) {
        auto* b = new CSkinButton(this);
        b->Create(QString(), BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP, RECT::fromQRect(MapDialogRect(x, 22, cx, 8)),
                  this, id);
        b->SetBitmaps(180, 179, 0, 181, 0, 0, 0, 0, 4);
        return b;
    };
    m_checkDate = check(10, 11, IDC_DATE);
    m_checkTime = check(44, 10, IDC_TIME);
    connect(m_checkDate, &QAbstractButton::clicked, this, [this] { OnDate(); });
    connect(m_checkTime, &QAbstractButton::clicked, this, [this] { OnTime(); });

    struct LabelRow {
        int id;
        const char* text;
        int x, cx;
    } labels[] = {{1159, "Date", 22, 16}, {1160, "Time", 58, 16}, {1351, "Color", 82, 18}};
    for (int i = 0; i < 3; ++i) {
        QLabel* label = MakeSkinLabel(this, labels[i].id, QString::fromLatin1(labels[i].text),
                                      MapDialogRect(labels[i].x, 22, labels[i].cx, 8));
        // Statics take no clicks: they reach the panel, which looks where they fell.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_labels[i] = label;
    }
    // The swatch draws nothing itself: the panel fills its rectangle with the colour.
    m_swatch = new QWidget(this);
    SetDlgCtrlID(m_swatch, IDC_SWATCH);
    // This rectangle is both the area paintEvent fills and the area mousePressEvent tests, so
    // moving the widget moves the two together.
    m_swatch->setGeometry(MapDialogRect(104, 21, 20, 11));
    m_swatch->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_btnSave = new CSkinButton(this);
    m_btnSave->Create(QStringLiteral("Save"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                      RECT::fromQRect(MapDialogRect(42, 34, 46, 12)), this, IDC_SAVE);
    m_btnSave->SetBitmaps(194, 196, 195, 197, 0, 0, 0, 0, 4);
    connect(m_btnSave, &QAbstractButton::clicked, this, [this] { OnSave(); });
    // Must stay last: it dereferences the controls created above.
    UpdateControlStates();
}

CSkinButton* CImageStampPanel::Button(int id) const
{
    switch (id) {
    case IDC_DATE:
        return m_checkDate;
    case IDC_TIME:
        return m_checkTime;
    case IDC_SAVE:
        return m_btnSave;
    default:
        return nullptr;
    }
}

void CImageStampPanel::UpdateControlStates()
{
    // The list's type is spelled out because the pointers are of different classes and only
    // convert to a common QWidget*.
    for (QWidget* w : std::initializer_list<QWidget*>{m_editText, m_checkDate, m_checkTime, m_swatch, m_btnSave})
        w->setEnabled(true);
    for (QLabel* l : m_labels) l->setEnabled(true);
    update();
}

// Brings only the panel's flags and controls back to the empty state and makes no engine call of
// its own. It therefore belongs after the engine's reset; otherwise the boxes could show off while
// a stamp is still set.
void CImageStampPanel::ResetStamp()
{
    // The engine cleared its own stamp when it opened the picture; the colour stays.
    m_bDate = FALSE;
    m_bTime = FALSE;
    m_checkDate->SetCheck(0);
    m_checkTime->SetCheck(0);
    m_editText->setText(QString());
}

// Does nothing without a frame or an image view. The setting has already reached the engine by
// then, so it is not lost.
void CImageStampPanel::RepaintView()
{
    if (m_frame && m_frame->ImageView()) m_frame->ImageView()->update();
}

void CImageStampPanel::OnDate()
{
    m_bDate = m_checkDate->GetCheck() ? TRUE : FALSE;
    CImageEngine::GetInstance()->SetStampDate(m_bDate);
    RepaintView();
}

void CImageStampPanel::OnTime()
{
    m_bTime = m_checkTime->GetCheck() ? TRUE : FALSE;
    CImageEngine::GetInstance()->SetStampTime(m_bTime);
    RepaintView();
}

void CImageStampPanel::OnTextUpdate()
{
    CImageEngine::GetInstance()->SetStampText(m_editText->text());
    RepaintView();
}

void CImageStampPanel::OnSave()
{
    // The tool bar's Save: the picture with stamp and measurements as "<name>_bak.<ext>".
    if (m_frame && m_frame->Links().imageToolBar) m_frame->Links().imageToolBar->OnSave();
}

void CImageStampPanel::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so that the colour lands on top of its drawing and its painter
    // has ended before another one opens on this widget.
    CPanelDialog::paintEvent(event);
    QPainter p(this);
    p.fillRect(m_swatch->geometry(), ColorrefToQColor(m_color));
}

void CImageStampPanel::mousePressEvent(QMouseEvent* event)
{
    // The press position and the swatch's geometry are both in panel coordinates, so they compare
    // without mapping. A click on the "Color" label falls outside the rectangle and opens nothing.
    if (event->button() == Qt::LeftButton && m_swatch->geometry().contains(event->position().toPoint())) {
        QColor chosen;
        // If the colour dialog is cancelled, both the panel and the engine keep the old colour.
        if (Ui().GetColor(ColorrefToQColor(m_color), &chosen)) {
            m_color = QColorToColorref(chosen);
            CImageEngine::GetInstance()->SetStampColor(m_color);
            update();
        }
    }
    CPanelDialog::mousePressEvent(event);
}

LRESULT CImageStampPanel::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // wParam carries the control id of the edit that changed. Everything else goes on to the base
    // class.
    if (message == WM_SKINEDIT_CHANGE && wParam == IDC_TEXT) {
        OnTextUpdate();
        return 0;
    }
    return CPanelDialog::OnWindowMessage(message, wParam, lParam);
}
