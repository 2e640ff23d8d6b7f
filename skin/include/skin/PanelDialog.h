// Base of every panel, page, bar and section frame of the main program: a child
// window with a handle (it receives window messages and the controls' notifications),
// window timers, its template's font and dialog-unit geometry, an optional stretched
// skin background, and the shared key filter: Return, Enter and Escape presses are
// swallowed so a panel never closes. Modal dialogs do not use it.
#pragma once

#include "platform/DialogUnits.h"
#include "platform/WinTimer.h"
#include "platform/WindowRegistry.h"

#include <QImage>
#include <QWidget>

class CPanelDialog : public QWidget, public MessageReceiver, public TimerHost {
    Q_OBJECT
public:
    // faceName/pointSize: the template's DS_SETFONT font.
    explicit CPanelDialog(QWidget* parent = nullptr, const QString& faceName = QStringLiteral("MS Shell Dlg"),
                          int pointSize = 8);
    ~CPanelDialog() override;

    const DialogUnits& Units() const { return m_units; }
    // A template rectangle (x, y, cx, cy in dialog units) in pixels.
    QRect MapDialogRect(int x, int y, int cx, int cy) const;
    // Sizes the panel to its template's size in dialog units.
    void SetTemplateSize(int cx, int cy);

    QWidget* GetDlgItem(int id) const;

    // A file of the skin folder ("panel_small_bg.bmp") stretched over the client
    // area before anything else is painted; empty for none.
    void SetBackgroundFile(const QString& fileName);

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

protected:
    void paintEvent(QPaintEvent* event) override;

    QImage m_bmpBackground;

private:
    DialogUnits m_units;
};
