// The Capture page: the first page of the control pane. A scrollable column of six
// collapsible sections holding the camera panels under the compact preview control
// panel, with the maker's logo and Check Update at the bottom. The camera library
// notifies it of every saved picture and of capture progress; it lists the pictures
// in the thumbnail strip and drives the progress read-outs.
#pragma once

#include "app/CapturePageHost.h"

#include "skin/PanelDialog.h"
#include "skin/SkinButton.h"

#include <QLabel>
#include <vector>

class CCollapsiblePanelDlg;
class CMainFrame;
class QScrollBar;

class CCapturePage : public CPanelDialog, public ICapturePageHost {
    Q_OBJECT
public:
    enum { IDD = 131, IDC_LOGO = 1374, IDC_MAKER = 1375, IDC_CHECK_UPDATE = 1376 };
    static constexpr int kScrollUnit = 10;

    // frame: where the thumbnail strip is found (may be null in tests).
    CCapturePage(CMainFrame* frame, QWidget* parent);
    ~CCapturePage() override;

    // --- ICapturePageHost ---------------------------------------------------------
    QWidget* PageWindow() override { return this; }
    CapturePanels& Panels() override { return m_panels; }
    const CapturePanels& Panels() const override { return m_panels; }
    // The section is sized to header + panel + 2 and keeps its folded state (only
    // Main Control starts unfolded).
    void AttachSectionPanel(int section, QWidget* panel) override;
    void AttachTopPanels(QWidget* previewControl, QWidget* captureProgress) override;
    void RefreshAllPanels() override;

    CCollapsiblePanelDlg* Section(int id) const;
    void LayoutSections();

    // Message handlers (callable from tests).
    LRESULT OnCaptureSaved(WPARAM wParam, LPARAM lParam);
    LRESULT OnCaptureProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnPanelToggled(WPARAM wParam, LPARAM lParam);
    void OnVScroll(int code, int trackPos);
    void OnCheckUpdate();

    // The vertical scroll state in units of 10 px.
    struct ScrollInfo {
        int min = 0;
        int max = 0;
        int page = 0;
        int pos = 0;
    };
    ScrollInfo GetScrollInfo() const { return m_scroll; }
    int ScrollOffset() const { return m_nScrollOffset; }
    BOOL IsScrollNeeded() const { return m_bScrollNeeded; }
    QLabel* Logo() const { return m_logo; }
    QLabel* MakerName() const { return m_maker; }
    CSkinButton* CheckUpdateButton() const { return m_btnCheckUpdate; }

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void OnInitDialog();
    void SetScrollRange(int contentHeight);
    void ScrollContent(int dy);
    void SetScrollPos(int pos);
    int ClientHeight() const;
    int ClientWidth() const;
    bool IsLive() const;
    // The capture is over: progress closed, the read-outs and buttons of idle.
    void RestoreAfterCapture(bool live);

    CMainFrame* m_frame;
    std::vector<CCollapsiblePanelDlg*> m_sections;
    CapturePanels m_panels;
    QLabel* m_logo = nullptr;
    QLabel* m_maker = nullptr;
    CSkinButton* m_btnCheckUpdate = nullptr;
    QScrollBar* m_bar = nullptr;
    int m_nScrollOffset = 0;
    BOOL m_bScrollNeeded = 0;
    ScrollInfo m_scroll;
    bool m_settingBar = false;
};
