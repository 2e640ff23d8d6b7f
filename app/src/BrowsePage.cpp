/*
 * Builds the whole page in the constructor: the controls, then one captioned section per id, then
 * the layout. Panels are attached later, and a section number out of range is ignored.
 */
#include "BrowsePage.h"

#include "skin/CollapsiblePanelDlg.h"

#include "platform/StringTable.h"

namespace {

// Indexed by section id, so the order must match the host's section numbers.
const UINT kSectionCaptions[IBrowsePageHost::SECTION_COUNT] = {61455, 61456};

} // namespace

CBrowsePage::CBrowsePage(QWidget* parent) : CControlPage(parent, QStringLiteral("browsePage"), 105, 184)
{
    OnInitDialog();
}

CBrowsePage::~CBrowsePage()
{
    DestroyWindowHandle();
}

void CBrowsePage::OnInitDialog()
{
    CreatePageControls();
    for (int id = 0; id < SECTION_COUNT; ++id) {
        CCollapsiblePanelDlg* section = CreateSection(id, LumiqoString(kSectionCaptions[id]));
        // Information and Path stay open: their fold buttons are neither seen nor usable.
        section->ShowFoldButton(FALSE);
    }
    LayoutSections();
}

void CBrowsePage::AttachSectionPanel(int section, QWidget* panel)
{
    if (section < 0 || section >= SECTION_COUNT) return;
    AttachPanel(section, panel);
}
