// The floating "Exit" button of full-screen mode, owned by the live preview: shown in
// the bottom-right corner of the screen while full screen is on, dragged by any free
// point, and leaving full screen when pressed.
#pragma once

#include "skin/PanelDialog.h"
#include "skin/SkinButton.h"

class CLivePreviewWnd;

class CFullScreenExitWnd : public CPanelDialog {
    Q_OBJECT
public:
    enum { IDD = 391, IDC_EXIT = 1223 };

    explicit CFullScreenExitWnd(CLivePreviewWnd* preview);
    ~CFullScreenExitWnd() override;

    CSkinButton* ExitButton() { return &m_btnExit; }
    // The Exit command.
    void OnExit();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnInitDialog();

    CLivePreviewWnd* m_preview;
    CSkinButton m_btnExit;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
