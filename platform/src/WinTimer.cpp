/*
 * Provides numbered timers on top of QTimer, calling OnTimer with the id at each timeout. Each id
 * gets one QTimer, created on first use and kept after KillTimer, so setting the id again reuses
 * it.
 */
#include "platform/WinTimer.h"

#include <QTimer>

TimerHost::TimerHost(QObject* owner) : m_owner(owner) {}

TimerHost::~TimerHost()
{
    // The timers have no parent, so they are deleted here.
    for (auto& [id, timer] : m_timers) delete timer;
}

UINT_PTR TimerHost::SetTimer(UINT_PTR id, UINT elapseMs)
{
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer();
        if (m_owner) timer->moveToThread(m_owner->thread());
        QObject::connect(timer, &QTimer::timeout, timer, [this, id] { OnTimer(id); });
    }
    timer->start(static_cast<int>(elapseMs)); // restarts a running timer
    return id;
}

BOOL TimerHost::KillTimer(UINT_PTR id)
{
    auto it = m_timers.find(id);
    // A stopped timer counts as absent: killing it twice returns FALSE the second time.
    if (it == m_timers.end() || !it->second->isActive()) return FALSE;
    it->second->stop();
    return TRUE;
}

bool TimerHost::IsTimerActive(UINT_PTR id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

int TimerHost::TimerInterval(UINT_PTR id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive() ? it->second->interval() : -1;
}
