// The adjustment panel and the Levels dialog in a frame over the real engine: slider
// positions to read-outs and requests, the live re-render, Apply and Default, and
// the Levels dialog's slider, fields, Auto, OK and Cancel.
#include "ImageToolsFixture.h"

#include "ImageAdjustPanel.h"
#include "LevelsDlg.h"

#include "skin/RangeSliders.h"
#include "skin/SkinButton.h"
#include "skin/SkinEdit.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"

namespace imagetoolstest {
namespace {

// Works the adjustment panel and the Levels dialog as a user would and follows each change through
// three places: the read-out, the value requested from the engine and the pixel the view shows.
// Requests and read-outs are mostly checked straight after the action, while the picture is
// re-rendered on another thread and is mostly waited for. LevelsTest adds the modal dialog to the
// panel fixture, handing it to a callback that is set up before the click that opens it. The last
// tests tie both to the question asked when an edited picture is left.
class ImageAdjustTest : public ImageToolsTest {
protected:
    // Null if the adjust panel is of another type. The helpers below use the result unchecked, so
    // a frame must have been made first.
    CImageAdjustPanel* Panel() const
    {
        return dynamic_cast<CImageAdjustPanel*>(frame->ImagePageHost()->Panels().adjust);
    }
    // What the slider tells the panel when the user moves it to pos.
    void MoveSlider(UINT id, int pos)
    {
        // The position is set before the message goes out, so slider and message agree.
        // SendMessage returns after the panel has handled it, which lets a test check the read-out
        // on its next line.
        Panel()->Slider(id)->SetPos(pos);
        SendMessage(Panel()->GetSafeHwnd(), WM_SKINSLIDER_MOVING, id, pos);
    }
    QString Shown(UINT id) const { return Panel()->ValueDisplay(id)->text(); }
};

TEST_F(ImageAdjustTest, EachSliderShowsItsValueAndRequestsItsPosition)
{
    MakeFrame();
    ASSERT_NE(Panel(), nullptr);
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("a.png"), 8, 8, QColor(100, 100, 100))));
    // A reference to the engine's live state, so the pointers in the table see each new request.
    const AdjustmentState& a = Engine().Adjustments();
    // The request is the raw position and the read-out its scaled form: gamma counts in
    // hundredths, so 200 reads 2.00, and sharpness in tenths, so 7 reads 0.7.
    struct Row {
        UINT id;
        int pos;
        const char* shown;
        const std::atomic<int>* requested;
    } rows[] = {
        {CImageAdjustPanel::IDC_BRIGHTNESS, -255, "-255", &a.brightness},
        {CImageAdjustPanel::IDC_GAMMA, 1, "0.01", &a.gamma},
        {CImageAdjustPanel::IDC_GAMMA, 200, "2.00", &a.gamma},
        {CImageAdjustPanel::IDC_CONTRAST, 80, "80", &a.contrast},
        {CImageAdjustPanel::IDC_SATURATION, -180, "-180", &a.saturation},
        {CImageAdjustPanel::IDC_SHARPEN, 30, "3.0", &a.sharpness},
        {CImageAdjustPanel::IDC_SHARPEN, 7, "0.7", &a.sharpness},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shown);
        MoveSlider(r.id, r.pos);
        EXPECT_EQ(Shown(r.id), QString::fromLatin1(r.shown));
        EXPECT_EQ(r.requested->load(), r.pos);
    }
    // Defaults as shown at start: gamma 1.00, the rest 0.
    Panel()->ResetSliders();
    EXPECT_EQ(Shown(CImageAdjustPanel::IDC_GAMMA), QStringLiteral("1.00"));
    EXPECT_EQ(Shown(CImageAdjustPanel::IDC_SHARPEN), QStringLiteral("0.0"));
    EXPECT_EQ(Shown(CImageAdjustPanel::IDC_BRIGHTNESS), QStringLiteral("0"));
    EXPECT_EQ(Panel()->Slider(CImageAdjustPanel::IDC_GAMMA)->GetPos(), 100);
    // Resetting the sliders requests nothing.
    EXPECT_EQ(a.sharpness.load(), 7);
}

TEST_F(ImageAdjustTest, TheKeyboardOnASliderChangesThePictureLive)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("grey.png"), 16, 16, QColor(100, 100, 100))));
    CSkinSlider* brightness = Panel()->Slider(CImageAdjustPanel::IDC_BRIGHTNESS);
    // End takes the slider to the top of its range, 255. No message is sent by the test here, so
    // the slider itself has to tell the panel.
    QTest::keyClick(brightness, Qt::Key_End);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Shown(CImageAdjustPanel::IDC_BRIGHTNESS) == "255"; }));
    // The view's re-render thread applies the request: the picture turns white.
    EXPECT_TRUE(testsupport::WaitUntil([] { return ShownPixel() == QColor(255, 255, 255); }));
    // The base keeps the opened pixels until Apply.
    EXPECT_EQ(Engine().GetBaseImage().AsQImage().pixelColor(0, 0), QColor(100, 100, 100));

    // The base is checked without a wait: Apply has written the adjusted pixels into it by the
    // time the click returns.
    QTest::mouseClick(Panel()->Button(CImageAdjustPanel::IDC_APPLY), Qt::LeftButton);
    EXPECT_EQ(Engine().GetBaseImage().AsQImage().pixelColor(0, 0), QColor(255, 255, 255));
    // The brightness is now part of the base, so slider and request go back to 0; a request left
    // at 255 would be added again at the next render.
    EXPECT_EQ(brightness->GetPos(), 0);
    EXPECT_EQ(Shown(CImageAdjustPanel::IDC_BRIGHTNESS), QStringLiteral("0"));
    EXPECT_EQ(Engine().Adjustments().brightness.load(), 0);
}

TEST_F(ImageAdjustTest, DefaultThrowsTheAdjustmentsAway)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("grey.png"), 16, 16, QColor(100, 100, 100))));
    MoveSlider(CImageAdjustPanel::IDC_BRIGHTNESS, 50);
    // 100 + 50 = 150. Waiting for it makes sure that Default has a shown change to undo.
    ASSERT_TRUE(testsupport::WaitUntil([] { return ShownPixel() == QColor(150, 150, 150); }));
    QTest::mouseClick(Panel()->Button(CImageAdjustPanel::IDC_DEFAULT), Qt::LeftButton);
    // No wait here: Default has the opened pixels back in the view when the click returns.
    EXPECT_EQ(ShownPixel(), QColor(100, 100, 100));
    EXPECT_EQ(Panel()->Slider(CImageAdjustPanel::IDC_BRIGHTNESS)->GetPos(), 0);
    // Gives a late re-render time to show itself; one still carrying the brightness would bring
    // 150 back.
    testsupport::PumpEvents(50);
    EXPECT_EQ(ShownPixel(), QColor(100, 100, 100)); // nothing left to re-render
}

TEST_F(ImageAdjustTest, WithoutAPictureOnlyTheReadOutsChange)
{
    MakeFrame();
    // The point of the test rests on this: no picture has been opened, so there is nothing to
    // adjust.
    ASSERT_FALSE(Engine().HasImage());
    MoveSlider(CImageAdjustPanel::IDC_CONTRAST, 40);
    MoveSlider(CImageAdjustPanel::IDC_GAMMA, 150);
    EXPECT_EQ(Shown(CImageAdjustPanel::IDC_CONTRAST), QStringLiteral("40"));
    EXPECT_EQ(Shown(CImageAdjustPanel::IDC_GAMMA), QStringLiteral("1.50"));
    // The engine still holds its defaults, 0 and 100, although the read-outs have moved to 40 and
    // 1.50.
    EXPECT_EQ(Engine().Adjustments().contrast.load(), 0);
    EXPECT_EQ(Engine().Adjustments().gamma.load(), 100);
    // Apply and Default still bring the sliders back.
    QTest::mouseClick(Panel()->Button(CImageAdjustPanel::IDC_APPLY), Qt::LeftButton);
    EXPECT_EQ(Panel()->Slider(CImageAdjustPanel::IDC_CONTRAST)->GetPos(), 0);
    MoveSlider(CImageAdjustPanel::IDC_SATURATION, 20);
    QTest::mouseClick(Panel()->Button(CImageAdjustPanel::IDC_DEFAULT), Qt::LeftButton);
    EXPECT_EQ(Shown(CImageAdjustPanel::IDC_SATURATION), QStringLiteral("0"));
    EXPECT_FALSE(Engine().HasImage());
}

TEST_F(ImageAdjustTest, OpeningAPictureResetsTheSliders)
{
    MakeFrame();
    // Moved while no picture is open, so the slider stands at 12 when the file is opened and has
    // something to lose.
    MoveSlider(CImageAdjustPanel::IDC_SHARPEN, 12);
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("a.png"), 4, 4, QColor(10, 20, 30))));
    EXPECT_EQ(Panel()->Slider(CImageAdjustPanel::IDC_SHARPEN)->GetPos(), 0);
    EXPECT_EQ(Shown(CImageAdjustPanel::IDC_SHARPEN), QStringLiteral("0.0"));
}

// --- Levels ----------------------------------------------------------------------

class LevelsTest : public ImageAdjustTest {
protected:
    // Opens the Levels dialog by its button and runs act on it. The handler is registered before
    // the click because the click returns only after the modal dialog has ended; whatever must be
    // seen while it is open belongs in act.
    void RunLevels(std::function<void(CLevelsDlg&)> act)
    {
        bool ran = false;
        OnNextDialog([&](QDialog& d) {
            auto* dlg = qobject_cast<CLevelsDlg*>(&d);
            // A failed ASSERT leaves only this handler. ran then stays false, so the check after
            // the click fails as well.
            ASSERT_NE(dlg, nullptr);
            ran = true;
            act(*dlg);
        });
        QTest::mouseClick(Panel()->Button(CImageAdjustPanel::IDC_LEVELS), Qt::LeftButton);
        EXPECT_TRUE(ran);
    }
    // Selecting the old text makes the first key replace it. The keys arrive one by one, so the
    // dialog also sees the values on the way: "200" passes through 2 and 20.
    static void Type(CNumberEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    static std::pair<int, int> Requested()
    {
        // The engine fills shorts; they are returned as ints so that they compare with
        // std::make_pair(80, 80).
        short low = 0, high = 0;
        Engine().GetLevels(low, high);
        return {low, high};
    }
};

TEST_F(LevelsTest, AutoStretchesAndCancelRestoresAfterTheReRender)
{
    MakeFrame();
    // The size matters as well as the grey: a plain picture of 100 x 100 gets 0 and 255 from Auto,
    // as the next test shows.
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("grey80.bmp"), 200, 100, QColor(80, 80, 80))));
    RunLevels([&](CLevelsDlg& dlg) {
        EXPECT_EQ(dlg.LowField()->text(), QStringLiteral("0"));
        EXPECT_EQ(dlg.HighField()->text(), QStringLiteral("255"));
        QTest::mouseClick(dlg.Button(CLevelsDlg::IDC_AUTO), Qt::LeftButton);
        // With a single grey in the picture both points fall on it, so low and high are equal.
        EXPECT_EQ(dlg.LowField()->text(), QStringLiteral("80"));
        EXPECT_EQ(dlg.HighField()->text(), QStringLiteral("80"));
        EXPECT_EQ(dlg.Slider()->GetLow(), 80);
        EXPECT_EQ(dlg.Slider()->GetHigh(), 80);
        EXPECT_EQ(Requested(), std::make_pair(80, 80));
        // A pixel at the high point becomes white, and here that is the whole picture. Auto shows
        // it at once, without the re-render thread.
        EXPECT_EQ(ShownPixel(), QColor(255, 255, 255));
        QTest::mouseClick(dlg.Button(IDCANCEL), Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible());
    });
    // The levels are back as soon as the dialog has closed, but the picture follows with the
    // re-render and has to be waited for.
    EXPECT_EQ(Requested(), std::make_pair(0, 255));
    EXPECT_TRUE(testsupport::WaitUntil([] { return ShownPixel() == QColor(80, 80, 80); }));
}

TEST_F(LevelsTest, OkKeepsAutoAndTheOtherAdjustmentsStay)
{
    MakeFrame();
    // 100 x 100: the automatic points are 0 and 255, the levels in force already.
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("grey.png"), 100, 100, QColor(100, 100, 100))));
    MoveSlider(CImageAdjustPanel::IDC_BRIGHTNESS, 20);
    // 100 + 20 = 120, the grey that must come back once the dialog is closed.
    ASSERT_TRUE(testsupport::WaitUntil([] { return ShownPixel() == QColor(120, 120, 120); }));
    RunLevels([&](CLevelsDlg& dlg) {
        QTest::mouseClick(dlg.Button(CLevelsDlg::IDC_AUTO), Qt::LeftButton);
        // Return is sent to the dialog itself and must act as OK.
        QTest::keyClick(&dlg, Qt::Key_Return);
    });
    EXPECT_EQ(Requested(), std::make_pair(0, 255));
    // The stretch of the base is followed by a re-render with the brightness.
    EXPECT_TRUE(testsupport::WaitUntil([] { return ShownPixel() == QColor(120, 120, 120); }));
}

TEST_F(LevelsTest, TheSliderAndTheFieldsMoveTogether)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("grey80.bmp"), 200, 100, QColor(80, 80, 80))));
    RunLevels([&](CLevelsDlg& dlg) {
        dlg.Slider()->SetLowHigh(40, 120);
        // As in MoveSlider, the thumbs are placed first and the dialog is then told, with the
        // slider's id, that they moved.
        SendMessage(dlg.GetSafeHwnd(), WM_DUALTHUMB_MOVED, CLevelsDlg::IDC_SLIDER, 0);
        EXPECT_EQ(dlg.LowField()->text(), QStringLiteral("40"));
        EXPECT_EQ(dlg.HighField()->text(), QStringLiteral("120"));
        EXPECT_EQ(Requested(), std::make_pair(40, 120));

        // On the way to 100 the field holds 1 and 10, both below the low level of 40; the last key
        // is what puts the pair in order.
        Type(dlg.HighField(), QStringLiteral("100"));
        EXPECT_EQ(dlg.Slider()->GetHigh(), 100);
        EXPECT_EQ(Requested(), std::make_pair(40, 100));
        // Low above high: the thumbs stay where "20" put them, the levels are
        // requested all the same.
        Type(dlg.LowField(), QStringLiteral("200"));
        EXPECT_EQ(dlg.Slider()->GetLow(), 20);
        EXPECT_EQ(dlg.Slider()->GetHigh(), 100);
        EXPECT_EQ(Requested(), std::make_pair(200, 100));
        // Escape has to act as Cancel, even with the levels crossed at 200 and 100: the pair in
        // force before, 0 and 255, is expected back.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_EQ(Requested(), std::make_pair(0, 255));
}

TEST_F(LevelsTest, DraggingTheHighThumbRequestsTheLevels)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("grey80.bmp"), 200, 100, QColor(80, 80, 80))));
    RunLevels([&](CLevelsDlg& dlg) {
        CDualThumbSlider* slider = dlg.Slider();
        // The grip and the bar are read in the slider's coordinates, because the mouse events go
        // to the slider and not to the thumb.
        const QPoint grip = slider->HighThumb()->geometry().center();
        const QRect bar = slider->Bar()->geometry();
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, grip);
        // Half the bar stands for half of 0..255, about 127; the check below allows 2 either way
        // for the rounding to pixels.
        QTest::mouseMove(slider, QPoint(bar.left() + bar.width() / 2, grip.y()));
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(bar.left() + bar.width() / 2, grip.y()));
        // The field may follow the drag with a delay, so the test waits until it has left its
        // starting value.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return dlg.HighField()->text() != QStringLiteral("255"); }));
        const int high = slider->GetHigh();
        EXPECT_NEAR(high, 127, 2);
        // Compared with the slider's own value and not with 127, so the field and the request must
        // match the slider exactly.
        EXPECT_EQ(dlg.HighField()->text(), QString::number(high));
        EXPECT_EQ(Requested(), std::make_pair(0, high));
        QTest::mouseClick(dlg.Button(IDOK), Qt::LeftButton);
    });
    // OK keeps the levels; the re-render shows them (80 of 0..127 -> 161).
    EXPECT_TRUE(testsupport::WaitUntil([] { return ShownPixel().red() > 150; }));
}

TEST_F(LevelsTest, OkWithAnEmptyFieldKeepsTheDialogOpen)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("grey80.bmp"), 20, 10, QColor(80, 80, 80))));
    RunLevels([&](CLevelsDlg& dlg) {
        Type(dlg.HighField(), QStringLiteral("90"));
        // Leaves the field with no number at all, a state that typing over it would not give.
        dlg.LowField()->clear();
        QTest::mouseClick(dlg.Button(IDOK), Qt::LeftButton);
        // OK is refused with a single message box, and the dialog stays open for the field to be
        // filled in.
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(testsupport::Ui().CallsOf(QStringLiteral("MessageBox")).size(), 1u);
        Type(dlg.LowField(), QStringLiteral("10"));
        QTest::mouseClick(dlg.Button(IDOK), Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible());
        // The second OK is a real accept, so 10 and 90 remain the requested levels after the
        // dialog has gone.
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    });
    EXPECT_EQ(Requested(), std::make_pair(10, 90));
}

TEST_F(LevelsTest, WithoutAPictureTheHistogramIsAnEmptyGreyBox)
{
    MakeFrame();
    RunLevels([&](CLevelsDlg& dlg) {
        // With no picture the dialog still opens, with the full range of 0 to 255.
        EXPECT_EQ(dlg.LowField()->text(), QStringLiteral("0"));
        EXPECT_EQ(dlg.HighField()->text(), QStringLiteral("255"));
        EXPECT_EQ(dlg.Slider()->GetHigh(), 255);
        const QImage shot = testsupport::Grab(&dlg);
        const QRect box = dlg.HistogramRect();
        // No pixel in the box may differ from the plain grey, so neither a bar nor a leftover of
        // one is allowed.
        EXPECT_FALSE(testsupport::RegionDiffersFrom(shot, box, QColor(191, 191, 191)));
        // The light band over the top.
        EXPECT_EQ(testsupport::PixelAt(shot, dlg.width() / 2, 1), QColor(250, 250, 250));
    });
}

TEST_F(LevelsTest, WithAPictureTheHistogramShowsItsBar)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("grey80.bmp"), 200, 100, QColor(80, 80, 80))));
    RunLevels([&](CLevelsDlg& dlg) {
        const QImage shot = testsupport::Grab(&dlg);
        const QRect box = dlg.HistogramRect();
        // One bar, in the histogram's blue, at level 80.
        EXPECT_GT(testsupport::CountPixelsNear(shot, QColor(0, 0, 222), 0, box), 10);
        // Each level has a column one pixel wide, starting one pixel inside the box: level 80 is
        // at box.left() + 81. The row just above the bottom edge is where even a short bar shows.
        EXPECT_EQ(testsupport::PixelAt(shot, box.left() + 1 + 80, box.bottom() - 2), QColor(0, 0, 222));
    });
}

// The histogram is of the picture the view shows, adjustments and all: its bar sits
// at the grey the view shows, not at the grey of the file.
TEST_F(LevelsTest, TheHistogramIsOfTheAdjustedPictureTheViewShows)
{
    MakeFrame();
    struct Row {
        const char* adjustment;
        UINT slider;
        int pos;
    } rows[] = {
        {"brightness", CImageAdjustPanel::IDC_BRIGHTNESS, 60},
        {"contrast", CImageAdjustPanel::IDC_CONTRAST, -50},
        {"gamma", CImageAdjustPanel::IDC_GAMMA, 180},
    };
    const int opened = 80;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.adjustment);
        // Opened anew for each row, so an adjustment starts from the file's grey of 80.
        ASSERT_TRUE(Open(WritePicture(QStringLiteral("grey80.bmp"), 200, 100, QColor(opened, opened, opened))));
        MoveSlider(r.slider, r.pos);
        QWidget* view = frame->ImageView();
        // Written by the wait below and used afterwards: the grey is read from the view and not
        // calculated, so the test needs no formula for contrast or gamma.
        int shown = opened;
        // The view changes when the re-render thread gets to it. The dialog must not be opened
        // before that, or its histogram could be of the plain picture.
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            shown = testsupport::PixelAt(testsupport::Grab(view), view->width() / 2, view->height() / 2).red();
            return shown != opened;
        })) << "the view shows the adjusted picture";
        RunLevels([&](CLevelsDlg& dlg) {
            const QImage shot = testsupport::Grab(&dlg);
            const QRect box = dlg.HistogramRect();
            // True if the column of this level is blue near the foot of the box.
            const auto barAt = [&](int level) {
                return testsupport::PixelAt(shot, box.left() + 1 + level, box.bottom() - 2) == QColor(0, 0, 222);
            };
            EXPECT_TRUE(barAt(shown)) << "at the grey shown, " << shown;
            EXPECT_FALSE(barAt(opened)) << "none at the grey of the file";
            // The blue pixels of the whole box must be as many as those in the shown grey's own
            // column; a bar at another level would make the first count larger.
            EXPECT_EQ(testsupport::CountPixelsNear(shot, QColor(0, 0, 222), 0, box),
                      testsupport::CountPixelsNear(shot, QColor(0, 0, 222), 0,
                                                   QRect(box.left() + 1 + shown, box.top(), 1, box.height())))
                << "one bar only";
            QTest::mouseClick(dlg.Button(IDCANCEL), Qt::LeftButton);
        });
        // Throws the row's adjustment away before the next file is opened, since opening over an
        // edit raises the save question.
        QTest::mouseClick(Panel()->Button(CImageAdjustPanel::IDC_DEFAULT), Qt::LeftButton);
    }
}

// "This picture is edited": the levels dialog leaves the picture edited only when its
// levels end up other than they were; otherwise the next picture opens without it.
TEST_F(LevelsTest, OnlyChangedLevelsLeaveThePictureEdited)
{
    struct Row {
        const char* what;
        bool editedBefore; // the brightness moved before the dialog
        const char* typedLow;  // nullptr: the low field is left alone
        bool backToStart;      // the low field typed back to 0 afterwards
        bool ok;               // OK rather than Cancel
        // Whether the save question must come up when the second picture is opened. In the row
        // moved back, 40 is typed and then 0, so OK confirms the 0 and 255 the dialog began with
        // and nothing is asked.
        bool asked;
    } rows[] = {
        {"Cancel, nothing changed", false, nullptr, false, false, false},
        {"OK, nothing changed", false, nullptr, false, true, false},
        {"Cancel after a change", false, "40", false, false, false},
        {"OK after a change moved back", false, "40", true, true, false},
        {"OK after a change", false, "40", false, true, true},
        {"Cancel over an earlier edit", true, nullptr, false, false, true},
    };
    MakeFrame();
    const QString first = WritePicture(QStringLiteral("first.png"), 20, 10, QColor(80, 80, 80));
    const QString second = WritePicture(QStringLiteral("second.png"), 20, 10, QColor(20, 20, 20));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(Open(first));
        // This edit is made outside the dialog, so cancelling the dialog must not clear it.
        if (r.editedBefore) {
            QTest::keyClick(Panel()->Slider(CImageAdjustPanel::IDC_BRIGHTNESS), Qt::Key_End);
            // The picture counts as edited only some time after the key, so the dialog waits for
            // that.
            ASSERT_TRUE(testsupport::WaitUntil([] { return !Engine().IsSaved(); }));
        }
        RunLevels([&](CLevelsDlg& dlg) {
            if (r.typedLow) Type(dlg.LowField(), QString::fromLatin1(r.typedLow));
            if (r.backToStart) Type(dlg.LowField(), QStringLiteral("0"));
            QTest::mouseClick(dlg.Button(r.ok ? IDOK : IDCANCEL), Qt::LeftButton);
        });
        // Cleared after the dialog has closed, so that the texts compared below come from the next
        // open alone. The answer is queued after the clear, which could otherwise drop it.
        testsupport::Ui().Clear();
        testsupport::Ui().QueueMessageBoxAnswer(IDCANCEL);
        // Another picture picked: the question only over a real edit.
        ASSERT_TRUE(Open(second));
        // The whole list is compared, so a second question would fail the test just as a missing
        // one would.
        EXPECT_EQ(testsupport::Ui().MessageTexts(),
                  r.asked ? QStringList{QStringLiteral("This picture is edited. Do you want to save?")} : QStringList{});
    }
}

// The question comes once per edit: Cancel drops the edits and the open goes on, so
// the tab switches after it (each opens the last picture again) ask nothing more.
TEST_F(ImageAdjustTest, TheEditedQuestionComesOncePerEdit)
{
    MakeFrame();
    const QString picture = WritePicture(QStringLiteral("grey.png"), 16, 16, QColor(100, 100, 100));
    ASSERT_TRUE(Open(picture));
    ClickTab(TAB_IMAGE);
    QTest::keyClick(Panel()->Slider(CImageAdjustPanel::IDC_BRIGHTNESS), Qt::Key_End);
    ASSERT_TRUE(testsupport::WaitUntil([] { return ShownPixel() == QColor(255, 255, 255); }));

    testsupport::Ui().Clear();
    // Cancel answers the question without saving; it does not stop the tab switch.
    testsupport::Ui().QueueMessageBoxAnswer(IDCANCEL);
    ClickTab(TAB_BROWSE);
    const QStringList once{QStringLiteral("This picture is edited. Do you want to save?")};
    EXPECT_EQ(testsupport::Ui().MessageTexts(), once);
    // The low four bits of a message box type hold its button set; the mask leaves icon and other
    // flags out of the comparison.
    EXPECT_EQ(testsupport::Ui().CallsOf(QStringLiteral("MessageBox"))[0].type & 0x0F, MB_OKCANCEL);
    // The picture was opened again from its file: the edits are gone.
    EXPECT_EQ(ShownPixel(), QColor(100, 100, 100));
    // Four more switches with nothing edited: the list must still hold the one question from
    // before.
    for (int tab : {TAB_IMAGE, TAB_BROWSE, TAB_CAPTURE, TAB_IMAGE}) ClickTab(tab);
    EXPECT_EQ(testsupport::Ui().MessageTexts(), once);
    EXPECT_EQ(ShownPixel(), QColor(100, 100, 100));

    // A new edit is asked about again; OK saves it under the name the user picks.
    QTest::keyClick(Panel()->Slider(CImageAdjustPanel::IDC_BRIGHTNESS), Qt::Key_End);
    ASSERT_TRUE(testsupport::WaitUntil([] { return ShownPixel() == QColor(255, 255, 255); }));
    const QString kept = testsupport::TempRoot() + QStringLiteral("/kept.png");
    // The question and the file name are both asked for during the tab click, so both answers have
    // to be waiting before it.
    testsupport::Ui().QueueMessageBoxAnswer(IDOK);
    testsupport::Ui().QueueFileName(kept);
    ClickTab(TAB_BROWSE);
    // The record was not cleared in between, so the count is the first question plus this one.
    EXPECT_EQ(testsupport::Ui().MessageTexts().size(), 2);
    // Read back from disk: the saved file holds the brightened white and not the 100 of the opened
    // picture.
    EXPECT_EQ(QImage(kept).pixelColor(0, 0), QColor(255, 255, 255));
}

} // namespace
} // namespace imagetoolstest
