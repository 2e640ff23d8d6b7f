// The File Save panel's choices outlive the program: two sessions of Lumiqo (its own
// parts over the real camera library) in one home, the first choosing, the second
// showing what it found.
#include "testsupport/TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// One session to its end; its output.
QString RunSession(const QStringList& arguments)
{
    QProcess lumiqo;
    lumiqo.setProcessChannelMode(QProcess::MergedChannels);
    lumiqo.start(QStringLiteral(LUMIQO_SAVE_CHOICES_PROBE), arguments);
    EXPECT_TRUE(lumiqo.waitForStarted(10000));
    // Generous: the camera starts and the program closes within the session.
    const bool ended = lumiqo.waitForFinished(180000);
    if (!ended) lumiqo.kill();
    const QString out = QString::fromUtf8(lumiqo.readAll());
    EXPECT_TRUE(ended) << "the session did not end: " << out.toStdString();
    EXPECT_EQ(lumiqo.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(lumiqo.exitCode(), 0) << out.toStdString();
    return out;
}

TEST(SaveChoices, FormatSaveDialogAndCombinationChosenInOneSessionAreThereInTheNext)
{
    const QString first = RunSession({QStringLiteral("choose")});
    ASSERT_TRUE(first.contains(QStringLiteral("found: format .tif, dialog 0, combine 0"))) << first.toStdString();
    ASSERT_TRUE(first.contains(QStringLiteral("chosen: format .bmp, dialog 1, combine 1"))) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("message:"))) << first.toStdString();

    const QString second = RunSession({QStringLiteral("show")});
    EXPECT_TRUE(second.contains(QStringLiteral("found: format .bmp, dialog 1, combine 1"))) << second.toStdString();
}

} // namespace
