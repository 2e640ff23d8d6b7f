// The "Parameter" section of the Capture page: named parameter teams kept by the
// camera library (save the current settings under a name, load, delete), backup and
// restore of all settings to and from a folder, and the switch of the live area's
// background between grey and black.
#pragma once

#include "app/CapturePanelRoles.h"

#include "skin/PanelDialog.h"

#include <QPointer>

class CSkinButton;
struct CameraMgrParameter;
class CSkinComboBox;
class ICapturePageHost;
class IShellFrame;

// The folder the backup browser opens in: "<desktop>/<title>" made inside an
// existing desktop folder (never its parents), else the home folder. With a
// trailing separator.
QString BackupStartFolder(const QString& desktop, const QString& home, const QString& title);

class CParamTeamPanel : public CPanelDialog, public IParamTeamRole {
    Q_OBJECT
public:
    enum {
        IDD = 150,
        IDC_DELETE = 1008,
        IDC_SAVE = 1023,
        IDC_LOAD = 1024,
        IDC_NAME = 1180,
        IDC_BACKGROUND = 1220,
        IDC_FULL_SCREEN = 1221,
        IDC_BACKUP = 1575,
        IDC_RECOVER = 1576,
    };
    static constexpr int kGrey = 189;

    CParamTeamPanel(IShellFrame* frame, ICapturePageHost* page, QWidget* parent = nullptr);
    ~CParamTeamPanel() override;

    // --- IParamTeamRole -----------------------------------------------------------
    void UpdateControlStates() override;
    void FillTeamList() override;
    void ToggleBackground() override;
    BOOL IsBlackBackground() const override { return m_bBlackBackground; }

    // Handlers (callable from tests).
    void OnSave();
    void OnLoad();
    void OnDelete();
    void OnBackup();
    void OnRecover();
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    CSkinComboBox* NameCombo() const { return m_comboName; }
    CSkinButton* Button(int id) const;

private:
    void OnInitDialog();
    // The name in the list's edit field; empty names are refused with a message.
    bool TakeName(QString* name) const;
    static int FindTeam(const CameraMgrParameter& mgr, const QString& name);
    // The folder the user picked for backup or restore (trailing separator); empty
    // when cancelled.
    QString BrowseBackupFolder() const;
    // Every panel of the page re-reads the camera after a team or backup was loaded.
    void RefreshPageAfterLoad();

    IShellFrame* m_frame;
    ICapturePageHost* m_page;
    QPointer<QWidget> m_pageWindow;
    CSkinComboBox* m_comboName = nullptr;
    BOOL m_bBlackBackground = FALSE;
};
