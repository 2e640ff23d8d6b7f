// A private X server for the journey: Xvfb on a display number it picks itself
// (reported through -displayfd, so parallel runs never collide), with one client
// connection for input and grabs. Stopped when the object goes.
#pragma once

#include <QSize>
#include <QString>

#include <sys/types.h>

typedef struct _XDisplay Display;

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts Xvfb with one screen of this size at 24 bits and connects to it. False,
    // with the reason in *why, when no X server could be started.
    bool Start(QSize size, QString* why);
    void Stop();

    // ":<number>", for the DISPLAY of the program under test.
    QString Name() const { return QStringLiteral(":%1").arg(m_number); }
    Display* Connection() const { return m_display; }
    QSize Size() const { return m_size; }

private:
    pid_t m_pid = -1;
    int m_number = -1;
    Display* m_display = nullptr;
    QSize m_size;
};
