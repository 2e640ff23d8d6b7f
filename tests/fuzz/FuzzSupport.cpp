// Shared helpers of the fuzz targets: the application object, the scratch folder
// and the registry the replay test walks.
#include "FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace fuzz {
namespace {

std::vector<Target>& Registry()
{
    static std::vector<Target> targets;
    return targets;
}

} // namespace

bool RegisterTarget(const char* name, TargetFn fn)
{
    Registry().push_back(Target{name, fn});
    return true;
}

const Target* Targets(int* count)
{
    *count = static_cast<int>(Registry().size());
    return Registry().data();
}

void EnsureApplication()
{
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "LumiqoFuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

QString ScratchFolder()
{
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        // Memory-backed when the machine has it: every input is written to a file.
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/lumiqo-fuzz-XXXXXX"));
#ifdef LUMIQO_FUZZ_MAIN
        // A fuzz program has no test harness: keep the code under test away from
        // the user's own settings and data.
        for (const char* sub : {"config", "data", "home"}) QDir().mkpath(dir->path() + u'/' + QLatin1String(sub));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir->path() + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir->path() + QStringLiteral("/data")));
        qputenv("HOME", QFile::encodeName(dir->path() + QStringLiteral("/home")));
#endif
        return dir;
    }();
    return folder->path();
}

bool WriteBytes(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
}

QByteArray Reader::Until(char separator)
{
    const std::size_t start = m_pos;
    while (m_pos < m_size && m_data[m_pos] != static_cast<std::uint8_t>(separator)) ++m_pos;
    QByteArray out(reinterpret_cast<const char*>(m_data + start), static_cast<qsizetype>(m_pos - start));
    if (m_pos < m_size) ++m_pos;
    return out;
}

} // namespace fuzz
