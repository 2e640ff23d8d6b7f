// What the three pages of the control pane (Capture, Browse, Image) share: the
// stretched page background, a column of collapsible sections scrolled in 10-pixel
// units, the maker's logo (a click opens the maker's web page), the maker's name and
// the Check Update button under the last section, and the re-layout after a section
// is folded or unfolded.
#pragma once

#include "skin/PanelDialog.h"
#include "skin/SkinButton.h"

#include <QLabel>
#include <vector>

class CCollapsiblePanelDlg;
class QScrollBar;

class CControlPage : public CPanelDialog {
    Q_OBJECT
public:
    enum { IDC_LOGO = 1374, IDC_MAKER = 1375, IDC_CHECK_UPDATE = 1376 };
    static constexpr int kScrollUnit = 10;
    static constexpr int kSectionX = 6;
    static constexpr int kSectionWidth = 198;
    static constexpr int kSectionGap = 5;

    // The vertical scroll state in units of 10 px.
    struct ScrollInfo {
        int min = 0;
        int max = 0;
        int page = 0;
        int pos = 0;
    };

    CControlPage(QWidget* parent, const QString& name, int templateCx, int templateCy);
    ~CControlPage() override;

    CCollapsiblePanelDlg* Section(int id) const;
    int SectionCount() const { return static_cast<int>(m_sections.size()); }
    // Re-stacks the sections, places the logo, the maker's name and Check Update and
    // sets the scroll range anew, keeping the scroll position as far as it reaches.
    void LayoutSections();

    // Message handlers (callable from tests).
    LRESULT OnPanelToggled(WPARAM wParam, LPARAM lParam);
    void OnVScroll(int code, int trackPos);
    void OnCheckUpdate();

    ScrollInfo GetScrollInfo() const { return m_scroll; }
    int ScrollOffset() const { return m_nScrollOffset; }
    BOOL IsScrollNeeded() const { return m_bScrollNeeded; }
    QLabel* Logo() const { return m_logo; }
    QLabel* MakerName() const { return m_maker; }
    CSkinButton* CheckUpdateButton() const { return m_btnCheckUpdate; }

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Background, logo, maker's name, Check Update and the scroll bar.
    void CreatePageControls();
    // An empty section frame: id, caption, x 6, width 198, header high.
    CCollapsiblePanelDlg* CreateSection(int id, const QString& caption);
    // Hosts a panel in its section: the frame is made afresh at header + panel + 2
    // high (a frame keeps its first unfolded size), keeping the folded state and
    // whether its fold button shows.
    void AttachPanel(int id, QWidget* panel);
    // Where section 0 goes; pages with panels above the sections place them here.
    virtual QPoint PlaceTopPanels();

    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    std::vector<CCollapsiblePanelDlg*> m_sections;

private:
    std::vector<QString> m_captions; // of the sections, by id
    void SetScrollRange(int contentHeight);
    void ScrollContent(int dy);
    void SetScrollPos(int pos);
    int ClientHeight() const;

    QLabel* m_logo = nullptr;
    QLabel* m_maker = nullptr;
    CSkinButton* m_btnCheckUpdate = nullptr;
    QScrollBar* m_bar = nullptr;
    int m_nScrollOffset = 0;
    BOOL m_bScrollNeeded = 0;
    ScrollInfo m_scroll;
    bool m_settingBar = false;
    int m_wheelRemainder = 0; // wheel angle not yet scrolled, in 1/8 degree x lines
};
