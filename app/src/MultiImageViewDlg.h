// The container that lays out two image panes side by side or four in a 2 x 2 grid
// and hands them to whoever needs picture slots (the fluorescence combine panel).
#pragma once

#include "app/ShellRoles.h"

#include "skin/PanelDialog.h"

#include <vector>

class CImagePaneDlg;

constexpr int MULTIVIEW_SIDE_BY_SIDE = 1;
constexpr int MULTIVIEW_GRID_2X2 = 2;

class CMultiImageViewDlg : public CPanelDialog, public IMultiImageViewRole {
    Q_OBJECT
public:
    enum { IDD = 602 };

    explicit CMultiImageViewDlg(QWidget* parent = nullptr);
    ~CMultiImageViewDlg() override;

    // Panes of a mode: 2 side by side, 4 in the grid, none otherwise.
    static int PaneCountForMode(int mode);
    // Stores the mode and replaces the panes by that many new ones (shown, laid out
    // by the next LayoutPanes). FALSE when a pane cannot be made (none are left).
    BOOL CreatePanes(int mode);
    // Deletes every pane with its window and engine.
    void DestroyPanes();
    void LayoutPanes();
    // out := the panes (the container keeps owning them).
    void GetPanes(std::vector<CImagePaneDlg*>& out) const;
    void GetPanes(std::vector<IImagePaneRole*>& out) const override;
    int Mode() const { return m_mode; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<CImagePaneDlg*> m_panes;
    int m_mode = 0;
};
