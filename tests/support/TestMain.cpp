// Test main: Qt's offscreen platform, one QApplication for the run, and for every
// test its own temporary home, settings, data and runtime folders and a fresh
// recording UI-services double.
#include "testsupport/TestSupport.h"

#include "platform/SkinResources.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <cstdlib>

namespace testsupport {

namespace {

std::unique_ptr<QTemporaryDir> g_temp;
// Not an owner: it points at the double handed to InstallUiServices, and is null outside a test
// until Ui() is called.
RecordingUiServices* g_ui = nullptr;

void SetEnv(const char* name, const QString& value)
{
    qputenv(name, value.toLocal8Bit());
}

// Registered as a gtest listener, so every test gets this setup and teardown without needing a
// fixture.
class PerTestEnvironment : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        g_temp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lumiqo-test-XXXXXX"));
        const QString root = g_temp->path();
        for (const char* sub : {"config", "data", "home/Pictures", "runtime", "cache"}) QDir().mkpath(root + u'/' + QLatin1String(sub));
        // Owner-only access, which the XDG base directory specification demands of the runtime
        // folder.
        QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        SetEnv("HOME", root + QStringLiteral("/home"));
        SetEnv("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
        SetEnv("XDG_DATA_HOME", root + QStringLiteral("/data"));
        SetEnv("XDG_CACHE_HOME", root + QStringLiteral("/cache"));
        SetEnv("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
        auto ui = std::make_unique<RecordingUiServices>();
        // The pointer has to be taken before the move below empties ui.
        g_ui = ui.get();
        InstallUiServices(std::move(ui));
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Let deferred deletions and queued calls of the test run before its folders go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // Cleared before the replacement goes in, so a later Ui() installs a new double instead of
        // returning this test's one.
        g_ui = nullptr;
        InstallUiServices(std::make_unique<RecordingUiServices>());
        g_temp.reset();
    }
};

} // namespace

// Empty when no test is running, so the folder paths built on it are meaningful only between
// OnTestStart and OnTestEnd.
QString TempRoot() { return g_temp ? g_temp->path() : QString(); }
QString ConfigHome() { return TempRoot() + QStringLiteral("/config"); }
QString DataHome() { return TempRoot() + QStringLiteral("/data"); }
QString HomeFolder() { return TempRoot() + QStringLiteral("/home"); }

// Within a test this returns the double from OnTestStart; elsewhere the first call installs one,
// and later calls share it.
RecordingUiServices& Ui()
{
    if (!g_ui) {
        auto ui = std::make_unique<RecordingUiServices>();
        g_ui = ui.get();
        InstallUiServices(std::move(ui));
    }
    return *g_ui;
}

// Runs at least one round even for 0 ms, because the deadline is checked at the end. Deferred
// deletions are sent in each round too, so objects released with deleteLater() really go away.
void PumpEvents(int ms)
{
    QDeadlineTimer deadline(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (ms > 0) QThread::msleep(1);
    } while (!deadline.hasExpired());
}

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        // One last check after the deadline, so a condition that came true during the final sleep
        // still counts as success.
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace testsupport

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LumiqoTest"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::PerTestEnvironment);
    // Runs while app is alive, so tests can create widgets; gtest owns the listener appended above
    // and deletes it.
    return RUN_ALL_TESTS();
}
