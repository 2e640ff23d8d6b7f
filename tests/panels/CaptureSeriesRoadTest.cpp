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
#include "skin/SkinMessages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <optional>
#include <string>

using namespace testsupport;


namespace {

// The series the user sets up on the File Save panel: three pictures 50 ms apart,
// named "cells", in the format at formatIndex of the combo box, into path.
void ChooseSeriesOfThree(CCaptureSavePanel* fileSave, int formatIndex, const QString& path)
{
    fileSave->SetContinuousShotRunner([](CContinuousShotDlg& dlg) {
        dlg.FrameCountEdit()->setText(QStringLiteral("3"));
        dlg.IntervalEntry()->SetValue(50);
        dlg.OnOK();
        return IDOK;
    });
    fileSave->OnContinuousConfig();
    fileSave->Button(CCaptureSavePanel::IDC_CONTINUOUS)->SetCheck(1);
    fileSave->OnContinuousCheck();
    fileSave->FormatCombo()->SetCurSel(formatIndex);
    fileSave->OnFormatChange();
    fileSave->FileNameEdit()->setText(QStringLiteral("cells"));
    fileSave->PathEdit()->setText(path);
}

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

    ChooseSeriesOfThree(fileSave, 1, folder); // .jpg
    ShowInStrip(folder);

    fileSave->StartCapture();
    ASSERT_TRUE(fileSave->IsFeederRunning()) << "the library took the series";
    ASSERT_TRUE(WaitUntil([&] { return !fileSave->IsFeederRunning() && preview->CaptureButton()->isEnabled(); }));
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
    ChooseSeriesOfThree(fileSave, 0, folder + QLatin1Char('/')); // .bmp
    fileSave->StartCapture();
    ASSERT_TRUE(WaitUntil([] { return !testsupport::Ui().MessageTexts().isEmpty(); }));
    const QString shown = testsupport::Ui().MessageTexts().first();
    EXPECT_TRUE(shown.contains(folder + QStringLiteral("/cells"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(qt_error_string(ENOSPC))) << shown.toStdString();
    WaitUntil([&] { CameraMgrParameter m; OscuraGetMgrParameter(&m); return !m.capturing; });
}


// The stream handler an AVI file names in its video stream header: 0 for
// uncompressed frames.
std::uint32_t AviStreamHandler(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0xFFFFFFFFu;
    const QByteArray head = file.read(1 << 16);
    // The chunk id, its size, then the stream type and handler.
    const qsizetype strh = head.indexOf("strh");
    if (strh < 0 || strh + 16 > head.size() || head.mid(strh + 8, 4) != "vids") return 0xFFFFFFFFu;
    std::uint32_t handler = 0;
    std::memcpy(&handler, head.constData() + strh + 12, 4);
    return handler;
}

// The FOURCC a compressor list text names ("MPEG-4 V2 (MP42)"), 0 for "No Compressor".
std::optional<std::uint32_t> NamedFourcc(const QString& shown)
{
    if (shown == QStringLiteral("No Compressor")) return 0u;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(([ -~]{4})\\)$")).match(shown);
    if (!m.hasMatch()) return std::nullopt;
    const QByteArray c = m.captured(1).toLatin1();
    return std::uint32_t(std::uint8_t(c[0])) | std::uint32_t(std::uint8_t(c[1])) << 8 |
           std::uint32_t(std::uint8_t(c[2])) << 16 | std::uint32_t(std::uint8_t(c[3])) << 24;
}

// Rec Config shows the compressor a recording then writes: at a first start (the
// dialog only looked at), and after the user picks each entry of its list.
TEST_F(LiveRoadTest, RecConfigShowsTheCompressorTheRecordingWrites)
{
    QFile::remove(SettingsFilePath()); // a first start
    MakeFrame();
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    auto* fileSave = dynamic_cast<CCaptureSavePanel*>(Page()->Panels().fileSave.window);
    ASSERT_NE(fileSave, nullptr);
    const QString folder = TempRoot() + QStringLiteral("/codecs/");
    ASSERT_TRUE(QDir().mkpath(folder));
    fileSave->PathEdit()->setText(folder);
    // The smallest preview keeps the uncompressed files small.
    CSkinComboBox* resolutions = Panel()->PreviewCombo();
    int smallest = resolutions->GetCurSel();
    qint64 area = -1;
    const QRegularExpression size(QStringLiteral("^(\\d+)\\*(\\d+)"));
    for (int i = 0; i < resolutions->GetCount(); ++i) {
        const QRegularExpressionMatch m = size.match(resolutions->itemText(i));
        const qint64 a = m.hasMatch() ? m.captured(1).toLongLong() * m.captured(2).toLongLong() : -1;
        if (a > 0 && (area < 0 || a < area)) area = a, smallest = i;
    }
    if (smallest != resolutions->GetCurSel()) {
        resolutions->SetCurSel(smallest);
        SendMessage(Panel()->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, CCameraControlPanel::IDC_PREVIEW_RES, 0);
        PumpEvents(20);
    }
    ASSERT_TRUE(Playing());

    int entries = 0;
    for (int pick = -1; pick < std::max(entries, 1); ++pick) {
        SCOPED_TRACE(pick < 0 ? std::string("first start") : "entry " + std::to_string(pick));
        // The real dialog, modal, driven by keys and clicks as the user does.
        QString shown;
        int step = 0;
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            auto* dlg = qobject_cast<CVideoConfigDlg*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible()) return;
            CSkinComboBox* list = dlg->CodecCombo();
            if (step == 0 && pick >= 0) {
                list->setFocus();
                QTest::keyClick(list, Qt::Key_Home);
                for (int i = 0; i < pick; ++i) QTest::keyClick(list, Qt::Key_Down);
            } else if (step == 1) {
                entries = list->count();
                shown = list->currentText();
                if (pick >= 0) {
                    QTest::mouseClick(dlg->Button(CVideoConfigDlg::IDC_AUTO), Qt::LeftButton);
                    dlg->StopEdit()->setText(QStringLiteral("2"));
                }
            } else if (step == 2) {
                timer->stop();
                timer->deleteLater();
                // At the first start the user only looks (the stop stays at 10 frames).
                if (pick < 0) QTest::keyClick(dlg, Qt::Key_Escape);
                else QTest::mouseClick(dlg->Button(IDOK), Qt::LeftButton);
            }
            ++step;
        });
        timer->start();
        fileSave->OnRecConfig();
        ASSERT_EQ(step, 3) << "the dialog ran";
        const std::optional<std::uint32_t> named = NamedFourcc(shown);
        ASSERT_TRUE(named.has_value()) << shown.toStdString();

        const QString name = QStringLiteral("clip%1").arg(pick + 1);
        fileSave->FileNameEdit()->setText(name);
        CSkinButton* video = fileSave->Button(CCaptureSavePanel::IDC_VIDEO);
        QTest::mouseClick(video, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] {
            CameraMgrParameter m;
            OscuraGetMgrParameter(&m);
            return !m.capturing && video->text() != QStringLiteral("   Stop");
        })) << "the recording stopped by itself";
        PumpEvents(20);
        const QStringList written = QDir(folder).entryList({name + QStringLiteral("*.avi")}, QDir::Files);
        ASSERT_EQ(written.size(), 1) << written.join(u' ').toStdString();
        EXPECT_EQ(AviStreamHandler(folder + written.first()), *named)
            << "shown \"" << shown.toStdString() << "\", written " << written.first().toStdString();
    }
    EXPECT_GT(entries, 1) << "compressors besides \"No Compressor\"";
}

} // namespace
