// The running program as the live benchmarks set it up in each child run: settings
// and data of its own, the default simulated camera, the application with the
// simulation's pacing, and the main frame shown with its Main Control panel, live
// preview and live overlay.
#pragma once

#include "BenchKit.h"
#include "CameraControlPanel.h"
#include "LiveOverlayWnd.h"
#include "LivePreviewWnd.h"
#include "MainFrame.h"
#include "VantiroDoc.h"
#include "panels/PanelsInstall.h"

#include "sdk/SimControl.h"

#include <QApplication>
#include <QString>

#include <string>

namespace benchkit {

// Before the first run: settings and data under home, the default simulated
// camera, the offscreen platform when there is no display.
inline void UseOwnSettings(const QString& home)
{
    qputenv("XDG_CONFIG_HOME", (home + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/data").toUtf8());
    qputenv("LUMIQO_SIM_CAMERAS", "");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The application of one child run. paced: the simulation's real frame timing;
// otherwise a frame is ready at every grab.
class BenchApp {
public:
    BenchApp(const char* name, bool paced) : m_name(name), m_app(m_argc, m_argv)
    {
        sdksim::SetPacing(paced);
    }

private:
    std::string m_name;
    int m_argc = 1;
    char* m_argv[2] = {m_name.data(), nullptr};
    QApplication m_app;
};

// The main frame, 1600 x 1000, shown and settled.
class ShownFrame {
public:
    ShownFrame() : m_frame(&m_doc)
    {
        m_doc.SetFrame(&m_frame);
        m_frame.resize(1600, 1000);
        m_frame.show();
        PumpFor(200);
        panel = dynamic_cast<CCameraControlPanel*>(m_frame.Links().mainControl);
        preview = m_frame.GetLivePreviewWnd();
        overlay = m_frame.GetLiveOverlayWnd();
    }
    void Close() { m_frame.close(); }

    CCameraControlPanel* panel = nullptr;
    CLivePreviewWnd* preview = nullptr;
    CLiveOverlayWnd* overlay = nullptr;

private:
    // The panels are installed before the frame is made: it creates them.
    struct PanelsInstalled {
        PanelsInstalled() { InstallLumiqoPanels(); }
    } m_panels;
    CVantiroDoc m_doc;
    CMainFrame m_frame;
};

} // namespace benchkit
