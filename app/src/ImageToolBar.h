// The narrow vertical button bar beside the image view for work on still pictures:
// rotate, zoom, actual size, fit, move, crop, undo, delete, print, open, save and
// save as, with the view's zoom in a label at the top. It holds no picture state:
// every command works on the image engine's current picture and then refreshes the
// view, the thumbnail strip and the document as needed.
#pragma once

#include "app/ShellRoles.h"

#include "skin/PanelDialog.h"

#include <QPointer>
#include <QRect>
#include <array>

class CImageEngine;
class CMainFrame;
class CSkinButton;
class QLabel;

// Where OnSize puts the label and the 14 buttons (in layout order) for a client area
// of width x height and buttons of bw x bh pixels.
struct ImageToolBarLayout {
    static constexpr int kButtons = 14;
    QRect label;
    std::array<QRect, kButtons> buttons;
    int gap = 0;
};
ImageToolBarLayout ComputeImageToolBarLayout(int width, int height, int bw, int bh);

class CImageToolBar : public CPanelDialog, public IImageToolBarRole {
    Q_OBJECT
public:
    enum {
        IDD = 140,
        IDC_ROTATE_RIGHT = 1019,
        IDC_ROTATE_LEFT = 1010,
        IDC_ZOOM_IN = 1004,
        IDC_ZOOM_OUT = 1007,
        IDC_ACTUAL_SIZE = 1006,
        IDC_ZOOM_FIT = 1005,
        IDC_MOVE = 1248,
        IDC_CROP = 1161,
        IDC_UNDO = 1009,
        IDC_DELETE = 1008,
        IDC_PRINT = 1013,
        IDC_OPEN = 1353,
        IDC_SAVE = 1012,
        IDC_SAVE_AS = 1011,
        IDC_ZOOM_LABEL = 1320,
    };
    // The buttons in layout order (Open before Save and Save As).
    static const std::array<int, ImageToolBarLayout::kButtons>& LayoutOrder();

    explicit CImageToolBar(CMainFrame* frame, QWidget* parent = nullptr);
    ~CImageToolBar() override;

    CSkinButton* Button(int id) const;
    QLabel* ZoomLabel() const { return m_zoomLabel; }
    BOOL CropCheck() const { return m_bCrop; }

    // --- IImageToolBarRole ----------------------------------------------------------
    void CancelCrop() override;
    void SetZoomText(float zoom) override;
    void OnSave() override;
    void OnSaveAs() override;

    // The commands.
    void OnRotateRight();
    void OnRotateLeft();
    void OnZoomIn();
    void OnZoomOut();
    void OnActualSize();
    void OnZoomFit();
    void OnMove();
    void OnCrop();
    void OnUndo();
    void OnDelete();
    void OnPrint();
    void OnOpen();

    // "%d%%" of the zoom x 100 from 10 on, else "%.1f%%".
    static QString ZoomText(float zoom);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog();
    // The crop check to or from its button.
    void UpdateData(bool fromControls);
    const ShellLinks* Links() const;
    // With a picture: leave crop mode, let the engine act, recompute the view's sizes.
    template <typename Action>
    void ViewCommand(Action action, bool repaint);
    void RecomputeView(bool repaint);
    // Shows the strip's progress, lists path first and opens it.
    void ListAndOpen(const QString& path);
    void OpenInDocument(const QString& path);

    CMainFrame* m_frame;
    CImageEngine* m_engine;
    std::array<CSkinButton*, ImageToolBarLayout::kButtons> m_buttons{};
    QLabel* m_zoomLabel = nullptr;
    BOOL m_bCrop = FALSE;
    QPointer<QWidget> m_printDialog; // the print layout dialog this bar made, while it lives
};
