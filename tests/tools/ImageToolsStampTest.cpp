// The stamp panel in a frame over the real engine: date, time and text to the
// engine's stamp, the colour swatch and its picker, the reset after an open, and
// Save through the image tool bar (the "_bak" copy, nothing listed after a failure).
#include "ImageToolsFixture.h"

#include "ImageStampPanel.h"

#include "skin/SkinButton.h"
#include "skin/SkinEdit.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>

namespace imagetoolstest {
namespace {

// Operates the stamp panel inside the frame and checks that its boxes, text and colour arrive in
// the engine's stamp settings, and that Save writes a marked copy which then becomes the open
// picture. Clicks on the swatch are sent to the panel at the swatch's position, and the colour is
// checked both in the engine and in the painted pixel. Opening a picture resets the date, time and
// text, so a test that saves a stamp opens first and fills in the panel afterwards.
class ImageStampTest : public ImageToolsTest {
protected:
    CImageStampPanel* Stamp() const
    {
        return dynamic_cast<CImageStampPanel*>(frame->ImagePageHost()->Panels().stamp);
    }
    static StampSettings Settings() { return Engine().GetStampSettings(); }
    // Grabs the whole panel and reads the pixel at the swatch's centre, so it sees what is painted
    // and not a stored value.
    QColor SwatchPixel() const
    {
        const QImage shot = testsupport::Grab(Stamp());
        return testsupport::PixelAt(shot, Stamp()->Swatch()->geometry().center().x(),
                                    Stamp()->Swatch()->geometry().center().y());
    }
    // A click of the panel at a point of its client area, where the user clicks.
    void ClickPanelAt(QPoint p) const { QTest::mouseClick(Stamp(), Qt::LeftButton, Qt::NoModifier, p); }
};

TEST_F(ImageStampTest, BoxesAndTextGoToTheEngineAtOnce)
{
    MakeFrame();
    ASSERT_NE(Stamp(), nullptr);
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("a.png"), 20, 10, Qt::gray)));
    QTest::mouseClick(Stamp()->Button(CImageStampPanel::IDC_DATE), Qt::LeftButton);
    EXPECT_TRUE(Settings().showDate);
    EXPECT_FALSE(Settings().showTime);
    QTest::mouseClick(Stamp()->Button(CImageStampPanel::IDC_TIME), Qt::LeftButton);
    EXPECT_TRUE(Settings().showTime);
    // A second click takes the date out again, which shows that the box toggles.
    QTest::mouseClick(Stamp()->Button(CImageStampPanel::IDC_DATE), Qt::LeftButton);
    EXPECT_FALSE(Settings().showDate);

    CSkinEdit* text = Stamp()->TextField();
    text->setFocus();
    // Key_C without Shift types a small c. The engine is checked after this one key, before the
    // rest of the word is typed.
    QTest::keyClick(text, Qt::Key_C);
    EXPECT_EQ(Settings().text, QStringLiteral("c")); // every keystroke
    QTest::keyClicks(text, QStringLiteral("ell"));
    EXPECT_EQ(Settings().text, QStringLiteral("cell"));
    text->selectAll();
    QTest::keyClick(text, Qt::Key_Delete);
    EXPECT_EQ(Settings().text, QString());
}

TEST_F(ImageStampTest, TheSwatchShowsTheColourAndOpensThePicker)
{
    MakeFrame();
    // The red comes from ResetEngine, which sets the stamp colour before the frame is built.
    EXPECT_EQ(SwatchPixel(), QColor(255, 0, 0));
    const QPoint inSwatch = Stamp()->Swatch()->geometry().center();

    testsupport::Ui().QueueColor(QColor(0, 0, 255));
    ClickPanelAt(inSwatch);
    EXPECT_EQ(testsupport::Ui().CallsOf(QStringLiteral("GetColor")).size(), 1u);
    EXPECT_EQ(Settings().color, RGB(0, 0, 255));
    EXPECT_EQ(SwatchPixel(), QColor(0, 0, 255));

    // Cancelled: the colour stays.
    ClickPanelAt(inSwatch);
    // The picker did open a second time, but with no colour queued it was cancelled.
    EXPECT_EQ(testsupport::Ui().CallsOf(QStringLiteral("GetColor")).size(), 2u);
    EXPECT_EQ(Settings().color, RGB(0, 0, 255));
    // The "Color" label is no swatch.
    QWidget* label = GetDlgItem(Stamp(), 1351);
    ASSERT_NE(label, nullptr);
    // The click goes to the panel at the label's place, and the count of picker calls must stay at
    // 2.
    ClickPanelAt(label->geometry().center());
    EXPECT_EQ(testsupport::Ui().CallsOf(QStringLiteral("GetColor")).size(), 2u);
}

TEST_F(ImageStampTest, OpeningAPictureClearsTheStampButKeepsTheColour)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("a.png"), 20, 10, Qt::gray)));
    testsupport::Ui().QueueColor(QColor(0, 128, 0));
    ClickPanelAt(Stamp()->Swatch()->geometry().center());
    QTest::mouseClick(Stamp()->Button(CImageStampPanel::IDC_DATE), Qt::LeftButton);
    QTest::mouseClick(Stamp()->Button(CImageStampPanel::IDC_TIME), Qt::LeftButton);
    Stamp()->TextField()->setText(QStringLiteral("x"));

    // The second open does the clearing. All four settings were changed before it, so the colour
    // is seen to be the one that is kept.
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("b.png"), 20, 10, Qt::gray)));
    EXPECT_EQ(Stamp()->Button(CImageStampPanel::IDC_DATE)->GetCheck(), 0);
    EXPECT_EQ(Stamp()->Button(CImageStampPanel::IDC_TIME)->GetCheck(), 0);
    EXPECT_EQ(Stamp()->TextField()->text(), QString());
    EXPECT_EQ(Stamp()->GetStampColor(), RGB(0, 128, 0));
    // The engine is checked as well as the panel, since empty boxes alone would not prove that the
    // stamp is off.
    EXPECT_FALSE(Settings().showDate);
    EXPECT_EQ(Settings().text, QString());
}

TEST_F(ImageStampTest, SaveWritesTheBakCopyWithTheStampAndShowsIt)
{
    MakeFrame();
    // Plain grey with no red in it, so red pixels in the copy can only come from the stamp.
    const QString cell = WritePicture(QStringLiteral("pics/cell.tif"), 200, 100, QColor(128, 128, 128));
    ASSERT_TRUE(Open(cell));
    Stamp()->TextField()->setText(QStringLiteral("LABEL"));
    QTest::mouseClick(Stamp()->Button(CImageStampPanel::IDC_SAVE), Qt::LeftButton);
    // The mark goes between the name and the extension: cell.tif becomes cell_bak.tif in the same
    // folder.
    const QString bak = testsupport::TempRoot() + QStringLiteral("/pics/cell_bak.tif");
    ASSERT_TRUE(QFileInfo::exists(bak));
    // The final 1 is the refresh flag, so the strip shows the copy at once.
    EXPECT_TRUE(thumbs.calls.contains(QStringLiteral("AddFile %1 1").arg(bak)));
    ImageFileInfo info;
    Engine().GetImageFileInfo(info);
    EXPECT_EQ(info.path, bak);
    // The text is burned in, red on grey.
    const QImage saved(bak);
    // The tolerance of 60 admits letter edges that are blended with the grey. More than 5 such
    // pixels are enough, which keeps the check independent of the font.
    EXPECT_GT(testsupport::CountPixelsNear(saved, QColor(255, 0, 0), 60), 5);
    // The original file must stay without the stamp.
    EXPECT_EQ(testsupport::CountPixelsNear(QImage(cell), QColor(255, 0, 0), 60), 0);

    // Saving the copy again makes the copy's copy.
    QTest::mouseClick(Stamp()->Button(CImageStampPanel::IDC_SAVE), Qt::LeftButton);
    // The engine now has cell_bak.tif open, so the next name is built from that one and not from
    // cell.tif.
    EXPECT_TRUE(QFileInfo::exists(testsupport::TempRoot() + QStringLiteral("/pics/cell_bak_bak.tif")));
}

TEST_F(ImageStampTest, AFailedSaveListsAndOpensNothing)
{
    MakeFrame();
    const QString cell = WritePicture(QStringLiteral("pics/cell.tif"), 20, 10, QColor(128, 128, 128));
    ASSERT_TRUE(Open(cell));
    // A folder holds the name the copy would take: nothing can be written there.
    ASSERT_TRUE(QDir().mkpath(testsupport::TempRoot() + QStringLiteral("/pics/cell_bak.tif")));
    // Drops what the open may have recorded, leaving just the calls made by the save.
    thumbs.calls.clear();
    QTest::mouseClick(Stamp()->Button(CImageStampPanel::IDC_SAVE), Qt::LeftButton);
    EXPECT_FALSE(testsupport::Ui().CallsOf(QStringLiteral("MessageBox")).empty()); // the engine's report
    // Other strip calls are allowed; the copy that was not written must not be listed.
    for (const QString& call : thumbs.calls) EXPECT_FALSE(call.startsWith(QStringLiteral("AddFile"))) << call.toStdString();
    ImageFileInfo info;
    Engine().GetImageFileInfo(info);
    // The picture open before the save is still the open one.
    EXPECT_EQ(info.path, cell);
}

TEST_F(ImageStampTest, SaveWithoutAPictureDoesNothing)
{
    MakeFrame();
    QTest::mouseClick(Stamp()->Button(CImageStampPanel::IDC_SAVE), Qt::LeftButton);
    // With nothing open, Save must neither reach the strip nor raise a dialog.
    EXPECT_TRUE(thumbs.calls.isEmpty());
    EXPECT_TRUE(testsupport::Ui().Calls().empty());
}

} // namespace
} // namespace imagetoolstest
