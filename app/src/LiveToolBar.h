// The live tool bar: the narrow button column at the right edge of the live area.
// Its buttons work on the live picture (flips, zoom in and out, actual size, fit,
// full screen, region-of-interest crop and restore, comparison layout and black
// background); the label at its top shows the live zoom in percent. It keeps no
// camera state of its own: it drives the live preview and overlay, the Main Control
// panel, the comparison pane and the Parameter team panel.
#pragma once

#include "app/ShellRoles.h"

#include "skin/PanelDialog.h"

#include <QRect>
#include <vector>

class CMainFrame;
class CSkinButton;
class ICameraControlRole;
class QLabel;

// The column's layout in a client area: label at the top, eleven buttons of
// buttonWidth x buttonHeight centred vertically below it with gaps of at most 30.
struct LiveToolBarLayout {
    QRect label;
    int gap = 0;
    int firstTop = 0;
    std::vector<QRect> buttons; // in column order
};
LiveToolBarLayout ComputeLiveToolBarLayout(int clientWidth, int clientHeight, int buttonWidth, int buttonHeight);
// "45.0%" for 0.45.
QString FormatZoomPercent(float zoom);

class CLiveToolBar : public CPanelDialog, public ILiveToolBarRole {
    Q_OBJECT
public:
    enum {
        IDD = 584,
        IDC_ZOOM_IN = 1004,
        IDC_ZOOM_FIT = 1005,
        IDC_ACTUAL_SIZE = 1006,
        IDC_ZOOM_OUT = 1007,
        IDC_FLIP_H = 1047,
        IDC_FLIP_V = 1048,
        IDC_CROP = 1082,
        IDC_RESTORE = 1083,
        IDC_FULL_SCREEN = 1221,
        IDC_COMPARISON = 1316,
        IDC_BLACK_GROUND = 1317,
        IDC_ZOOM_LABEL = 1320,
    };
    static constexpr int kButtonCount = 11;
    // The buttons in column order.
    static const int kButtonIds[kButtonCount];

    explicit CLiveToolBar(CMainFrame* frame);
    ~CLiveToolBar() override;

    CSkinButton* Button(int id) const;
    QLabel* ZoomLabel() const { return m_label; }
    QString ZoomText() const;

    // --- ILiveToolBarRole ---------------------------------------------------------------
    void UpdateControlStates() override;
    void SyncFromCamera() override;
    void SetZoomText(float zoom) override;
    // The engine and the image view take the live preview's zoom.
    void SyncEngineZoom();
    // The black-background button shows whether the live area's background is black.
    void ShowBlackBackground(bool black);

    // Commands (callable from tests).
    void OnZoomIn();
    void OnZoomOut();
    void OnActualSize();
    void OnZoomFit();
    void OnFlipHorizontal();
    void OnFlipVertical();
    void OnCrop();
    void OnRestore();
    void OnComparison();
    void OnFullScreen();
    void OnBlackGround();

    // The check members and the buttons: FALSE reads nothing, writes the checks.
    void UpdateData(bool saveAndValidate);
    BOOL m_bComparison = 0;
    BOOL m_bBlackGround = 0;
    BOOL m_bFlipH = 0;
    BOOL m_bFlipV = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void OnInitDialog();
    void OnCommand(int id);
    enum class ZoomStep { In, Out, Actual, Fit };
    void RunZoom(ZoomStep step);
    ICameraControlRole* MainControl() const;

    CMainFrame* m_frame;
    CSkinButton* m_buttons[kButtonCount] = {};
    QLabel* m_label = nullptr;
};
