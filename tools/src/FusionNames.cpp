/*
 * Builds a result's file name purely from the mode, time and extension passed in.
 */
#include "FusionNames.h"

#include "FusionRunner.h"

FusionClock SystemFusionClock()
{
    return [] { return QDateTime::currentDateTime(); };
}

QString FusionResultName(int mode, const QDateTime& when, const QString& extension)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // Two digits per field keep the stamp ten digits long; the extension is appended as given, so
    // it must bring its own dot.
    const QString stamp = QString::asprintf("%02d%02d%02d%02d%02d", d.month(), d.day(), t.hour(), t.minute(), t.second());
    switch (mode) {
    case FUSION_MODE_EDOF: return QStringLiteral("EDoF_P") + stamp + extension;
    case FUSION_MODE_HDR: return QStringLiteral("hdr_") + stamp + extension;
    default: return QStringLiteral("stitch_") + stamp + extension;
    }
}
