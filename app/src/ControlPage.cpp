/*
 * Lays out and scrolls one page: a column of section frames with the logo, a label and a button
 * below them. Pages call CreatePageControls, then CreateSection and perhaps AttachPanel.
 * LayoutSections is the hub: a resize, a fold message and AttachPanel all end there, and it places
 * everything unscrolled, renews the range and then shifts the content back to the kept position.
 * Scrolling moves the child widgets themselves, so m_scroll.pos must match the shift they have at
 * that moment. Scroll bar actions, WM_VSCROLL and the wheel all go through OnVScroll, which keeps
 * the two in step.
 */
#include "ControlPage.h"

#include "ScrollSteps.h"

#include "skin/CollapsiblePanelDlg.h"
#include "skin/SkinCommon.h"
#include "skin/SkinMessages.h"

#include "platform/Paths.h"
#include "platform/SkinResources.h"
#include "platform/StringTable.h"
#include "platform/UiServices.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr int kFirstSectionX = 5;
constexpr int kFirstSectionY = 22;
constexpr int kLogoCentre = 100;

} // namespace

CControlPage::CControlPage(QWidget* parent, const QString& name, int templateCx, int templateCy) : CPanelDialog(parent)
{
    setObjectName(name);
    SetTemplateSize(templateCx, templateCy);
}

CControlPage::~CControlPage()
{
    DestroyWindowHandle();
}

void CControlPage::CreatePageControls()
{
    SetBackgroundFile(QStringLiteral("panel_bg.bmp"));

    m_logo = new QLabel(this);
    SetDlgCtrlID(m_logo, IDC_LOGO);
    const QImage logo = LoadSkinBitmap(640);
    m_logo->setPixmap(QPixmap::fromImage(logo));
    // Without the bitmap the label still gets a size, because LayoutSections centres the logo by
    // its width and stacks the button by its height.
    m_logo->resize(logo.isNull() ? QSize(60, 40) : logo.size());
    m_logo->setAttribute(Qt::WA_TransparentForMouseEvents); // the page handles the click

    m_maker = new QLabel(QStringLiteral("Korvane"), this);
    SetDlgCtrlID(m_maker, IDC_MAKER);
    m_maker->setAttribute(Qt::WA_TranslucentBackground);
    m_maker->setAutoFillBackground(false);

    m_btnCheckUpdate = new CSkinButton(this);
    const QImage normal = LoadSkinBitmap(639);
    const QSize buttonSize = normal.isNull() ? QSize(90, 23) : normal.size();
    m_btnCheckUpdate->Create(QStringLiteral("Check Update"), BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE,
                             RECT{0, 0, buttonSize.width(), buttonSize.height()}, this, IDC_CHECK_UPDATE);
    m_btnCheckUpdate->SetBitmaps(639, 636, 638, 637, 0, 0, SKIN_DRAW_STRETCH, 0, 4);
    connect(m_btnCheckUpdate, &QAbstractButton::clicked, this, [this] { OnCheckUpdate(); });

    m_bar = new QScrollBar(Qt::Vertical, this);
    m_bar->setObjectName(objectName() + QStringLiteral("ScrollBar"));
    // When actionTriggered fires, the slider's position has changed but its value has not. The
    // handler scrolls the page and then writes the page's own position back, so the bar settles
    // where the content really is.
    connect(m_bar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        // Set while SetScrollRange or SetScrollPos writes to the bar, so that the page's own
        // updates are not taken for user scrolling.
        if (m_settingBar) return;
        const int code = ScrollCodeOfSliderAction(action);
        const int track = m_bar->sliderPosition();
        OnVScroll(code, track);
        m_bar->setSliderPosition(m_scroll.pos);
    });
}

CCollapsiblePanelDlg* CControlPage::CreateSection(int id, const QString& caption)
{
    auto* section = new CCollapsiblePanelDlg(this);
    section->SetSectionId(id);
    section->SetCaption(caption);
    // The place is provisional: LayoutSections moves the frame to the x and y of the stack. Width
    // and height stay as set here.
    section->setGeometry(kSectionX, 0, kSectionWidth, section->GetHeaderHeight() + 2);
    section->show();
    section->SetExpanded(TRUE);
    // The id is the index in both vectors, which grow together. Creating id 3 first leaves null
    // entries at 0 to 2, so loops over m_sections must skip nulls.
    if (static_cast<int>(m_sections.size()) <= id) {
        m_sections.resize(static_cast<size_t>(id) + 1, nullptr);
        m_captions.resize(static_cast<size_t>(id) + 1);
    }
    m_sections[static_cast<size_t>(id)] = section;
    m_captions[static_cast<size_t>(id)] = caption;
    return section;
}

// Swaps the section's frame for a new one around the panel. Does nothing when the id has no frame
// yet or the panel is null, so CreateSection must come first.
void CControlPage::AttachPanel(int id, QWidget* panel)
{
    CCollapsiblePanelDlg* old = Section(id);
    if (!old || !panel) return;
    // Both states are read from the old frame before it is replaced.
    const BOOL expanded = old->IsExpanded();
    const bool foldButton = old->FoldButton()->isEnabled();
    auto* frame = new CCollapsiblePanelDlg(this);
    frame->SetSectionId(id);
    frame->SetCaption(m_captions[static_cast<size_t>(id)]);
    if (!foldButton) frame->ShowFoldButton(FALSE);
    panel->setParent(frame);
    const QSize panelSize = panel->size();
    panel->show();
    // The full height must be set before the frame is unfolded, since that is the size it keeps. A
    // panel 120 high gives header + 122.
    frame->setGeometry(kSectionX, old->y(), kSectionWidth, frame->GetHeaderHeight() + panelSize.height() + 2);
    frame->show();
    frame->SetExpanded(TRUE);
    frame->SetChild(panel);
    m_sections[static_cast<size_t>(id)] = frame;
    // Folding comes last, after the frame has taken its unfolded size and its child.
    if (!expanded) frame->SetExpanded(FALSE);
    old->hide();
    // Deletion waits for the event loop, so code of the old frame that is still running can
    // finish. Until then it is hidden and no longer in m_sections.
    old->deleteLater();
    LayoutSections();
}

CCollapsiblePanelDlg* CControlPage::Section(int id) const
{
    return id >= 0 && id < static_cast<int>(m_sections.size()) ? m_sections[static_cast<size_t>(id)] : nullptr;
}

int CControlPage::ClientHeight() const
{
    return height();
}

void CControlPage::resizeEvent(QResizeEvent* event)
{
    CPanelDialog::resizeEvent(event);
    // A resize can arrive before CreatePageControls has made the bar.
    if (m_bar) {
        const int w = m_bar->sizeHint().width();
        m_bar->setGeometry(width() - w, 0, w, height());
    }
    LayoutSections();
}

QPoint CControlPage::PlaceTopPanels()
{
    return QPoint(kFirstSectionX, kFirstSectionY);
}

void CControlPage::LayoutSections()
{
    // The logo also stands for the name label and the button, which CreatePageControls makes with
    // it and which are used below without a check.
    if (m_sections.empty() || !m_logo) return;
    // The user's place in the pane survives a new layout (a team loaded, a section
    // folded or unfolded, a resize), as far as the new content reaches.
    const int keptPos = m_scroll.pos;

    // Read before this point, the old position would otherwise be lost: SetScrollRange sets it to
    // 0. From here on all places are those of an unscrolled page.
    const QPoint first = PlaceTopPanels();
    int x = first.x();
    int y = first.y();
    for (CCollapsiblePanelDlg* section : m_sections) {
        if (!section) continue;
        section->move(x, y);
        x = section->x();
        // A section at y 22 that is 100 high puts the next one at 22 + 100 + 5 = 127.
        y = section->y() + section->height() + kSectionGap;
    }
    const CCollapsiblePanelDlg* last = m_sections.back();
    const int lastBottom = last ? last->y() + last->height() : first.y();

    // On a page 600 high with a logo 40 high, sections ending at 530 put the logo at 560, while
    // sections ending at 500 leave it pinned at 530.
    const int logoLeft = kLogoCentre - m_logo->width() / 2;
    int logoTop;
    // Content taller than the page: the logo follows the sections; otherwise it is
    // pinned to the bottom of the page.
    if (lastBottom + 80 > ClientHeight())
        logoTop = lastBottom + 30;
    else
        logoTop = ClientHeight() - 30 - m_logo->height();
    m_logo->move(logoLeft, logoTop);
    m_maker->setGeometry(logoLeft + m_logo->width() + 8, logoTop + 11, 150, 20);
    m_btnCheckUpdate->move(kLogoCentre - m_btnCheckUpdate->width() / 2, logoTop + m_logo->height() + 8);

    // Content height: logo bottom + button height + 10.
    SetScrollRange(logoTop + m_logo->height() + m_btnCheckUpdate->height() + 10);
    m_nScrollOffset = 0;
    if (m_bScrollNeeded && keptPos > m_scroll.min) {
        // The highest position that still fills the page. If the content shrank so that this is
        // 15, a kept position of 20 becomes 15 and everything moves up 150 pixels.
        const int last = std::max(m_scroll.min, m_scroll.max - m_scroll.page + 1);
        const int pos = std::clamp(keptPos, m_scroll.min, last);
        ScrollContent(-pos * kScrollUnit);
        m_nScrollOffset = pos * kScrollUnit;
        SetScrollPos(pos);
    }
    update();
}

void CControlPage::SetScrollRange(int contentHeight)
{
    m_scroll.min = 0;
    // Units are whole tens of pixels, with max inclusive. Content of 755 on a page of 600 gives
    // max 74, page 60 and a highest position of 74 - 60 + 1 = 15. Content of 600 gives max 59,
    // below the page's 60, so no scrolling is needed.
    m_scroll.max = contentHeight / kScrollUnit - 1;
    m_scroll.page = ClientHeight() / kScrollUnit;
    m_scroll.pos = 0;
    m_bScrollNeeded = m_scroll.page <= m_scroll.max ? 1 : 0;
    if (m_bar) {
        m_settingBar = true;
        m_bar->setRange(0, std::max(0, m_scroll.max - m_scroll.page + 1));
        m_bar->setPageStep(std::max(1, m_scroll.page));
        m_bar->setValue(0);
        m_bar->setEnabled(m_bScrollNeeded != 0); // disabled rather than hidden
        m_settingBar = false;
    }
}

void CControlPage::SetScrollPos(int pos)
{
    m_scroll.pos = pos;
    if (m_bar) {
        m_settingBar = true;
        m_bar->setValue(pos);
        m_settingBar = false;
    }
}

// Takes pixels, positive for down. The bar stays put, and child windows of their own are left out
// because their positions are screen coordinates.
void CControlPage::ScrollContent(int dy)
{
    if (dy == 0) return;
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w == m_bar || w->isWindow()) continue;
        w->move(w->x(), w->y() + dy);
    }
}

void CControlPage::OnVScroll(int code, int trackPos)
{
    const int pos = m_scroll.pos;
    const int target = ScrollTarget(code, trackPos, m_scroll.min, m_scroll.max - m_scroll.page + 1, pos);
    if (target != pos) {
        // Going from position 3 to 5 gives (3 - 5) * 10, so the content moves up 20 pixels.
        ScrollContent((pos - target) * kScrollUnit);
        SetScrollPos(target);
    }
    m_nScrollOffset = m_scroll.pos * kScrollUnit;
    update();
}

void CControlPage::wheelEvent(QWheelEvent* event)
{
    // A notch scrolls the desktop's number of lines (about a row of controls), and
    // a fine-grained wheel its share of that.
    m_wheelRemainder += event->angleDelta().y() * QApplication::wheelScrollLines();
    // With 3 lines per notch, a full notch of 120 gives 360 / 120 = 3 steps. A fine wheel sending
    // 15 adds 45 each time: the third event reaches 135, scrolls one step and keeps 15.
    const int lines = m_wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRemainder -= lines * QWheelEvent::DefaultDeltasPerStep;
    if (m_bScrollNeeded)
        for (int i = 0; i < std::abs(lines); ++i) OnVScroll(lines < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    event->accept();
}

LRESULT CControlPage::OnPanelToggled(WPARAM, LPARAM)
{
    LayoutSections();
    return 0;
}

void CControlPage::mousePressEvent(QMouseEvent* event)
{
    // The logo's geometry moves with the scrolled content, so the hit area follows it.
    if (event->button() == Qt::LeftButton && m_logo && m_logo->geometry().contains(event->position().toPoint()))
        Ui().OpenDocument(LumiqoString(61576));
    CPanelDialog::mousePressEvent(event);
}

void CControlPage::OnCheckUpdate()
{
    // The updater gets this program's full path as its one argument; an argument
    // list keeps a path with spaces whole.
    const QString updater = GetAppPath() + QStringLiteral("LumqUpdate");
    if (!Ui().StartProgram(updater, {QCoreApplication::applicationFilePath()})) AfxMessageBox(61535, MB_OK);
}

LRESULT CControlPage::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PANEL_TOGGLED:
        return OnPanelToggled(wParam, lParam);
    case WM_VSCROLL:
        // The low 16 bits carry the scroll code and the bits above them the track position.
        OnVScroll(static_cast<int>(wParam & 0xFFFF), static_cast<int>(wParam >> 16));
        return 0;
    default:
        return CPanelDialog::OnWindowMessage(message, wParam, lParam);
    }
}
