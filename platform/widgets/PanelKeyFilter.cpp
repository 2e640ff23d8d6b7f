/*
 * Keeps Return, Enter and Escape from acting on a panel by consuming them in an event filter.
 */
#include "platform/PanelKeyFilter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

bool PanelKeyFilter::IsSwallowedKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

bool PanelKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsSwallowedKey(key->key())) {
            event->accept();
            // Accepting a ShortcutOverride makes Qt deliver the key as a normal KeyPress instead
            // of a shortcut; that KeyPress is then swallowed here.
            return event->type() == QEvent::KeyPress;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PanelKeyFilter::Install(QWidget* panel)
{
    // The filter is the panel's child, so a second Install finds it and adds none.
    if (!panel || panel->findChild<PanelKeyFilter*>(QString(), Qt::FindDirectChildrenOnly)) return;
    panel->installEventFilter(new PanelKeyFilter(panel));
}
