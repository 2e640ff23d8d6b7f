#include "FusionNames.h"

#include "FusionRunner.h"

#include <QFileInfo>

FusionClock SystemFusionClock()
{
    return [] { return QDateTime::currentDateTime(); };
}

QString JoinFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty()) return name;
    if (folder.endsWith(QLatin1Char('/'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString ExtensionOf(const QString& fileName)
{
    const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString FusionResultName(int mode, const QDateTime& when, const QString& extension)
{
    const QDate d = when.date();
    const QTime t = when.time();
    const QString stamp = QString::asprintf("%02d%02d%02d%02d%02d", d.month(), d.day(), t.hour(), t.minute(), t.second());
    switch (mode) {
    case FUSION_MODE_EDOF: return QStringLiteral("EDoF_P") + stamp + extension;
    case FUSION_MODE_HDR: return QStringLiteral("hdr_") + stamp + extension;
    default: return QStringLiteral("stitch_") + stamp + extension;
    }
}

QString UniqueResultPath(const QString& path)
{
    if (!QFileInfo::exists(path)) return path;
    const QString extension = ExtensionOf(path);
    const QString stem = path.left(path.size() - extension.size());
    for (int n = 1;; ++n) {
        const QString candidate = stem + QLatin1Char('_') + QString::number(n) + extension;
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}
