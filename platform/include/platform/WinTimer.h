// Window timers with SetTimer/KillTimer/OnTimer(id) semantics: one QTimer per id,
// setting a running id restarts it with the new period. OnTimer can be called
// directly by tests to fire a tick.
#pragma once

#include "platform/PlatformExport.h"
#include "platform/WinCompat.h"

#include <QObject>
#include <map>

class QTimer;

class LUMIQO_PLATFORM_EXPORT TimerHost {
public:
    // owner: the window the timers belong to (they stop when it is destroyed).
    explicit TimerHost(QObject* owner);
    virtual ~TimerHost();
    TimerHost(const TimerHost&) = delete;
    TimerHost& operator=(const TimerHost&) = delete;

    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);
    bool IsTimerActive(UINT_PTR id) const;
    int TimerInterval(UINT_PTR id) const; // -1 when not running

    virtual void OnTimer(UINT_PTR id) = 0;

private:
    QObject* m_owner;
    std::map<UINT_PTR, QTimer*> m_timers;
};
