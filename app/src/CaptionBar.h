// The caption bar: the frame has no title bar and no menu, and this skinned bar
// across its top takes their place. It carries the program's emblem, the camera
// chooser (or the device name when no camera is listed), the Measure button that
// shows and hides the measurement palette, the Help menu (help document, updater,
// About box) and the window's minimise, maximise/restore and close buttons.
// Dragging it moves the main window; a double-click maximises or restores it.
#pragma once

#include "app/ShellRoles.h"

#include "skin/PanelDialog.h"

#include <QPoint>
#include <QRect>

class CMainFrame;
class CSkinButton;
class CSkinComboBox;
class CSkinEdit;
class CSkinMenu;
class QLabel;

// Places of the window buttons in a client area (pixels): close at the right edge,
// maximise/restore and minimise 20 pixels apart to its left.
struct CaptionButtonLayout {
    QRect close;
    QRect maximize;
    QRect minimize;
};
CaptionButtonLayout ComputeCaptionButtons(int clientWidth, int clientHeight);

class CCaptionBar : public CPanelDialog, public ICaptionBarRole {
    Q_OBJECT
public:
    enum {
        IDD = 280,
        IDC_MAXIMIZE = 1083,
        IDC_CAMERA_COMBO = 1148,
        IDC_DEVICE_NAME = 1150,
        IDC_MINIMIZE = 1164,
        IDC_CLOSE = 1165,
        IDC_HELP = 1196,
        IDC_MEASURE = 1428,
        IDB_EMBLEM = 387,
    };
    // Commands of the Help menu.
    static constexpr UINT ID_HELP_DOCUMENT = 32772;
    static constexpr UINT ID_FILE_UPDATE = 57610;
    static constexpr UINT ID_APP_ABOUT = 57664;

    explicit CCaptionBar(CMainFrame* frame);
    ~CCaptionBar() override;

    // Height of the bar: 15 dialog units of its Arial 9 template.
    static int BarHeight();

    CSkinComboBox* CameraCombo() const { return m_combo; }
    CSkinEdit* DeviceName() const { return m_name; }
    CSkinButton* Button(int id) const;
    CSkinMenu* HelpMenu() const { return m_helpMenu; }

    // Whether the main window is maximised: its real state, whoever changed it.
    BOOL IsMaximized() const;
    // The maximise/restore command; nothing in full-screen mode.
    void OnMaximizeRestore();
    // The camera combo is enabled only while the preview is stopped.
    void UpdateCameraState() override;

    // Handlers (callable from tests).
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void OnLButtonDblClk(UINT flags, POINT point);
    LRESULT OnCameraSelChange(WPARAM wParam, LPARAM lParam);
    void OnClose();
    void OnMinimize();
    void OnHelpMenu();
    void OnMeasure();
    void OnHelp();
    void OnUpdate();
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();
    void BuildHelpMenu();
    // Bitmaps of the maximise/restore button for the frame's state.
    void ShowMaximizeState(bool maximized);
    // The live windows fitted to the new frame size.
    void RefitLiveWindows();
    void PostFrameSize();

    CMainFrame* m_frame;
    CSkinButton* m_btnMeasure = nullptr;
    CSkinComboBox* m_combo = nullptr;
    CSkinButton* m_btnMaximize = nullptr;
    CSkinEdit* m_name = nullptr;
    CSkinButton* m_btnHelp = nullptr;
    CSkinButton* m_btnMinimize = nullptr;
    CSkinButton* m_btnClose = nullptr;
    CSkinMenu* m_helpMenu = nullptr;
    QLabel* m_emblem = nullptr;

    // A drag the window system cannot take over moves the frame by hand.
    bool m_dragging = false;
    bool m_systemMove = false;
    QPoint m_dragStartGlobal;
    QPoint m_dragStartFrame;
    // A maximise or restore refits the live windows again once the frame has its
    // new size (the window system resizes it after the request).
    bool m_refitPending = false;
};
