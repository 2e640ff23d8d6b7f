// The floating "Layer" window: the measurement library's layers as a list with a
// current and a visible box per row; New, Delete and Rename of layers, and Save and
// Load of all layers with their measurements. The library owns the layers; the list
// is rebuilt from it through the image engine.
#pragma once

#include "app/ImagePanelRoles.h"

#include "skin/SkinDialog.h"

#include <functional>

class CButtonListCtrl;
class CSkinButton;
class CSkinEdit;
class IShellFrame;

class CLayerManagerDlg : public CSkinDialog, public ILayerManagerRole {
    Q_OBJECT
public:
    enum {
        IDD = 628,
        IDC_LIST = 1355,
        IDC_NEW = 1356,
        IDC_DELETE = 1361,
        IDC_RENAME = 1358,
        IDC_PATH = 1059,
        IDC_BROWSE = 1108,
        IDC_SAVE = 1359,
        IDC_LOAD = 1360,
        IDC_CLOSE = 1165,
    };
    // Runs the name dialog over the proposal; IDOK with the name typed, else IDCANCEL.
    using NameDialogRunner = std::function<int(QString& name)>;

    CLayerManagerDlg(IShellFrame* frame, QWidget* parent = nullptr);
    ~CLayerManagerDlg() override;

    // --- ILayerManagerRole ------------------------------------------------------
    void UpdateControlStates() override;
    void RefreshLayerList() override;
    void EnsureDrawingLayer() override;

    LRESULT OnCellButtonClicked(WPARAM row, LPARAM column);
    void OnNew();
    void OnDelete();
    void OnRename();
    void OnBrowse();
    void OnSave();
    void OnLoad();

    CButtonListCtrl* List() const { return m_list; }
    CSkinButton* Button(int id) const;
    CSkinEdit* PathField() const { return m_editPath; }
    // The path field's text as a file path: a relative one lies in the Pictures folder.
    QString LayerFilePath() const;
    void SetNameDialogRunner(NameDialogRunner runner) { m_runNameDialog = std::move(runner); }

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Enter and Escape never close the window; Close and the close box hide it.
    void OnOK() override {}
    void OnCancel() override {}
    void closeEvent(QCloseEvent* event) override;

private:
    void OnInitDialog();
    int FirstSelectedRow() const;
    void AppendRow(int row, const QString& name);
    // Every row again from the library's layers; FALSE (list untouched) when it has none.
    BOOL RebuildFromLibrary();

    IShellFrame* m_frame;
    CButtonListCtrl* m_list = nullptr;
    CSkinEdit* m_editPath = nullptr;
    std::vector<CSkinButton*> m_buttons;
    NameDialogRunner m_runNameDialog;
};
