// Names of still-capture pictures in a temporary folder.
#include "CaptureNaming.h"

#include "platform/UiServices.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates an empty file, because names count as taken by what is on disk. A failing ASSERT_TRUE
// leaves only this helper; the test that called it runs on.
void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// A numbered TIFF series is the starting point; tests of single pictures switch isLapse off, and
// those that want a name reused switch isNum off.
CaptureConfig Config(const QString& folder)
{
    CaptureConfig c;
    c.path = folder; // without the trailing '/': it is added
    c.fileName = QStringLiteral("IMG");
    c.captureType = CAPTURE_FILE_TIFF;
    c.isNum = 1;
    c.isLapse = 1;
    return c;
}

// Index 0 chooses the group and later indices add "-i" to it. Each name is touched before the next
// is asked for, as a camera would have written it: with IMG, IMG-1 and IMG-2 present, index 0
// moves on to IMG1, and index 1 then gives IMG1-1.
TEST(CaptureNaming, SeriesGroupsFollowPictureZero)
{
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    CaptureConfig c = Config(dir.path());
    QString name;
    // Empty folder: IMG, IMG-1, IMG-2.
    ASSERT_TRUE(BuildCaptureFileName(name, c, 0));
    EXPECT_EQ(name, d + "IMG.tif");
    Touch(name);
    for (int i = 1; i < 3; ++i) {
        ASSERT_TRUE(BuildCaptureFileName(name, c, i));
        EXPECT_EQ(name, d + QStringLiteral("IMG-%1.tif").arg(i));
        Touch(name);
    }
    // A second series: IMG1, IMG1-1.
    ASSERT_TRUE(BuildCaptureFileName(name, c, 0));
    EXPECT_EQ(name, d + "IMG1.tif");
    Touch(name);
    // IMG1.tif exists by now. Index 1 has to stay in that newest group, neither going back to IMG
    // for an IMG-3 nor opening IMG2.
    ASSERT_TRUE(BuildCaptureFileName(name, c, 1));
    EXPECT_EQ(name, d + "IMG1-1.tif");
    // A third: IMG2, IMG2-1.
    Touch(d + "IMG1-1.tif");
    ASSERT_TRUE(BuildCaptureFileName(name, c, 0));
    EXPECT_EQ(name, d + "IMG2.tif");
    Touch(name);
    ASSERT_TRUE(BuildCaptureFileName(name, c, 1));
    EXPECT_EQ(name, d + "IMG2-1.tif");
}

TEST(CaptureNaming, TypesNumberingAndRefusals)
{
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    CaptureConfig c = Config(dir.path());
    c.isLapse = 0;
    QString name;
    // The type 77 matches none of the known ones and shows the fallback to .bmp.
    const struct { int type; const char* ext; } types[] = {
        {CAPTURE_FILE_BMP, ".bmp"}, {CAPTURE_FILE_JPEG, ".jpg"}, {CAPTURE_FILE_RAW, ".raw"}, {77, ".bmp"}};
    // Nothing is touched inside the loop, so no name is ever taken and no number appears although
    // isNum is 1.
    for (const auto& t : types) {
        c.captureType = std::uint8_t(t.type);
        ASSERT_TRUE(BuildCaptureFileName(name, c, 0));
        EXPECT_EQ(name, d + "IMG" + t.ext);
    }
    c.captureType = CAPTURE_FILE_JPEG;
    // Outside a series a taken name gets "_1", unlike the bare digit that starts a new series
    // group.
    Touch(d + "IMG.jpg");
    ASSERT_TRUE(BuildCaptureFileName(name, c, 0));
    EXPECT_EQ(name, d + "IMG_1.jpg");
    c.isNum = 0;
    ASSERT_TRUE(BuildCaptureFileName(name, c, 0));
    EXPECT_EQ(name, d + "IMG.jpg") << "without isNum the name is reused";

    // The folder is still the valid one from above, so the refusal can only come from the file
    // name, which would lead out of that folder.
    c.fileName = QStringLiteral("../escape");
    EXPECT_FALSE(BuildCaptureFileName(name, c, 0));

    RecordingUiServices* ui = &testsupport::Ui();
    ui->Clear();
    // A fresh request drops the refused file name, leaving the missing folder as the single reason
    // to fail. The preset "kept" then shows that a refusal does not touch the output name.
    c = Config(dir.path() + "/missing");
    name = QStringLiteral("kept");
    EXPECT_FALSE(BuildCaptureFileName(name, c, 0));
    EXPECT_EQ(name, "kept");
    ASSERT_EQ(ui->MessageTexts().size(), 1);
    EXPECT_EQ(ui->MessageTexts().front(), QStringLiteral("This path not  exists!"));
}

TEST(CaptureNaming, TimeStampFromTheClockNumbersRepeats)
{
    QTemporaryDir dir;
    const QString d = dir.path() + '/';
    CaptureConfig c = Config(dir.path());
    c.isTimeStamp = 1;
    c.isNum = 0;
    CaptureNaming naming;
    // A fixed clock makes the stamp predictable: month, day, hour, minute and second in two digits
    // each, so 7 March 09:05:02 gives 0307090502. Neither the year nor the configured IMG appears
    // in it.
    naming.now = [] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2)); };
    QStringList written;
    // The list is captured by reference, so the name appended after the first picture is seen by
    // the second call. That is what forces "_1" here, even with isNum off.
    naming.alreadyWritten = [&](const QString& n) { return written.contains(n); };
    QString name;
    ASSERT_TRUE(BuildCaptureFileName(name, c, 0, naming));
    EXPECT_EQ(name, d + "0307090502.tif");
    Touch(name);
    written << name;
    ASSERT_TRUE(BuildCaptureFileName(name, c, 1, naming));
    EXPECT_EQ(name, d + "0307090502_1.tif") << "same second, written by this capture";
}

TEST(CaptureNaming, SaveDialogPreselectsAndReadsBackTheType)
{
    RecordingUiServices* ui = &testsupport::Ui();
    ui->Clear();
    CaptureConfig c;
    c.useSaveDialog = 1;
    c.isLapse = 1;
    c.captureType = CAPTURE_FILE_RAW;
    // No file name has been queued yet, so the first dialog counts as cancelled; the call record
    // still shows that it was opened once.
    QString name;
    // Cancelled: refused.
    EXPECT_FALSE(BuildCaptureFileName(name, c, 0));
    ASSERT_EQ(ui->CallsOf("GetSaveFileName").size(), 1u);
    EXPECT_EQ(ui->CallsOf("GetSaveFileName").front().text, QStringLiteral("camera capture files"));
    ui->QueueFileName(QStringLiteral("/nowhere/picture"));
    // Index 3 of a series would otherwise add "-3" to the name; a name from the dialog is taken as
    // chosen.
    ASSERT_TRUE(BuildCaptureFileName(name, c, 3));
    EXPECT_EQ(name, QStringLiteral("/nowhere/picture.raw")) << "no numbering or folder test, the chosen type's extension";
    EXPECT_EQ(c.captureType, CAPTURE_FILE_RAW) << "the preselected filter read back";
    const auto call = ui->CallsOf("GetSaveFileName").back();
    EXPECT_EQ(call.arguments.value(0), QStringLiteral("BMP Files (*.bmp);;JPEG Files (*.jpg);;TIFF Files (*.tif);;"
                                                      "RAW Files (*.raw);;AVI Files (*.avi)"));
    EXPECT_EQ(call.arguments.value(1), QStringLiteral("Lm"));
}

// The name listed is the file the camera writes: the chosen type's extension,
// added when missing and spelled as the camera spells it.
TEST(CaptureNaming, SaveDialogNameCarriesTheChosenTypesExtension)
{
    RecordingUiServices* ui = &testsupport::Ui();
    struct Case {
        int type;
        const char* typed;
        const char* listed;
    };
    // An extension counts as present only if it belongs to the chosen type, compared without
    // regard to case. So .JPG becomes .jpg, while .jpg under TIFF and the ".5x" of "slide 1.5x"
    // are kept as part of the name and .tif is added. The dot in "/my.folder" must not be taken
    // for an extension either.
    const Case cases[] = {
        {CAPTURE_FILE_JPEG, "/f/picture", "/f/picture.jpg"},
        {CAPTURE_FILE_TIFF, "/f/picture", "/f/picture.tif"},
        {CAPTURE_FILE_BMP, "/f/picture", "/f/picture.bmp"},
        {CAPTURE_FILE_AVI, "/f/picture", "/f/picture.avi"},
        {CAPTURE_FILE_JPEG, "/f/picture.jpg", "/f/picture.jpg"},
        {CAPTURE_FILE_JPEG, "/f/picture.JPG", "/f/picture.jpg"},
        {CAPTURE_FILE_TIFF, "/f/slide 1.5x", "/f/slide 1.5x.tif"},
        {CAPTURE_FILE_TIFF, "/f/picture.jpg", "/f/picture.jpg.tif"},
        {CAPTURE_FILE_RAW, "/my.folder/picture", "/my.folder/picture.raw"},
    };
    for (const Case& k : cases) {
        ui->Clear();
        CaptureConfig c;
        c.useSaveDialog = 1;
        c.captureType = std::uint8_t(k.type);
        ui->QueueFileName(QString::fromUtf8(k.typed));
        QString name;
        ASSERT_TRUE(BuildCaptureFileName(name, c, 0)) << k.typed;
        EXPECT_EQ(name.toStdString(), k.listed) << k.typed;
        EXPECT_EQ(c.captureType, k.type);
    }
}

} // namespace
