// The Image page's "Label" section: the stamp the image engine draws over the shown
// picture (the file's date and time, a line of text, their colour) and Save, which
// writes the picture with the stamp burned in through the image tool bar's Save.
#pragma once

#include "app/ImagePanelRoles.h"

#include "skin/PanelDialog.h"

#include "platform/WinCompat.h"

class CSkinButton;
class CSkinEdit;
class IShellFrame;
class QLabel;

class CImageStampPanel : public CPanelDialog, public IImageStampRole {
    Q_OBJECT
public:
    enum {
        IDD = 321,
        IDC_TEXT = 1188,
        IDC_DATE = 1156,
        IDC_TIME = 1157,
        IDC_SWATCH = 1352,
        IDC_SAVE = 1214,
    };

    explicit CImageStampPanel(IShellFrame* frame, QWidget* parent = nullptr);
    ~CImageStampPanel() override;

    // IImageStampRole
    void UpdateControlStates() override;
    void ResetStamp() override;

    void OnDate();
    void OnTime();
    void OnTextUpdate();
    void OnSave();

    COLORREF GetStampColor() const { return m_color; }
    CSkinEdit* TextField() const { return m_editText; }
    CSkinButton* Button(int id) const;
    QWidget* Swatch() const { return m_swatch; }

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OnInitDialog();
    void RepaintView();

    IShellFrame* m_frame;
    BOOL m_bDate = FALSE;
    BOOL m_bTime = FALSE;
    COLORREF m_color = RGB(255, 0, 0);
    CSkinEdit* m_editText = nullptr;
    CSkinButton* m_checkDate = nullptr;
    CSkinButton* m_checkTime = nullptr;
    CSkinButton* m_btnSave = nullptr;
    QWidget* m_swatch = nullptr;
    QLabel* m_labels[3] = {};
};
