// Still captures on every simulated camera family under the user's hand, over the
// real camera library: each entry of the Capture Resolution list writes a picture of
// the size it names (read back from the file), and Stop or a resolution change right
// after a capture leaves the user's choices and pictures as they were.
#include "LiveRoadFixture.h"

#include "CameraReads.h"
#include "CaptureSavePanel.h"
#include "ContinuousShotDlg.h"
#include "PreviewControlPanel.h"

#include "skin/DurationEdit.h"
#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"
#include "skin/SkinMessages.h"

#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace testsupport;

namespace {

// The width and height a resolution name gives ("2592*1944", "3264X1836",
// "640*512SWBin"); invalid when it names none.
QSize NamedSize(const QString& name)
{
    static const QRegularExpression size(QStringLiteral("^(\\d+)\\s*[*xX]\\s*(\\d+)"));
    const QRegularExpressionMatch m = size.match(name);
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

class CaptureRoadTest : public LiveRoadTest {
protected:
    // The program with only these cameras attached, the live picture running, and
    // the File Save panel writing `format` (index of its list) into a folder of this
    // test.
    void Open(const char* cameras, int format = 1)
    {
        Close();
        ::setenv("LUMIQO_SIM_CAMERAS", cameras, 1);
        sdksim::ResetAll();
        ::unsetenv("LUMIQO_SIM_CAMERAS");
        OscuReflashCamera();
        MakeFrame();
        ASSERT_NE(Panel(), nullptr);
        Panel()->OnPlay();
        ASSERT_TRUE(Playing());
        // A user presses Capture over a live picture: the first frames are shown
        // first (a loaded machine takes seconds to start a large sensor).
        const long shown = Preview()->DrawSurface()->PresentedCount();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Preview()->DrawSurface()->PresentedCount() >= shown + 3; }))
            << "no live picture";
        ASSERT_NE(FileSave(), nullptr);
        ASSERT_NE(PreviewPanel(), nullptr);
        folder = TempRoot() + QStringLiteral("/stills-%1/").arg(QString::fromLatin1(cameras).remove(u':').remove(u','));
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        FileSave()->PathEdit()->setText(folder);
        ShowInStrip(folder);
        ChooseFormat(format);
    }
    void Close()
    {
        if (!frame) return;
        OscuraUnInit();
        frame.reset();
        doc.reset();
    }
    void ChooseFormat(int index)
    {
        FileSave()->FormatCombo()->SetCurSel(index);
        FileSave()->OnFormatChange();
    }
    CCaptureSavePanel* FileSave() const { return dynamic_cast<CCaptureSavePanel*>(Page()->Panels().fileSave.window); }
    CPreviewControlPanel* PreviewPanel() const
    {
        return dynamic_cast<CPreviewControlPanel*>(Page()->Panels().previewControl.window);
    }
    CSkinComboBox* CaptureList() const { return Panel()->CaptureCombo(); }
    // A capture resolution picked in the Main Control panel's list.
    void ChooseCapture(int index)
    {
        CaptureList()->SetCurSel(index);
        SendMessage(Panel()->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, CCameraControlPanel::IDC_CAPTURE_RES, 0);
        PumpEvents(20);
    }
    // Capture pressed with the file name `name`; the path written once the strip lists
    // it, empty when the capture ended with a message or without a picture listed.
    QString CaptureAs(const QString& name)
    {
        FileSave()->FileNameEdit()->setText(name);
        EXPECT_TRUE(WaitUntil([&] { return PreviewPanel()->CaptureButton()->isEnabled(); }));
        const int said = testsupport::Ui().MessageTexts().size();
        QTest::mouseClick(PreviewPanel()->CaptureButton(), Qt::LeftButton);
        QString path;
        const auto listedPath = [&] {
            QStringList listed;
            frame->Links().thumbnailList->GetFileList(listed);
            for (const QString& p : listed)
                if (QFileInfo(p).completeBaseName() == name && QFileInfo(p).path() + u'/' == folder) return p;
            return QString();
        };
        const bool ended = WaitUntil([&] {
            path = listedPath();
            const bool over = !ReadMgr().capturing && PreviewPanel()->CaptureButton()->isEnabled();
            return over && (!path.isEmpty() || testsupport::Ui().MessageTexts().size() > said);
        });
        EXPECT_TRUE(ended) << "after " << kProgramWaitMs << " ms: capturing " << ReadMgr().capturing << ", Capture "
                           << (PreviewPanel()->CaptureButton()->isEnabled() ? "enabled" : "disabled") << ", listed "
                           << path.toStdString() << ", the folder holds " << Written().join(u' ').toStdString();
        return path;
    }
    QStringList Written() const { return QDir(folder).entryList(QDir::Files); }

    QString folder;
};

// --- every capture resolution writes the size it names ---------------------------

struct SizeCase {
    const char* cameras;
    int index;         // entry of the Capture Resolution list
    const char* name;  // the entry's text
    int width, height; // the picture written
};

// The capture list of each camera and the size each entry writes, as the simulated
// sensors deliver them: SDK resolutions, binning switches, the synthetic double
// resolution, the HD models' resized and full-sensor captures, the driver cameras'
// decoded and device-written pictures.
const SizeCase kSensiloSizes[] = {
    {"sensilo:5", 0, "2592*1944", 2592, 1944},
    {"sensilo:5", 1, "1296*972", 1296, 972},
    {"sensilo:5", 2, "648*486", 648, 486},
    {"sensilo:11", 0, "1360*1024", 1360, 1024},
    {"sensilo:11", 1, "680*512", 680, 512},
    {"sensilo:11", 2, "340*256", 340, 256},
    {"sensilo:11", 3, "2720*2048", 2720, 2048},
    {"sensilo:17", 0, "1392*1040", 1392, 1040},
    {"sensilo:17", 1, "696*520", 696, 520},
    {"sensilo:17", 2, "348*260", 348, 260},
    {"sensilo:25", 0, "2750*2200", 2750, 2200},
    {"sensilo:25", 1, "1920*1080", 1920, 1080},
    {"sensilo:25", 2, "1280*960", 1280, 960},
    {"sensilo:25", 3, "1374*1100", 1374, 1100},
    {"sensilo:25", 4, "686*550", 686, 550},
    {"sensilo:30", 0, "2048*1536", 2048, 1536},
    {"sensilo:30", 1, "1024*768", 1024, 768},
    {"sensilo:30", 2, "512*384", 512, 384},
    {"sensilo:28", 0, "3840X2160", 3840, 2160},
    {"sensilo:28", 1, "3264X1836", 3264, 1836},
    {"sensilo:29", 0, "2592*1944", 2592, 1944},
    {"sensilo:32", 0, "2304*1728", 2304, 1728},
    {"sensilo:32", 1, "4608*3456", 4608, 3456},
    {"sensilo:32", 2, "2304*1728-S", 2304, 1728},
    {"sensilo:33", 0, "2304*1728", 2304, 1728},
    {"sensilo:33", 1, "4608*3456", 4608, 3456},
    {"sensilo:34", 0, "3840X2160", 3840, 2160},
    {"sensilo:34", 1, "3264X1836", 3264, 1836},
};
const SizeCase kPendricSizes[] = {
    {"pendric:27", 0, "1920X1080", 1920, 1080},
    {"pendric:27", 1, "1280X720", 1280, 720},
    {"pendric:27", 2, "3264X1836", 3264, 1836},
};
const SizeCase kDriverSizes[] = {
    {"usb:1", 0, "1280*960", 1280, 960},
    {"usb:1", 1, "640*480", 640, 480},
    {"usb:1", 2, "320*240 ", 320, 240}, // the name ends in a space
    {"usb:2", 0, "2048*1536", 2048, 1536},
    {"usb:2", 1, "1024*768", 1024, 768},
    {"usb:2", 2, "640*480", 640, 480},
    {"usb:3", 0, "2592*1944", 2592, 1944},
    {"usb:3", 1, "1280*960", 1280, 960},
    {"usb:3", 2, "1024*768", 1024, 768},
    {"usb:3", 3, "640*480", 640, 480},
    {"usb:5", 0, "3664*2748", 3664, 2748},
    {"usb:5", 1, "1600*1200", 1600, 1200},
    {"usb:5", 2, "1280*960", 1280, 960},
    {"usb:5", 3, "800*600", 800, 600},
    {"usb:5", 4, "640*480", 640, 480},
    {"usb:7", 0, "1360*1024", 1360, 1024},
    {"usb:7", 1, "680*512", 680, 512},
    {"usb:7", 2, "340*256", 340, 256},
    {"usb:8", 0, "1360*1024", 1360, 1024},
    {"usb:8", 1, "680*512", 680, 512},
    {"usb:8", 2, "340*256", 340, 256},
    {"usb:9", 0, "2572*1956", 2572, 1956},
    {"usb:9", 1, "1284*852 Fast View", 1284, 852},
    {"usb:9", 2, "1280*960 2X2Bin", 1280, 960},
    {"usb:9", 3, "640*480 4X4Bin", 640, 480},
    {"usb:11", 0, "1280*1038", 1280, 1038},
    {"usb:11", 1, "664*512Bin", 664, 512},
    {"usb:11", 2, "640*512SWBin", 640, 512},
    {"usb:11", 3, "2560*2076", 2560, 2076},
    {"usb:12", 0, "1280*1040", 1280, 1040},
    {"usb:12", 1, "1280*800", 1280, 800},
    {"usb:12", 2, "668*512Bin", 668, 512},
    {"usb:12", 3, "640*512SWBin", 640, 512},
    {"usb:13", 0, "2048*1536", 2048, 1536},
    {"usb:13", 1, "1024*768 Bin", 1024, 768},
    {"usb:13", 2, "4096*3072", 4096, 3072},
    {"usb:20", 0, "2048*1536", 2048, 1536},
    {"usb:20", 1, "1024*768", 1024, 768},
    {"usb:20", 2, "640*480", 640, 480},
};

class CaptureSizeTest : public CaptureRoadTest {
protected:
    // Each case captured as a JPEG; the list's text and the size read back from the
    // file are compared with the case, and the text must name that size.
    void CheckSizes(const char* family, const SizeCase* begin, const SizeCase* end)
    {
        std::string opened;
        for (const SizeCase* c = begin; c != end; ++c) {
            SCOPED_TRACE(std::string(c->cameras) + " capture entry " + std::to_string(c->index));
            if (opened != c->cameras) {
                Open(c->cameras);
                if (HasFatalFailure()) return;
                opened = c->cameras;
                std::printf("[ capture sizes ] %s %s: %d entries\n", family, c->cameras, CaptureList()->GetCount());
            }
            ASSERT_LT(c->index, CaptureList()->GetCount());
            ChooseCapture(c->index);
            ASSERT_EQ(CaptureList()->GetCurSel(), c->index);
            const QString text = CaptureList()->itemText(c->index);
            EXPECT_EQ(text, QString::fromLatin1(c->name));
            const QString path = CaptureAs(QStringLiteral("entry%1").arg(c->index));
            ASSERT_FALSE(path.isEmpty()) << "no picture listed; messages: "
                                         << testsupport::Ui().MessageTexts().join(u'|').toStdString();
            const QSize written = QImageReader(path).size();
            std::printf("[ capture sizes ] %s %s entry %d \"%s\": %dx%d\n", family, c->cameras, c->index,
                        qPrintable(text), written.width(), written.height());
            EXPECT_EQ(written, QSize(c->width, c->height));
            EXPECT_EQ(NamedSize(text), written) << "the list names the size it writes";
        }
        EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty()) << testsupport::Ui().MessageTexts().join(u'|').toStdString();
        Close();
    }
};

TEST_F(CaptureSizeTest, EverySensiloCaptureEntryWritesTheSizeItNames)
{
    CheckSizes("Sensilo", std::begin(kSensiloSizes), std::end(kSensiloSizes));
}

TEST_F(CaptureSizeTest, EveryPendricCaptureEntryWritesTheSizeItNames)
{
    CheckSizes("Pendric", std::begin(kPendricSizes), std::end(kPendricSizes));
}

// The Pendric's "3264X1836" in each format of the File Save list: the pictures at
// that size, RAW the sensor's own frame (a resize of raw data means nothing).
TEST_F(CaptureSizeTest, ThePendricsResizedEntryIsWrittenInEveryFormat)
{
    Open("pendric:27");
    ChooseCapture(2);
    ASSERT_EQ(CaptureList()->currentText(), QStringLiteral("3264X1836"));
    ASSERT_EQ(FileSave()->FormatCombo()->GetCount(), 4);
    for (int format = 0; format < 4; ++format) {
        ChooseFormat(format);
        const QString path = CaptureAs(QStringLiteral("resized%1").arg(format));
        SCOPED_TRACE(FileSave()->FormatCombo()->itemText(format).toStdString());
        ASSERT_FALSE(path.isEmpty()) << testsupport::Ui().MessageTexts().join(u'|').toStdString();
        if (path.endsWith(QStringLiteral(".raw")))
            EXPECT_GE(QFileInfo(path).size(), 1920 * 1080) << "at least one sample per sensor pixel";
        else
            EXPECT_EQ(QImageReader(path).size(), QSize(3264, 1836));
    }
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty()) << testsupport::Ui().MessageTexts().join(u'|').toStdString();
    Close();
}

// Where the format is chosen, the RAW entry names the size RAW writes when that is
// not the size the capture entry names: an HD camera's resized "3264X1836" entry
// writes the live sensor frame in RAW (one byte a pixel). Other entries and other
// cameras keep the plain entry, their RAW being the size the capture list names.
TEST_F(CaptureSizeTest, TheRawEntryNamesTheSizeRawWrites)
{
    const struct {
        const char* cameras;
        int entry;         // of the capture list
        const char* raw;   // the format list's RAW entry
        qint64 bytes;      // of the RAW file
    } cases[] = {
        {"pendric:27", 2, ".raw 1920x1080", 1920 * 1080},
        {"pendric:27", 1, ".raw", 1280 * 720},
        {"sensilo:34", 1, ".raw 1920x1080", 1920 * 1080},
        {"sensilo:5", 0, ".raw", 2592 * 1944},
    };
    std::string opened;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cameras) + " capture entry " + std::to_string(c.entry));
        if (opened != c.cameras) {
            Open(c.cameras);
            if (HasFatalFailure()) return;
            opened = c.cameras;
        }
        ChooseCapture(c.entry);
        ASSERT_EQ(FileSave()->FormatCombo()->GetCount(), 4);
        EXPECT_EQ(FileSave()->FormatCombo()->itemText(3), QString::fromLatin1(c.raw));
        ChooseFormat(3);
        const QString path = CaptureAs(QStringLiteral("raw%1").arg(c.entry));
        ASSERT_FALSE(path.isEmpty()) << testsupport::Ui().MessageTexts().join(u'|').toStdString();
        std::printf("[ raw entry ] %s entry \"%s\": \"%s\", %lld bytes\n", c.cameras,
                    qPrintable(CaptureList()->currentText()), qPrintable(FileSave()->FormatCombo()->itemText(3)),
                    static_cast<long long>(QFileInfo(path).size()));
        EXPECT_EQ(QFileInfo(path).size(), c.bytes);
        ChooseFormat(1);
    }
    Close();
}

TEST_F(CaptureSizeTest, EveryDriverCaptureEntryWritesTheSizeItNames)
{
    CheckSizes("driver", std::begin(kDriverSizes), std::end(kDriverSizes));
}

// --- Stop and resolution changes right after a capture ----------------------------

// F9 and, within a tenth of a second, Stop; then Play again.
void CaptureThenStop(CPreviewControlPanel* preview, CCaptureSavePanel* fileSave, const QString& name,
                     int stopAfterMs)
{
    fileSave->FileNameEdit()->setText(name);
    ASSERT_TRUE(WaitUntil([&] { return preview->CaptureButton()->isEnabled(); }));
    QTest::mouseClick(preview->CaptureButton(), Qt::LeftButton);
    QTest::qWait(stopAfterMs);
    QTest::mouseClick(preview->PlayButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return ReadMgr().runState != RUN_STATE_PLAYING && !ReadMgr().capturing; }));
    PumpEvents(300); // whatever the stopped capture still posts arrives
}

TEST_F(CaptureRoadTest, StopRightAfterACaptureKeepsTheUsersCaptureResolution)
{
    struct Case {
        int entry;
        const char* name;
        QSize size;
    } const cases[] = {{2, "4096*3072", {4096, 3072}}, {1, "1024*768 Bin", {1024, 768}}};
    Open("usb:13");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As on the first start of this camera in a fresh installation: nothing kept
        // for it yet when Play is pressed.
        QTest::mouseClick(PreviewPanel()->PlayButton(), Qt::LeftButton);
        ASSERT_FALSE(Playing());
        CreateSettings()->remove(QStringLiteral("Camera"));
        QTest::mouseClick(PreviewPanel()->PlayButton(), Qt::LeftButton);
        ASSERT_TRUE(Playing());
        ASSERT_EQ(CaptureList()->currentText(), QStringLiteral("4096*3072")) << "this camera's default";
        ChooseCapture(c.entry);
        ASSERT_EQ(CaptureList()->currentText(), QString::fromLatin1(c.name));

        CaptureThenStop(PreviewPanel(), FileSave(), QStringLiteral("stopped%1").arg(c.entry), 50);
        QTest::mouseClick(PreviewPanel()->PlayButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([] { return ReadMgr().runState == RUN_STATE_PLAYING; }));
        PumpEvents(50);
        EXPECT_EQ(CaptureList()->currentText(), QString::fromLatin1(c.name)) << "the user's choice survives the stop";
        EXPECT_EQ(Panel()->PreviewCombo()->currentText(), QStringLiteral("2048*1536"));
        const QString path = CaptureAs(QStringLiteral("after%1").arg(c.entry));
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(QImageReader(path).size(), c.size) << "and the next capture writes it";
    }
    Close();
}

// A picture asked for with F9 is finished and listed when Stop follows at once, on a
// camera of every family: SDK cameras that write the picture themselves, a driver
// camera whose device writes it, a CCD driver camera whose frame is decoded here, and
// usb:13 whose "4096*3072" switches the resolution to take it. A series stopped
// leaves no picture on disk outside the strip.
struct StopCase {
    const char* cameras;
    int captureEntry;       // entry of the Capture Resolution list; -1 the camera's own
    const char* entryName;  // its text
    bool series;            // the sensilo row also stops three-picture series
};

const StopCase kStopCases[] = {
    {"sensilo:16", -1, nullptr, true},
    {"pendric:27", -1, nullptr, false},
    {"usb:3", -1, nullptr, false},
    {"usb:7", -1, nullptr, false},
    {"usb:13", 2, "4096*3072", false},
};

TEST_F(CaptureRoadTest, StopRightAfterACaptureLeavesNoPictureOutsideTheStrip)
{
    for (const StopCase& cam : kStopCases) {
        SCOPED_TRACE(cam.cameras);
        Open(cam.cameras);
        if (HasFatalFailure()) return;
        if (cam.captureEntry >= 0) {
            ChooseCapture(cam.captureEntry);
            ASSERT_EQ(CaptureList()->currentText(), QString::fromLatin1(cam.entryName));
        }
        FileSave()->SetContinuousShotRunner([](CContinuousShotDlg& dlg) {
            dlg.FrameCountEdit()->setText(QStringLiteral("3"));
            dlg.IntervalEntry()->SetValue(50);
            dlg.OnOK();
            return IDOK;
        });
        FileSave()->OnContinuousConfig();
        std::vector<std::pair<bool, int>> moments = {{false, 0}, {false, 50}, {false, 120}};
        if (cam.series) moments.insert(moments.end(), {{true, 20}, {true, 50}, {true, 120}});
        int n = 0;
        for (const auto& moment : moments) {
            // Named copies: a lambda below reads them (clang cannot capture a binding).
            const bool series = moment.first;
            const int stopAfterMs = moment.second;
            SCOPED_TRACE((series ? "series, Stop after " : "single picture, Stop after ") + std::to_string(stopAfterMs) +
                         " ms");
            FileSave()->Button(CCaptureSavePanel::IDC_CONTINUOUS)->SetCheck(series ? 1 : 0);
            FileSave()->OnContinuousCheck();
            const QString name = QStringLiteral("stop%1_").arg(n++);
            CaptureThenStop(PreviewPanel(), FileSave(), name, stopAfterMs);
            QStringList listed;
            const auto inStrip = [&](const QString& file) { return listed.contains(folder + file); };
            const auto stripHoldsAll = [&] {
                PumpEvents(20);
                listed.clear();
                frame->Links().thumbnailList->GetFileList(listed);
                const QStringList written = Written();
                return std::all_of(written.begin(), written.end(), inStrip) &&
                       (series || std::any_of(listed.begin(), listed.end(), [&](const QString& p) {
                            return QFileInfo(p).completeBaseName() == name;
                        }));
            };
            EXPECT_TRUE(WaitUntil(stripHoldsAll))
                << "on disk: " << Written().join(u' ').toStdString() << "; in the strip: "
                << listed.join(u' ').toStdString() << "; messages: "
                << testsupport::Ui().MessageTexts().join(u'|').toStdString();
            QTest::mouseClick(PreviewPanel()->PlayButton(), Qt::LeftButton);
            ASSERT_TRUE(WaitUntil([] { return ReadMgr().runState == RUN_STATE_PLAYING; }));
            PumpEvents(100);
        }
        EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty())
            << testsupport::Ui().MessageTexts().join(u'|').toStdString();
        Close();
    }
}

// A preview resolution picked while a timed series runs: the series is not cut off
// without a word.
TEST_F(CaptureRoadTest, ResolutionChangeDuringASeriesDoesNotEndItSilently)
{
    Open("sensilo:16");
    FileSave()->SetContinuousShotRunner([](CContinuousShotDlg& dlg) {
        dlg.FrameCountEdit()->setText(QStringLiteral("6"));
        dlg.IntervalEntry()->SetValue(300);
        dlg.OnOK();
        return IDOK;
    });
    FileSave()->OnContinuousConfig();
    FileSave()->Button(CCaptureSavePanel::IDC_CONTINUOUS)->SetCheck(1);
    FileSave()->OnContinuousCheck();
    FileSave()->FileNameEdit()->setText(QStringLiteral("series"));
    const int before = Panel()->PreviewCombo()->GetCurSel();
    QTest::mouseClick(PreviewPanel()->CaptureButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Written().size() >= 2; })) << "the series runs";

    CSkinComboBox* previewList = Panel()->PreviewCombo();
    const int other = before == 0 ? 1 : 0;
    previewList->SetCurSel(other);
    SendMessage(Panel()->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, CCameraControlPanel::IDC_PREVIEW_RES, 0);
    PumpEvents(50);
    const QStringList said = testsupport::Ui().MessageTexts();
    ASSERT_EQ(said.size(), 1) << "the user is told why the resolution stays: " << said.join(u'|').toStdString();
    EXPECT_TRUE(said.first().startsWith(QStringLiteral("The resolution cannot be changed while pictures are being captured")))
        << said.first().toStdString();
    EXPECT_EQ(previewList->GetCurSel(), before) << "the list shows the resolution still in use";
    EXPECT_EQ(ReadMgr().resPreview, before);

    ASSERT_TRUE(WaitUntil([&] { return !ReadMgr().capturing && PreviewPanel()->CaptureButton()->isEnabled(); }));
    PumpEvents(300);
    EXPECT_EQ(Written().size(), 6) << "the series ran to its end: " << Written().join(u' ').toStdString();
    QStringList listed;
    frame->Links().thumbnailList->GetFileList(listed);
    for (const QString& file : Written()) EXPECT_TRUE(listed.contains(folder + file)) << file.toStdString();
    EXPECT_TRUE(Playing());

    // Once the series has ended the change is taken.
    previewList->SetCurSel(other);
    SendMessage(Panel()->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, CCameraControlPanel::IDC_PREVIEW_RES, 0);
    PumpEvents(50);
    EXPECT_EQ(ReadMgr().resPreview, other);
    EXPECT_EQ(testsupport::Ui().MessageTexts().size(), 1);
    Close();
}

} // namespace
