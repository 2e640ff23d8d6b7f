// The Browse page's "Image Information" section: the current picture's file
// information and note. Save stores the note and, when the name was changed, renames
// the picture in its folder, moves its note and tells the list and the Image page.
#pragma once

#include "app/ShellRoles.h"

#include "engine/ImageEngine.h"

#include "skin/PanelDialog.h"

class CSkinButton;
class CSkinEdit;
class CSkinMultiEdit;
class IShellFrame;

// A typed file name (base and extension) that names a file of the same folder:
// not empty, not "." or "..", no separator and no control character.
bool IsPlainFileName(const QString& name);

class CImageInfoPanel : public CPanelDialog, public IImageInfoPanelRole {
    Q_OBJECT
public:
    enum {
        IDD = 136,
        IDC_FILE_NAME = 1166,
        IDC_TIME = 1167,
        IDC_BITS = 1168,
        IDC_PICTURE_SIZE = 1169,
        IDC_FILE_SIZE = 1170,
        IDC_NOTE = 1175,
        IDC_SAVE = 1212,
    };

    explicit CImageInfoPanel(IShellFrame* frame, QWidget* parent = nullptr);
    ~CImageInfoPanel() override;

    // IImageInfoPanelRole
    void StoreNote() override;
    void RefreshInfo() override;

    void OnSave();

    CSkinEdit* Field(int id) const;
    CSkinMultiEdit* NoteField() const { return m_note; }
    CSkinButton* SaveButton() const { return m_btnSave; }

private:
    void OnInitDialog();
    // The note field never holds more than is read back from a note file.
    void LimitNote();
    void AfterRename(const QString& oldPath, const QString& newPath);

    IShellFrame* m_frame;
    ImageFileInfo m_info;
    CSkinEdit* m_fields[5] = {};
    CSkinMultiEdit* m_note = nullptr;
    CSkinButton* m_btnSave = nullptr;
};
