// The "Ruler Properties" dialog opened by a double click on the image view's cross
// ruler: the ruler colour, the label background colour and whether that background is
// transparent, and Default. Each change goes to the engine's ruler style at once and
// the live overlay is told to repaint; there is no OK and no undo. Closing writes the
// style to the ruler settings file.
#pragma once

#include "engine/ImageEngine.h"

#include "platform/DialogUnits.h"
#include "platform/WinCompat.h"

#include <QDialog>

class IShellFrame;
class QCheckBox;
class QPushButton;

class CRulerPropertiesDlg : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 671,
        IDC_TRANSPARENT = 1431,
        IDC_BK_SWATCH = 1433,
        IDC_RULER_SWATCH = 1434,
        IDC_DEFAULT = 1429,
    };

    // owner: the frame whose live overlay hears of each change; parent: the window
    // the dialog is opened over, repainted after each change.
    CRulerPropertiesDlg(IShellFrame* owner, QWidget* parent = nullptr);
    ~CRulerPropertiesDlg() override;

    void OnTransparent();
    void OnDefault();
    // A double click at a point of the client area: a swatch opens the colour picker.
    void OnLButtonDblClk(const QPoint& point);

    const RulerStyle& Style() const { return m_style; }
    QWidget* BackgroundSwatch() const { return m_bkSwatch; }
    QWidget* RulerSwatch() const { return m_rulerSwatch; }
    QCheckBox* TransparentBox() const { return m_checkTransparent; }
    QPushButton* DefaultButton() const { return m_btnDefault; }
    QPushButton* CloseButton() const { return m_btnClose; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Closing keeps the style in the ruler settings file at once (not only when the
    // program ends), and says so when the file cannot be written.
    void done(int result) override;

private:
    void OnInitDialog();
    void Apply();
    QRect MapDialogRect(int x, int y, int cx, int cy) const;
    // The colour picker started at colour; the colour kept when it was cancelled.
    static COLORREF PickColor(COLORREF colour);

    IShellFrame* m_owner;
    DialogUnits m_units;
    RulerStyle m_style;
    QCheckBox* m_checkTransparent = nullptr;
    QWidget* m_bkSwatch = nullptr;
    QWidget* m_rulerSwatch = nullptr;
    QPushButton* m_btnDefault = nullptr;
    QPushButton* m_btnClose = nullptr;
};
