// The modeless "Print" window: up to four pictures on one page, fitted to their
// cells ("Full") or at one fixed percentage, with date, file names and borders
// switched on or off, a live preview and Print. The page itself (settings, picture
// list, layout, drawing) is the image engine's; each handler copies the engine's
// settings, changes them and copies them back.
#pragma once

#include "platform/WindowRegistry.h"

#include <QDialog>
#include <QImage>

class CImageEngine;
class CNumberEdit;
class CSkinButton;
class IShellFrame;
class QLabel;

class CPrintLayoutDlg : public QDialog, public MessageReceiver {
    Q_OBJECT
public:
    enum { IDD = 706 };
    enum ControlId {
        IDC_DATE = 1156,
        IDC_DATE_LABEL = 1159,
        IDC_FILENAME = 1521,
        IDC_FILENAME_LABEL = 1141,
        IDC_BORDER = 1526,
        IDC_BORDER_LABEL = 1528,
        IDC_FULL = 1523,
        IDC_FULL_LABEL = 1524,
        IDC_FIXED = 1522,
        IDC_FIXED_LABEL = 1525,
        IDC_MULTIPLE = 1527,
        IDC_LOAD = 1512,
        IDC_PRINT = 1513,
        IDC_CLOSE_ALL = 1463,
        IDC_EXIT = 2, // the cancel command
        IDC_PREVIEW = 1511,
    };

    // frame: the main window that is told when the dialog closes, whose thumbnail
    // list and path panel feed pictures and whose image view prints; may be null.
    CPrintLayoutDlg(IShellFrame* frame, CImageEngine& engine, QWidget* parent = nullptr);
    ~CPrintLayoutDlg() override;

    // Enabling by the number of pictures in the layout.
    void UpdateControlStates();
    // The engine's settings shown by the option boxes, the mode buttons and the field.
    void SettingsToControls();
    // WM_PRINT_ADD_IMAGE: the picture at index of the thumbnail list joins the page.
    LRESULT OnAddListImage(WPARAM index);

    CSkinButton* Button(int id) const;
    CNumberEdit* MultipleEdit() const { return m_editMultiple; }
    // The preview box in client pixels (400 x 574).
    QRect PreviewRect() const;

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Exit, the close box: the page is emptied and the frame told once.
    void reject() override;

private:
    void OnInitDialog();
    // DDX of the three boxes and the field: TRUE reads the controls, FALSE fills them.
    void UpdateData(BOOL saveAndValidate);
    void OnCommand(int id);
    void OnLoad();
    void OnPrint();
    void OnCloseAll();
    void OnFull();
    void OnFixedMultiple();
    void OnOption(int id);
    // Enter or Esc: the field's percentage to every picture.
    void ApplyMultiple();
    void AfterListChange();
    void InvalidatePreview();

    IShellFrame* m_frame;
    CImageEngine& m_engine;
    QImage m_bmpBackground;
    CSkinButton* m_btnDate = nullptr;
    CSkinButton* m_btnFileName = nullptr;
    CSkinButton* m_btnBorder = nullptr;
    CSkinButton* m_btnFull = nullptr;
    CSkinButton* m_btnFixed = nullptr;
    CSkinButton* m_btnLoad = nullptr;
    CSkinButton* m_btnPrint = nullptr;
    CSkinButton* m_btnCloseAll = nullptr;
    CSkinButton* m_btnExit = nullptr;
    CNumberEdit* m_editMultiple = nullptr;
    QWidget* m_preview = nullptr;
    // Exchanged values.
    BOOL m_showDate = FALSE;
    BOOL m_showFileName = FALSE;
    int m_multiplePercent = 0;
    BOOL m_showBorder = FALSE;
};
