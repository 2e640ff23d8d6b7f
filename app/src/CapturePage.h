// The Capture page: the first page of the control pane. A scrollable column of six
// collapsible sections holding the camera panels under the compact preview control
// panel, with the maker's logo and Check Update at the bottom. The camera library
// notifies it of every saved picture and of capture progress; it lists the pictures
// in the thumbnail strip and drives the progress read-outs.
#pragma once

#include "ControlPage.h"

#include "app/CapturePageHost.h"

class CMainFrame;

class CCapturePage : public CControlPage, public ICapturePageHost {
    Q_OBJECT
public:
    enum { IDD = 131 };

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
    void RelayoutSections() override { LayoutSections(); }
    void ExpandSection(int section) override;

    // Message handlers (callable from tests).
    LRESULT OnCaptureSaved(WPARAM wParam, LPARAM lParam);
    LRESULT OnCaptureProgress(WPARAM wParam, LPARAM lParam);

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The preview control and capture progress panels above the sections.
    QPoint PlaceTopPanels() override;

private:
    void OnInitDialog();
    bool IsLive() const;
    // The capture is over: progress closed, the read-outs and buttons of idle.
    void RestoreAfterCapture(bool live);

    CMainFrame* m_frame;
    CapturePanels m_panels;
};
