// Base of the program's own modal dialogs (recording and series settings, levels,
// wizards, layer names): a frameless window with a rounded-rectangle shape (corner
// ellipse 18 x 15), dragged by any point no control covers, an optional stretched
// skin background with a light title band, a window handle and window timers.
// Keys stay standard: Enter runs OnOK; Escape and the close box run OnCancel
// (through reject()), and the dialog stays open unless OnCancel finishes it.
// Modeless skin dialogs use it too (SetModal(false) before showing).
#pragma once

#include "platform/DialogUnits.h"
#include "platform/WinTimer.h"
#include "platform/WindowRegistry.h"

#include <QDialog>
#include <QImage>
#include <QPoint>

#include <functional>

class QKeyEvent;

// The dialogs' standard keys: Enter and Return (keypad too) run onOk even without a
// default button, Escape runs onCancel; the event is then accepted and the answer
// is true. Any other key (or one with a modifier) is left alone: false.
bool HandleDialogKey(QKeyEvent* event, const std::function<void()>& onOk, const std::function<void()>& onCancel);

class CSkinDialog : public QDialog, public MessageReceiver, public TimerHost {
    Q_OBJECT
public:
    // faceName/pointSize: the template's font, which sets the dialog units.
    explicit CSkinDialog(QWidget* parent = nullptr, const QString& faceName = QStringLiteral("MS Shell Dlg"),
                         int pointSize = 8);
    ~CSkinDialog() override;

    const DialogUnits& Units() const { return m_units; }
    // A template rectangle (x, y, cx, cy in dialog units) in pixels.
    QRect MapDialogRect(int x, int y, int cx, int cy) const;
    // Sizes the dialog to its template's size in dialog units.
    void SetTemplateSize(int cx, int cy);
    QWidget* GetDlgItem(int id) const;

    // A skin file stretched over the client area; empty for none.
    void SetBackgroundFile(const QString& fileName);
    // Height of the RGB(250, 250, 250) band painted over the top; 0 for none.
    void SetTitleBandHeight(int pixels);
    // A template with a caption: a tool window with a title bar and a close box
    // (modal frame, no minimise or maximise), rectangular, moved by its title bar.
    // Call before the dialog is shown.
    void SetCaptionedToolWindow();
    bool IsCaptioned() const { return m_captioned; }

    // exec() with the result IDOK or IDCANCEL.
    int DoModal();

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

protected:
    // Enter / the OK button: accepts by default. Override to validate first.
    virtual void OnOK();
    // Escape, the close box or the Cancel button: rejects by default.
    virtual void OnCancel();
    // Painting over the background and band (both already drawn).
    virtual void OnPaint(QPainter& painter);

    void accept() override;
    void reject() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    QImage m_bmpBackground;

private:
    DialogUnits m_units;
    int m_titleBand = 0;
    bool m_captioned = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
    // Set while OnOK/OnCancel call the base accept()/reject(), so an override that
    // finishes through accept() does not re-enter itself.
    bool m_finishing = false;
};
