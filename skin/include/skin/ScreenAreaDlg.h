// Modal full-screen picker of a screen rectangle: a frozen, dimmed snapshot of the
// primary screen with the selection at full brightness, adjusted with the area
// tracker's handles and confirmed with a small OK button under it (or a double
// click inside it, or Enter). Esc and the right button first clear a selection,
// then cancel.
#pragma once

#include "skin/AreaTracker.h"
#include "skin/SkinButton.h"

#include <QDialog>
#include <QImage>

class CScreenAreaDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 152, IDC_OK = 1080, IDC_CANCEL = 1081 };

    explicit CScreenAreaDlg(QWidget* parent = nullptr);
    ~CScreenAreaDlg() override;

    // Screen coordinates.
    BOOL SetBoundsRect(const RECT* bounds);
    // IDOK or IDCANCEL.
    int DoModal();
    // Screen coordinates; FALSE when there is no selection.
    BOOL GetSelection(RECT* out) const;

    // A snapshot of area (screen coordinates) clipped to the screen; dimmed at half
    // brightness. Null for an empty area.
    QImage GrabScreen(const RECT* area, BOOL dimmed) const;

    // Set up as the dialog starts (snapshots, geometry, buttons); DoModal runs it.
    void OnInitDialog();

    CSkinButton* OkButton() { return &m_okButton; }
    CSkinButton* CancelButton() { return &m_cancelButton; }
    const CAreaTracker& Tracker() const { return m_tracker; }
    bool HasSelection() const { return m_hasSelection; }
    bool IsDrawing() const { return m_isDrawing; }

    void OnOK();
    void OnCancel();
    void OnCancelButton();

    void reject() override { OnCancel(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowButtons(BOOL show);
    void PlaceButtons(POINT corner);
    void ClearSelection();
    void UpdateCursor(POINT point);
    QPoint Origin() const;

    int m_screenWidth = 0;
    int m_screenHeight = 0;
    BOOL m_isDrawing = FALSE;
    BOOL m_hasSelection = FALSE;
    RECT m_bounds{300, 100, 900, 600}; // client coordinates
    int m_anchorX = 0;
    int m_anchorY = 0;
    QImage m_plainBitmap;
    QImage m_dimmedBitmap;
    CAreaTracker m_tracker;
    CSkinButton m_okButton;
    CSkinButton m_cancelButton;
    bool m_initialised = false;
};
