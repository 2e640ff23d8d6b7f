/*
 * Holds a D-Bus subscription to the login manager's sleep signal for the lifetime of the object
 * and posts a resume message to the frame window at each wake-up.
 */
#include "PowerWatcher.h"

#include "platform/WindowRegistry.h"

namespace {

const char* const kService = "org.freedesktop.login1";
const char* const kPath = "/org/freedesktop/login1";
const char* const kInterface = "org.freedesktop.login1.Manager";
const char* const kSignal = "PrepareForSleep";

} // namespace

CPowerWatcher::CPowerWatcher(const QDBusConnection& bus, HWND frame, QObject* parent)
    : QObject(parent), m_bus(bus), m_frame(frame)
{
    if (!m_bus.isConnected()) return;
    m_watching = m_bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                               QLatin1String(kSignal), this, SLOT(OnPrepareForSleep(bool)));
}

CPowerWatcher::~CPowerWatcher()
{
    // The arguments must repeat those of the connect call, since Qt finds the subscription to
    // remove by them.
    if (m_watching)
        m_bus.disconnect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                         QLatin1String(kSignal), this, SLOT(OnPrepareForSleep(bool)));
}

// The signal comes twice per standby: with true before the sleep and with false after the wake-up.
void CPowerWatcher::OnPrepareForSleep(bool goingToSleep)
{
    // Only the wake-up matters: the frame stops a running preview then.
    if (goingToSleep) return;
    PostMessage(m_frame, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
}
