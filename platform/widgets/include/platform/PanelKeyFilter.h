#pragma once

#include <QObject>

class QWidget;

// Panels, pages and bars swallow Return, Enter and Escape key presses so they never
// close or trigger a default button. Modal dialogs keep the standard keys.
class PanelKeyFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Installs one filter on the widget (and, through it, on its children's presses
    // that propagate up). Idempotent.
    static void Install(QWidget* panel);
    // True for the key presses a panel swallows.
    static bool IsSwallowedKey(int key);
};
