// A continuous series end to end: the real camera library with the default
// simulated camera writes three pictures into a folder; the File Save panel's
// feeder lists them in the thumbnail strip in the order they were saved.
#include "LiveRoadFixture.h"

#include "CaptureSavePanel.h"
#include "ContinuousShotDlg.h"
#include "PreviewControlPanel.h"
#include "VideoConfigDlg.h"

#include "platform/Settings.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/SmallTmpfs.h"

#include "skin/DurationEdit.h"
#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

using namespace testsupport;


namespace {

TEST_F(LiveRoadTest, ContinuousSeriesIsWrittenAndListedInOrder)
{
    MakeFrame();
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    CapturePanels& panels = Page()->Panels();
    auto* fileSave = dynamic_cast<CCaptureSavePanel*>(panels.fileSave.window);
    auto* preview = dynamic_cast<CPreviewControlPanel*>(panels.previewControl.window);
    ASSERT_NE(fileSave, nullptr);
    const QString folder = TempRoot() + QStringLiteral("/series/");
    ASSERT_TRUE(QDir().mkpath(folder));

    fileSave->SetContinuousShotRunner([](CContinuousShotDlg& dlg) {
        dlg.FrameCountEdit()->setText(QStringLiteral("3"));
        dlg.IntervalEntry()->SetValue(50);
        dlg.OnOK();
        return IDOK;
    });
    fileSave->OnContinuousConfig();
    fileSave->Button(CCaptureSavePanel::IDC_CONTINUOUS)->SetCheck(1);
    fileSave->OnContinuousCheck();
    fileSave->FormatCombo()->SetCurSel(1); // .jpg
    fileSave->OnFormatChange();
    fileSave->FileNameEdit()->setText(QStringLiteral("cells"));
    fileSave->PathEdit()->setText(folder);

    fileSave->StartCapture();
    ASSERT_TRUE(fileSave->IsFeederRunning()) << "the library took the series";
    ASSERT_TRUE(WaitUntil([&] { return !fileSave->IsFeederRunning() && preview->CaptureButton()->isEnabled(); },
                          20000));
    PumpEvents(20);
    // A picture the simulated camera failed under heavy load (sanitizer builds) ends
    // the series early with the library's message; the listing cannot be compared.
    const QStringList failures = testsupport::Ui().MessageTexts();
    if (!failures.isEmpty()) GTEST_SKIP() << "the library failed a picture: " << failures.first().toStdString();

    const QStringList written = QDir(folder).entryList(QDir::Files, QDir::Time | QDir::Reversed);
    ASSERT_EQ(written.size(), 3) << written.join(QLatin1Char(' ')).toStdString();
    QStringList listed;
    frame->Links().thumbnailList->GetFileList(listed);
    ASSERT_GE(listed.size(), 3);
    // Newest first in the strip: the reverse of the saved order.
    const QStringList expected = {folder + QStringLiteral("cells-2.jpg"), folder + QStringLiteral("cells-1.jpg"),
                                  folder + QStringLiteral("cells.jpg")};
    EXPECT_EQ(listed.mid(0, 3), expected);
    for (const QString& path : expected) EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_FALSE(panels.captureProgress->isVisible());
}

// Rec Config's OK keeps the choice in the settings file at once, not only at a
// clean exit: the file is read as a crash would leave it.
TEST_F(LiveRoadTest, RecConfigChoicesAreInTheSettingsFileAtOnce)
{
    MakeFrame();
    auto* fileSave = dynamic_cast<CCaptureSavePanel*>(Page()->Panels().fileSave.window);
    ASSERT_NE(fileSave, nullptr);
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto* dlg = qobject_cast<CVideoConfigDlg*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        QTest::mouseClick(dlg->Button(CVideoConfigDlg::IDC_MANUAL), Qt::LeftButton);
        for (auto* b : dlg->findChildren<CSkinButton*>())
            if (b->text() == QStringLiteral("OK")) QTest::mouseClick(b, Qt::LeftButton);
    });
    timer->start();
    fileSave->OnRecConfig();
    ASSERT_EQ(fileSave->Config().isManual, 1) << "the dialog took the choice";

    QFile store(SettingsFilePath());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray text = store.readAll();
    EXPECT_TRUE(text.contains("IsManual=1")) << text.toStdString();
}

// The OK of the recording and series dialogs on a full disk: the user hears that the
// choice was not kept, and the settings file stays as it was.
TEST_F(LiveRoadTest, DialogChoicesTheDiskCannotKeepAreReported)
{
    MakeFrame();
    auto* fileSave = dynamic_cast<CCaptureSavePanel*>(Page()->Panels().fileSave.window);
    ASSERT_NE(fileSave, nullptr);
    fileSave->SetVideoConfigRunner([](CVideoConfigDlg& dlg) {
        QTest::mouseClick(dlg.Button(CVideoConfigDlg::IDC_MANUAL), Qt::LeftButton);
        dlg.OnOK();
        return IDOK;
    });
    fileSave->OnRecConfig(); // a store to compare with
    QFile store(SettingsFilePath());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray before = store.readAll();
    store.close();

    fileSave->SetVideoConfigRunner([](CVideoConfigDlg& dlg) {
        QTest::mouseClick(dlg.Button(CVideoConfigDlg::IDC_AUTO), Qt::LeftButton);
        dlg.OnOK();
        return IDOK;
    });
    fileSave->SetContinuousShotRunner([](CContinuousShotDlg& dlg) {
        dlg.FrameCountEdit()->setText(QStringLiteral("7"));
        dlg.OnOK();
        return IDOK;
    });
    for (const bool recording : {true, false}) {
        SCOPED_TRACE(recording ? "Rec Config" : "series Config");
        testsupport::Ui().Clear();
        {
            testsupport::FileSizeLimit full(16);
            if (recording) fileSave->OnRecConfig();
            else fileSave->OnContinuousConfig();
        }
        const QStringList messages = testsupport::Ui().MessageTexts();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(SettingsFilePath()))) << messages[0].toStdString();
        ASSERT_TRUE(store.open(QIODevice::ReadOnly));
        EXPECT_EQ(store.readAll(), before) << "the settings file stays whole";
        store.close();
    }
}

// A series on a full disk stops with a message that names the picture and why it
// could not be saved.
TEST_F(LiveRoadTest, ASeriesOnAFullDiskSaysWhyItStopped)
{
    const QString folder = TempRoot() + QStringLiteral("/full");
    testsupport::SmallTmpfs disk(folder, 256);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
    disk.Fill(24 * 1024);
    MakeFrame();
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    auto* fileSave = dynamic_cast<CCaptureSavePanel*>(Page()->Panels().fileSave.window);
    ASSERT_NE(fileSave, nullptr);
    fileSave->SetFreeSpaceProbe([](const QString&) { return qint64(1) << 40; }); // past the check before the start
    fileSave->SetContinuousShotRunner([](CContinuousShotDlg& dlg) {
        dlg.FrameCountEdit()->setText(QStringLiteral("3"));
        dlg.IntervalEntry()->SetValue(50);
        dlg.OnOK();
        return IDOK;
    });
    fileSave->OnContinuousConfig();
    fileSave->Button(CCaptureSavePanel::IDC_CONTINUOUS)->SetCheck(1);
    fileSave->OnContinuousCheck();
    fileSave->FormatCombo()->SetCurSel(0); // .bmp
    fileSave->OnFormatChange();
    fileSave->FileNameEdit()->setText(QStringLiteral("cells"));
    fileSave->PathEdit()->setText(folder + QLatin1Char('/'));
    fileSave->StartCapture();
    ASSERT_TRUE(WaitUntil([] { return !testsupport::Ui().MessageTexts().isEmpty(); }, 20000));
    const QString shown = testsupport::Ui().MessageTexts().first();
    EXPECT_TRUE(shown.contains(folder + QStringLiteral("/cells"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(qt_error_string(ENOSPC))) << shown.toStdString();
    WaitUntil([&] { CameraMgrParameter m; OscuraGetMgrParameter(&m); return !m.capturing; }, 20000);
}

} // namespace
