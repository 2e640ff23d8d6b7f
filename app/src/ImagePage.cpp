#include "ImagePage.h"

#include "app/ShellMessages.h"

#include "skin/CollapsiblePanelDlg.h"

#include "platform/StringTable.h"

namespace {

const UINT kSectionCaptions[IImagePageHost::SECTION_COUNT] = {61457, 61515, 61460, 61613, 61625};

} // namespace

CImagePage::CImagePage(QWidget* parent) : CControlPage(parent, QStringLiteral("imagePage"), 105, 184)
{
    OnInitDialog();
}

CImagePage::~CImagePage()
{
    DestroyWindowHandle();
}

void CImagePage::OnInitDialog()
{
    CreatePageControls();
    for (int id = 0; id < SECTION_COUNT; ++id) CreateSection(id, LumiqoString(kSectionCaptions[id]));
    // Image Processing open, the other tools folded.
    for (int id = 1; id < SECTION_COUNT; ++id) Section(id)->SetExpanded(FALSE);
    LayoutSections();
}

void CImagePage::AttachSectionPanel(int section, QWidget* panel)
{
    if (section < 0 || section >= SECTION_COUNT) return;
    AttachPanel(section, panel);
}

void CImagePage::AttachLayerWindow(QWidget* window, ILayerManagerRole* role)
{
    if (!window) return;
    // A tool window of the page that floats above the others, in place, hidden until
    // a measurement tool shows it.
    window->setParent(this, Qt::Tool | Qt::WindowStaysOnTopHint);
    window->move(kLayerWindowX, kLayerWindowY);
    window->hide();
    m_layerWindow = window;
    m_panels.layerWindow = role;
}

void CImagePage::RefreshPanels()
{
    // Each panel that is linked refreshes on its own: one missing panel does not keep
    // the others stale.
    ImagePanels& p = m_panels;
    if (p.adjust) p.adjust->UpdateControlStates();
    if (p.fluoCombine) {
        p.fluoCombine->UpdateControlStates();
        p.fluoCombine->FillImageList();
    }
    if (p.compose) p.compose->UpdateControlStates();
    if (p.stamp) p.stamp->UpdateControlStates();
    if (p.layerWindow) p.layerWindow->UpdateControlStates();
    if (p.cellCounter) p.cellCounter->UpdateControlStates();
}

void CImagePage::RefreshLayerList()
{
    if (m_panels.layerWindow) m_panels.layerWindow->RefreshLayerList();
}

LRESULT CImagePage::OnImageEditReset(WPARAM, LPARAM)
{
    if (m_panels.adjust) m_panels.adjust->ResetSliders();
    return 0;
}

LRESULT CImagePage::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_IMAGE_EDIT_RESET) return OnImageEditReset(wParam, lParam);
    return CControlPage::OnWindowMessage(message, wParam, lParam);
}
