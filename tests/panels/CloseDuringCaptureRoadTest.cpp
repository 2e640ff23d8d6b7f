// Closing Lumiqo while a still picture is being taken, over the real camera library
// with the default simulated camera: the close stops the capture before the windows
// go, nothing is said once the close has begun, and the capture folder holds either
// the whole picture or nothing.
#include "LiveRoadFixture.h"

#include "CaptureSavePanel.h"
#include "PreviewControlPanel.h"

#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"
#include "skin/SkinMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTest>

using namespace testsupport;

namespace {

// What a capture folder holds after a close: the whole picture or nothing, and no
// partial or temporary file.
void ExpectWholePicturesOnly(const QString& folder, const QString& name)
{
    const QFileInfoList left = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : left) {
        EXPECT_EQ(f.fileName(), name);
        QImageReader reader(f.filePath());
        const QImage picture = reader.read();
        EXPECT_EQ(picture.size(), QSize(2592, 1944)) << f.fileName().toStdString() << ": " << reader.errorString().toStdString();
    }
}

TEST_F(LiveRoadTest, ClosingDuringAStillCaptureSaysNothingAndLeavesNoPartialPicture)
{
    MakeFrame();
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    auto* fileSave = dynamic_cast<CCaptureSavePanel*>(Page()->Panels().fileSave.window);
    auto* preview = dynamic_cast<CPreviewControlPanel*>(Page()->Panels().previewControl.window);
    ASSERT_NE(fileSave, nullptr);
    ASSERT_NE(preview, nullptr);
    // The largest picture as TIFF: the slowest still the default camera takes.
    Panel()->CaptureCombo()->SetCurSel(0);
    SendMessage(Panel()->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, CCameraControlPanel::IDC_CAPTURE_RES, 0);
    ASSERT_TRUE(Panel()->CaptureCombo()->currentText().startsWith(QStringLiteral("2592")))
        << Panel()->CaptureCombo()->currentText().toStdString();
    const QString folder = TempRoot() + QStringLiteral("/closing/");
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(folder));
    fileSave->FormatCombo()->SetCurSel(2); // .tif
    fileSave->OnFormatChange();
    fileSave->FileNameEdit()->setText(QStringLiteral("slide"));
    fileSave->PathEdit()->setText(folder);
    ASSERT_TRUE(WaitUntil([&] { return preview->CaptureButton()->isEnabled(); }));
    testsupport::Ui().Clear();

    QTest::mouseClick(preview->CaptureButton(), Qt::LeftButton);
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    ASSERT_EQ(mgr.capturing, 1) << "the library took the capture";
    frame->close(); // as the close box and SIGTERM close it
    ASSERT_TRUE(WaitUntil([&] { return frame->IsCloseFinished(); })) << "the close finished";
    OscuraGetMgrParameter(&mgr);
    EXPECT_EQ(mgr.capturing, 0) << "the capture ended before the windows went";
    // Anything a worker queued for the user would arrive now.
    PumpEvents(500);
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty()) << testsupport::Ui().MessageTexts().join(QLatin1Char('|')).toStdString();

    ExpectWholePicturesOnly(folder, QStringLiteral("slide.tif"));
}

// SIGTERM (a session manager, the updater) during a capture of the first run's
// defaults (the largest picture as TIFF): the program ends at once and says nothing.
TEST(CloseDuringCapture, SigtermDuringACaptureEndsLumiqoWithoutAMessage)
{
    const QString pictures = HomeFolder() + QStringLiteral("/Pictures/");
    ASSERT_TRUE(QDir(pictures).removeRecursively());
    QProcess lumiqo;
    lumiqo.start(QStringLiteral(LUMIQO_CLOSE_PROBE), {});
    ASSERT_TRUE(lumiqo.waitForStarted(testsupport::kProgramWaitMs));
    QString out;
    const auto read = [&] { out += QString::fromUtf8(lumiqo.readAllStandardOutput()); };
    const bool capturing = WaitUntil([&] {
        lumiqo.waitForReadyRead(20);
        read();
        return out.contains(QStringLiteral("capturing"));
    });
    if (!capturing) lumiqo.kill();
    ASSERT_TRUE(capturing) << out.toStdString();
    lumiqo.terminate(); // SIGTERM
    const bool ended = lumiqo.waitForFinished(testsupport::kProgramWaitMs);
    if (!ended) lumiqo.kill();
    read();
    EXPECT_TRUE(ended) << "Lumiqo still runs after SIGTERM: " << out.toStdString();
    EXPECT_EQ(lumiqo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lumiqo.exitCode(), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("ended")));
    EXPECT_FALSE(out.contains(QStringLiteral("message:"))) << out.toStdString();
    ExpectWholePicturesOnly(pictures, QStringLiteral("Lm.tif"));
}

} // namespace
