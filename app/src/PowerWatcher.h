// Resume from standby: the login manager announces sleep and wake-up with its
// PrepareForSleep signal on the system bus; a wake-up reaches the frame as
// WM_POWERBROADCAST with PBT_APMRESUMEAUTOMATIC, the message it already handles.
#pragma once

#include "platform/WinCompat.h"

#include <QDBusConnection>
#include <QObject>

class CPowerWatcher : public QObject {
    Q_OBJECT
public:
    // Watches `bus` (the system bus in the program) for the login manager's signal
    // and tells `frame`. Without a bus (no system bus here) it simply never fires.
    CPowerWatcher(const QDBusConnection& bus, HWND frame, QObject* parent = nullptr);
    ~CPowerWatcher() override;

    // Whether the signal is subscribed on a connected bus.
    bool IsWatching() const { return m_watching; }

private slots:
    void OnPrepareForSleep(bool goingToSleep);

private:
    QDBusConnection m_bus;
    HWND m_frame;
    bool m_watching = false;
};
