// The Browse page's "Path" section: the folder of the pictures at hand, and
// Browse... to load another one into the thumbnail strip.
#pragma once

#include "app/ShellRoles.h"

#include "skin/PanelDialog.h"

class CSkinButton;
class CSkinEdit;
class IShellFrame;

class CImageFolderPanel : public CPanelDialog, public IImageFolderPanelRole {
    Q_OBJECT
public:
    enum { IDD = 137, IDC_FOLDER = 1176, IDC_BROWSE = 1108 };

    explicit CImageFolderPanel(IShellFrame* frame, QWidget* parent = nullptr);
    ~CImageFolderPanel() override;

    // IImageFolderPanelRole
    QString GetFolderText() const override;
    void SetFolderText(const QString& folder) override;

    void OnBrowse();

    QString m_strFolder;
    CSkinEdit* FolderField() const { return m_editFolder; }
    CSkinButton* BrowseButton() const { return m_btnBrowse; }

private:
    void OnInitDialog();

    IShellFrame* m_frame;
    CSkinEdit* m_editFolder = nullptr;
    CSkinButton* m_btnBrowse = nullptr;
};
