// The control pane: the left column of the main window with the Capture, Browse and
// Image tabs. The tab is the program's working mode: Capture shows the live windows
// and measures on the live overlay; Browse and Image show the still-picture view
// with its tool bar and measure on the image view.
#pragma once

#include "platform/WinCompat.h"

#include <QWidget>

class CMainFrame;
class CSkinTabCtrl;

// What a working mode shows, as a pure function of the tab and the frame's flags.
struct ModeWindows {
    bool topRightSplitter = true;
    bool multiImage = false;
    bool liveWindows = false; // live preview, its overlay and the live tool bar
    bool comparisonPane = false;
    bool imageToolBar = false;
    int page = 0;             // the one page shown
    int measureTarget = 0;    // MEASURE_TARGET_*
    bool openCanvas = false;  // open the blank measuring canvas
    bool reopenLast = false;  // reopen the last picture the user opened
};

ModeWindows ComputeModeWindows(int tab, bool multiImageMode, bool comparisonMode);

class CManageView : public QWidget {
    Q_OBJECT
public:
    static constexpr int IDC_TAB = 132;
    static constexpr int kPaneWidth = 220;

    explicit CManageView(CMainFrame* frame);
    ~CManageView() override;

    CSkinTabCtrl* TabCtrl() const { return m_tab; }
    QWidget* CapturePage() const { return m_pages[0]; }
    QWidget* BrowsePage() const { return m_pages[1]; }
    QWidget* ImagePage() const { return m_pages[2]; }
    QWidget* Page(int tab) const { return tab >= 0 && tab < 3 ? m_pages[tab] : nullptr; }
    HWND TabCtrlHwnd() const;

    // TCN_SELCHANGE: the working-mode switch to the tab now selected.
    void OnTabSelChange();
    // Selects a tab as a user's click does (the selection change runs).
    void SelectTab(int tab);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyMeasurements(int tab);

    CMainFrame* m_frame;
    CSkinTabCtrl* m_tab = nullptr;
    QWidget* m_pages[3] = {};
};
