// F9 for the whole display: the real Lumiqo on an X server of its own (Xvfb) with
// the default simulated camera and a fresh home; another window has the keyboard
// focus and F9, sent through XTest as a keyboard would, still captures a picture
// into the Pictures folder. Skipped, saying so, where Xvfb or xdotool is missing.
#include "testsupport/TestSupport.h"
#include "testsupport/XServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// A client of the test's own: one mapped window that takes the keyboard focus.
class FocusWindow {
public:
    explicit FocusWindow(const QByteArray& display)
    {
        int screenNumber = 0;
        m_c = xcb_connect(display.constData(), &screenNumber);
        if (xcb_connection_has_error(m_c)) return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        const uint32_t values[] = {screen->white_pixel, 1};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                          values);
        xcb_map_window(m_c, m_window);
        xcb_flush(m_c);
    }
    ~FocusWindow()
    {
        if (m_c) xcb_disconnect(m_c);
    }
    bool IsOpen() const { return m_c && !xcb_connection_has_error(m_c) && m_window; }
    // Takes the focus (a window raised over Lumiqo's) and says whether it has it.
    bool TakeFocus()
    {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(m_c, m_window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
        const bool ours = reply && reply->focus == m_window;
        std::free(reply);
        return ours;
    }

private:
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_window = 0;
};

int PicturesIn(const QString& folder)
{
    return static_cast<int>(QDir(folder).entryList(QDir::Files).size());
}

TEST(GlobalHotKey, F9CapturesWhileAnotherProgramHasTheFocus)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    testsupport::XServer server(91);
    const testsupport::XServer::Start start = xdotool.isEmpty() ? testsupport::XServer::Start::NotInstalled
                                                                : server.StartServer();
    if (start == testsupport::XServer::Start::NotInstalled)
        GTEST_SKIP() << "Xvfb or xdotool is not installed (Debian packages xvfb, xdotool): no X server to test on";
    if (start == testsupport::XServer::Start::CannotStart) GTEST_SKIP() << "Xvfb cannot be started";
    ASSERT_EQ(start, testsupport::XServer::Start::Up) << "the X server came up";

    FocusWindow other(server.Display().toLocal8Bit());
    ASSERT_TRUE(other.IsOpen());

    const QString pictures = testsupport::HomeFolder() + QStringLiteral("/Pictures/");
    ASSERT_TRUE(server.StartProgram(QStringLiteral(LUMIQO_PROGRAM)));
    QProcess& lumiqo = server.Program();
    const QProcessEnvironment env = server.Environment();

    // Live video starts at once; until it runs a key press captures nothing, so F9
    // is pressed again each second, each time with the other window focused.
    int focusedPresses = 0;
    const bool captured = testsupport::WaitUntil(
        [&] {
            if (lumiqo.state() != QProcess::Running) return false;
            if (!other.TakeFocus()) return false;
            ++focusedPresses;
            QProcess key;
            key.setProcessEnvironment(env);
            key.start(xdotool, {QStringLiteral("key"), QStringLiteral("F9")});
            key.waitForFinished(5000);
            return testsupport::WaitUntil([&] { return PicturesIn(pictures) > 0; }, 1000);
        });
    EXPECT_GT(focusedPresses, 0) << "the other window never had the focus";
    EXPECT_TRUE(captured) << "F9 pressed in another program wrote no picture into " << pictures.toStdString();
    EXPECT_EQ(lumiqo.state(), QProcess::Running);
    // The picture is written out before the program is closed.
    qint64 size = -1;
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] {
            const QFileInfoList files = QDir(pictures).entryInfoList(QDir::Files);
            const qint64 now = files.isEmpty() ? -1 : files.first().size();
            const bool settled = now > 0 && now == size;
            size = now;
            QThread::msleep(500);
            return settled;
        }));

    lumiqo.terminate(); // closed as its close box closes it
    EXPECT_TRUE(lumiqo.waitForFinished(testsupport::kProgramWaitMs));
    EXPECT_EQ(lumiqo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lumiqo.exitCode(), 0);
}

} // namespace
