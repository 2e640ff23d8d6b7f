// Acting in a modal dialog a call is about to run: the act waits, polling, until the
// dialog shows, since the call that opens it does not return before it closes.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QTimer>

#include <functional>
#include <type_traits>

namespace testsupport {

// Runs act on the next modal dialog of type Dialog once it shows (once only).
// Dialog is named, not deduced from act: a lambda passes for any dialog.
template <class Dialog = QDialog>
void WhenModalShows(std::function<void(std::type_identity_t<Dialog>&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start();
}

} // namespace testsupport
