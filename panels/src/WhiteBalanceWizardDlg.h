// The modeless "White Balance Wizard": resets the camera with auto exposure on, has
// the user set the microscope's light and move to a blank area, then runs the
// camera's white balance, offering manual exposure and a retry when it fails. It
// never closes itself: every way out posts WM_WB_WIZARD_CLOSED to its owner (the
// Main Control panel), which destroys it.
#pragma once

#include "platform/DialogUnits.h"
#include "platform/WinCompat.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

class CSkinButton;
class ICapturePageHost;
class QLabel;

class CWhiteBalanceWizardDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 682, IDC_TEXT = 1445 };
    enum Step { STEP_INTRO = 0, STEP_MICROSCOPE = 1, STEP_READY = 2, STEP_DONE = 3, STEP_FAILED = 4, STEP_MANUAL = 5 };

    // owner: receives WM_WB_WIZARD_CLOSED; page: its panels are refreshed after the
    // reset and after each white balance (may be null).
    CWhiteBalanceWizardDlg(HWND owner, ICapturePageHost* page, QWidget* parent = nullptr);
    ~CWhiteBalanceWizardDlg() override;

    // Button 1 / Enter: the step machine. Button 2 / Esc: Retry in step 4, else close.
    void OnOK();
    void OnCancel();
    // The close box: always close.
    void OnClose();

    int Step() const { return m_nStep; }
    QString Text() const;
    CSkinButton* OkButton() const { return m_btnOk; }
    CSkinButton* CancelButton() const { return m_btnCancel; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Qt's own Esc and close paths never hide the window.
    void reject() override;
    void accept() override;
    void done(int result) override;

private:
    void SetText(UINT id);
    void PostClosed();
    // A white balance attempt; the page's panels then show the camera's new gains.
    void GetWhiteBalance(bool twice);
    void RefreshPage();
    void ShowFailure();

    HWND m_owner;
    ICapturePageHost* m_page;
    QPointer<QWidget> m_pageWindow;
    DialogUnits m_units;
    QImage m_bmpBackground;
    QLabel* m_text = nullptr;
    CSkinButton* m_btnOk = nullptr;
    CSkinButton* m_btnCancel = nullptr;
    int m_nStep = STEP_INTRO;
};
