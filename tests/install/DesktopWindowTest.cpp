// The real Lumiqo on an X server of its own (Xvfb): its main window carries the class
// the desktop entry's StartupWMClass names (a task bar groups it with its launcher)
// and the icon the build ships. Skipped, saying so, where Xvfb is missing.
#include "testsupport/TestSupport.h"
#include "testsupport/XServer.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// What an X client reads of the top-level windows.
class XReader {
public:
    explicit XReader(const QByteArray& display)
    {
        m_c = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_c)) return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_icon = Atom("_NET_WM_ICON");
    }
    ~XReader()
    {
        if (m_c) xcb_disconnect(m_c);
    }
    bool IsOpen() const { return m_c && !xcb_connection_has_error(m_c); }

    std::vector<xcb_window_t> TopLevels()
    {
        std::vector<xcb_window_t> out;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr), &free);
        if (!tree) return out;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        out.assign(children, children + xcb_query_tree_children_length(tree.get()));
        return out;
    }
    QByteArray Property(xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, property, type, 0, 1 << 20), nullptr), &free);
        if (!reply) return {};
        // The value's length in bytes (not in items of the property's format).
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }
    QByteArray WmClass(xcb_window_t w) { return Property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING); }
    QByteArray WmName(xcb_window_t w) { return Property(w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY); }
    QByteArray Icon(xcb_window_t w) { return Property(w, m_icon, XCB_ATOM_CARDINAL); }

private:
    xcb_atom_t Atom(const char* name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr), &free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_icon = XCB_ATOM_NONE;
};

QString DesktopEntryValue(const QString& key)
{
    QFile entry(QStringLiteral(LUMIQO_DESKTOP_ENTRY));
    if (!entry.open(QIODevice::ReadOnly)) return QStringLiteral("<no desktop entry>");
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '=')) return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
    return {};
}

TEST(DesktopWindow, MainWindowHasTheEntrysWindowClassAndAnIcon)
{
    testsupport::XServer server(141);
    const testsupport::XServer::Start start = server.StartServer();
    if (start == testsupport::XServer::Start::NotInstalled)
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): no X server to test on";
    if (start == testsupport::XServer::Start::CannotStart) GTEST_SKIP() << "Xvfb cannot be started";
    ASSERT_EQ(start, testsupport::XServer::Start::Up) << "the X server came up";
    ASSERT_TRUE(server.StartProgram(QStringLiteral(LUMIQO_PROGRAM)));
    QProcess& lumiqo = server.Program();

    XReader x(server.Display().toLocal8Bit());
    ASSERT_TRUE(x.IsOpen());
    xcb_window_t main = 0;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            // Qt's hidden client leader has the name too, but no class.
            for (xcb_window_t w : x.TopLevels())
                if (x.WmName(w) == "Lumiqo" && !x.WmClass(w).isEmpty()) main = w;
            return main != 0 || lumiqo.state() == QProcess::NotRunning;
        }));
    ASSERT_NE(main, 0u) << "the main window appeared";

    // WM_CLASS is the instance name, then the class, each ending in a zero byte.
    const QList<QByteArray> wmClass = x.WmClass(main).split('\0');
    ASSERT_GE(wmClass.size(), 2);
    EXPECT_EQ(QString::fromUtf8(wmClass[1]), DesktopEntryValue(QStringLiteral("StartupWMClass")));
    // _NET_WM_ICON: width, height, then the pixels (ARGB), for each size. Each is the
    // shipped icon of that size, pixel for pixel; 48x48 is among them.
    const QByteArray icon = x.Icon(main);
    ASSERT_GE(icon.size(), 12) << "the window has an icon";
    const quint32* words = reinterpret_cast<const quint32*>(icon.constData());
    const qsizetype count = icon.size() / 4;
    QStringList sizes;
    for (qsizetype at = 0; at + 2 <= count;) {
        const int width = int(words[at]);
        const int height = int(words[at + 1]);
        ASSERT_TRUE(width > 0 && height > 0 && at + 2 + qsizetype(width) * height <= count) << width << "x" << height;
        const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
        sizes << size;
        const QString shippedPath = QStringLiteral(LUMIQO_ICON_DIR "/%1/apps/" LUMIQO_APP_ID ".png").arg(size);
        const QImage shipped = QImage(shippedPath).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(shipped.isNull()) << "no shipped icon of the window's size " << size.toStdString();
        ASSERT_EQ(shipped.size(), QSize(width, height));
        int differing = 0;
        for (int y = 0; y < height; ++y) {
            for (int px = 0; px < width; ++px) {
                const QColor shown = QColor::fromRgba(words[at + 2 + qsizetype(y) * width + px]);
                const QColor expected = shipped.pixelColor(px, y);
                const int tolerance = 2; // premultiplied on the way
                if (std::abs(shown.alpha() - expected.alpha()) > tolerance ||
                    (expected.alpha() > 16 && (std::abs(shown.red() - expected.red()) > tolerance ||
                                               std::abs(shown.green() - expected.green()) > tolerance ||
                                               std::abs(shown.blue() - expected.blue()) > tolerance)))
                    ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << size.toStdString() << " differs from " << shippedPath.toStdString();
        at += 2 + qsizetype(width) * height;
    }
    EXPECT_TRUE(sizes.contains(QStringLiteral("48x48"))) << sizes.join(u' ').toStdString();
}

} // namespace
