// Shared by the still-capture tests over a manager: the request for pictures named
// IMG in a folder, the wait for the capture thread, and the names it listed.
#pragma once

#include "CameraManager.h"

#include "testsupport/TestSupport.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// `count` pictures of `type` in `folder`; more than one is a series.
inline CaptureConfig CaptureRequest(const QString& folder, int type, int count, HWND notify)
{
    CaptureConfig c;
    c.path = folder;
    c.fileName = QStringLiteral("IMG");
    c.captureType = std::uint8_t(type);
    c.count = std::uint32_t(count);
    c.isLapse = count > 1;
    c.space = 0;
    c.notifyWnd = notify;
    return c;
}

inline bool WaitCaptureDone(CCameraManager& mgr, int ms)
{
    return testsupport::WaitUntil([&] { return !mgr.StillCapture().Running(); }, ms);
}

// The pictures the last capture listed, in order.
inline QStringList CapturedNames(CCameraManager& mgr)
{
    QStringList out;
    QString n;
    for (int i = 0; mgr.StillCapture().NameAt(i, &n); ++i)
        out << n;
    return out;
}
