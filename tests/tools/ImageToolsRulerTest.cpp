// The ruler properties dialog behind the view's seam, over the real engine: colours
// by double click on the swatches, the transparent box, Default, the notice to the
// live overlay after every change, the keys, and the style kept across a restart.
#include "ImageToolsFixture.h"

#include "RulerPropertiesDlg.h"

#include "app/ShellMessages.h"

#include "testsupport/FileSizeLimit.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>

namespace imagetoolstest {
namespace {

// Opens the ruler dialog through the hook the frame offers its view, acts on it while it is shown,
// and checks the engine's ruler style, the painted swatches and the messages sent to the live
// overlay. RunRuler installs a modal runner, calls the hook and fails if the dialog did not
// appear. SpyOnOverlay has to follow MakeFrame and precede the change, since it listens on a
// window of the frame. The style lives in the process-wide engine, so a change made in one run of
// the dialog is still there in the next.
class RulerPropertiesTest : public ImageToolsTest {
protected:
    // Runs the dialog as the view does after a double click on the ruler.
    void RunRuler(std::function<void(CRulerPropertiesDlg&)> act)
    {
        // Without this flag a dialog that did not open would skip all checks in act and the test
        // would pass.
        bool ran = false;
        // The lambda refers to locals of this call, so the dialog has to run before RunRuler
        // returns. The hook is called below for that reason and nothing is deferred.
        OnNextDialog([&](QDialog& d) {
            auto* dlg = qobject_cast<CRulerPropertiesDlg*>(&d);
            // A failed assertion leaves the lambda alone, not the test. The flag then stays false
            // and the check at the end of RunRuler reports it too.
            ASSERT_NE(dlg, nullptr);
            ran = true;
            act(*dlg);
        });
        ASSERT_TRUE(frame->Links().runRulerProperties);
        frame->Links().runRulerProperties(frame.get());
        EXPECT_TRUE(ran);
    }
    static RulerStyle Style()
    {
        RulerStyle s;
        Engine().GetRulerStyle(s);
        return s;
    }
    // The swatch's geometry is in the dialog's coordinates, so its centre can be used directly as
    // a position in the grabbed dialog.
    static QColor SwatchPixel(QWidget* dlg, QWidget* swatch)
    {
        return testsupport::PixelAt(testsupport::Grab(dlg), swatch->geometry().center().x(),
                                    swatch->geometry().center().y());
    }
    // Gives -1 when there is no spy, so a test that forgets SpyOnOverlay cannot mistake that for
    // zero notices.
    int Notices() const { return overlaySpy ? overlaySpy->Count(WM_RULER_CHANGED) : -1; }
    void SpyOnOverlay() { overlaySpy = std::make_unique<testsupport::MessageSpy>(frame->Links().liveOverlayWnd); }

    std::unique_ptr<testsupport::MessageSpy> overlaySpy;
};

TEST_F(RulerPropertiesTest, ADoubleClickOnASwatchPicksItsColour)
{
    MakeFrame();
    SpyOnOverlay();
    RunRuler([&](CRulerPropertiesDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Ruler Properties"));
        EXPECT_EQ(dlg.TransparentBox()->isChecked(), Style().transparent != FALSE);

        // Queued before the double click, because the picker is answered while the click is being
        // handled.
        testsupport::Ui().QueueColor(QColor(0, 200, 0));
        // Sent to the dialog at the swatch's position and not to the swatch itself, so the dialog
        // has to work out which swatch was hit.
        QTest::mouseDClick(&dlg, Qt::LeftButton, Qt::NoModifier, dlg.RulerSwatch()->geometry().center());
        EXPECT_EQ(Style().pen.lopnColor, RGB(0, 200, 0));
        EXPECT_EQ(SwatchPixel(&dlg, dlg.RulerSwatch()), QColor(0, 200, 0));
        EXPECT_EQ(testsupport::Ui().CallsOf(QStringLiteral("GetColor")).size(), 1u);

        testsupport::Ui().QueueColor(QColor(10, 20, 30));
        QTest::mouseDClick(&dlg, Qt::LeftButton, Qt::NoModifier, dlg.BackgroundSwatch()->geometry().center());
        EXPECT_EQ(Style().brush.lbColor, RGB(10, 20, 30));
        EXPECT_EQ(SwatchPixel(&dlg, dlg.BackgroundSwatch()), QColor(10, 20, 30));
        // Picking the background must leave the ruler's own colour alone.
        EXPECT_EQ(Style().pen.lopnColor, RGB(0, 200, 0));

        // Outside both swatches: nothing.
        QTest::mouseDClick(&dlg, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        EXPECT_EQ(testsupport::Ui().CallsOf(QStringLiteral("GetColor")).size(), 2u);
    });
    // Lets notices that are still waiting in the event queue reach the overlay before they are
    // counted.
    testsupport::PumpEvents();
    // One for each picked colour; the double click outside the swatches adds none.
    EXPECT_EQ(Notices(), 2);
}

TEST_F(RulerPropertiesTest, ACancelledPickerKeepsTheColourButStillTellsTheOverlay)
{
    MakeFrame();
    SpyOnOverlay();
    const COLORREF before = Style().pen.lopnColor;
    RunRuler([&](CRulerPropertiesDlg& dlg) {
        // No colour is queued, so the picker comes back cancelled.
        QTest::mouseDClick(&dlg, Qt::LeftButton, Qt::NoModifier, dlg.RulerSwatch()->geometry().center());
    });
    testsupport::PumpEvents();
    EXPECT_EQ(Style().pen.lopnColor, before);
    EXPECT_EQ(Notices(), 1);
}

TEST_F(RulerPropertiesTest, TheTransparentBoxAndDefault)
{
    MakeFrame();
    SpyOnOverlay();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("a.png"), 300, 200, Qt::gray)));
    // Starts from values that differ from the defaults, so each one Default resets is seen to
    // change. The tick length is set to 24 for the opposite reason: it has to survive.
    RulerStyle custom = Style();
    custom.transparent = FALSE;
    custom.pen.lopnColor = RGB(255, 0, 0);
    custom.pen.lopnWidth = POINT{3, 0};
    custom.brush.lbColor = RGB(0, 0, 255);
    custom.brush.lbStyle = 0;
    custom.majorTickLength = 24;
    Engine().SetRulerStyle(custom);
    Engine().SetRulerCenter(40, 30);
    // Makes sure the centre was really moved. Otherwise the checks for -1 after Default would hold
    // without Default doing anything.
    ASSERT_NE(Engine().GetRulerCenter().x, -1);

    RunRuler([&](CRulerPropertiesDlg& dlg) {
        EXPECT_FALSE(dlg.TransparentBox()->isChecked());
        QTest::mouseClick(dlg.TransparentBox(), Qt::LeftButton);
        EXPECT_TRUE(Style().transparent);
        QTest::mouseClick(dlg.TransparentBox(), Qt::LeftButton);
        EXPECT_FALSE(Style().transparent);

        QTest::mouseClick(dlg.DefaultButton(), Qt::LeftButton);
        const RulerStyle s = Style();
        EXPECT_TRUE(s.transparent);
        EXPECT_TRUE(dlg.TransparentBox()->isChecked());
        EXPECT_EQ(s.pen.lopnStyle, PS_SOLID);
        EXPECT_EQ(s.pen.lopnWidth.x, 1);
        EXPECT_EQ(s.pen.lopnColor, 0u);
        EXPECT_EQ(s.brush.lbStyle, BS_HOLLOW);
        // A COLORREF stores blue in the high byte and red in the low one, so 0xFEFFFF is red 255,
        // green 255, blue 254. The swatch check below expects that same colour.
        EXPECT_EQ(s.brush.lbColor, 0xFEFFFFu);
        EXPECT_EQ(s.brush.lbHatch, HS_DIAGCROSS);
        EXPECT_EQ(s.majorTickLength, 24); // the ticks stay
        EXPECT_EQ(Engine().GetRulerCenter().x, -1);
        EXPECT_EQ(Engine().GetRulerCenter().y, -1);
        EXPECT_EQ(SwatchPixel(&dlg, dlg.BackgroundSwatch()), QColor(255, 255, 254));
        EXPECT_EQ(SwatchPixel(&dlg, dlg.RulerSwatch()), QColor(0, 0, 0));
    });
    testsupport::PumpEvents();
    // Two clicks on the box and one on Default, with a single notice for each.
    EXPECT_EQ(Notices(), 3);
}

TEST_F(RulerPropertiesTest, EnterRunsDefaultAndEscCloses)
{
    MakeFrame();
    const struct {
        Qt::Key key;
        bool open;           // the dialog is still open after the key
        COLORREF rulerColour; // Default's black, or the user's red kept
    } cases[] = {
        {Qt::Key_Return, true, RGB(0, 0, 0)},
        {Qt::Key_Enter, true, RGB(0, 0, 0)},
        {Qt::Key_Escape, false, RGB(200, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Set again for every key, because Default in the previous round has turned the colour
        // black and the labels transparent.
        RulerStyle custom = Style();
        custom.pen.lopnColor = RGB(200, 0, 0);
        custom.transparent = FALSE;
        Engine().SetRulerStyle(custom);
        bool open = false;
        RunRuler([&](CRulerPropertiesDlg& dlg) {
            // With the focus on the check box, Enter still has to run Default and leave the dialog
            // open.
            dlg.TransparentBox()->setFocus();
            QTest::keyClick(&dlg, c.key);
            // Read here because the runner rejects a dialog that is still visible once act
            // returns; afterwards it would be closed for every key.
            open = dlg.isVisible();
        });
        EXPECT_EQ(open, c.open);
        EXPECT_EQ(Style().pen.lopnColor, c.rulerColour);
        // The open flag doubles as the expected value: Return keeps the dialog open and sets
        // transparent, Escape closes it and leaves the FALSE set above.
        EXPECT_EQ(Style().transparent != FALSE, c.open) << "Default makes the labels transparent";
    }
}

TEST_F(RulerPropertiesTest, TheColoursSurviveARestart)
{
    MakeFrame();
    RunRuler([&](CRulerPropertiesDlg& dlg) {
        testsupport::Ui().QueueColor(QColor(1, 2, 3));
        QTest::mouseDClick(&dlg, Qt::LeftButton, Qt::NoModifier, dlg.RulerSwatch()->geometry().center());
        testsupport::Ui().QueueColor(QColor(4, 5, 6));
        QTest::mouseDClick(&dlg, Qt::LeftButton, Qt::NoModifier, dlg.BackgroundSwatch()->geometry().center());
        QTest::mouseClick(dlg.TransparentBox(), Qt::LeftButton);
    });
    // Taken from the engine and not written as a constant, as the click toggles whatever value the
    // box started with.
    const BOOL transparent = Style().transparent;
    // The engine writes its ruler settings when it goes; the next one reads them.
    Engine().SaveRulerSettings();
    // A second engine plays the restarted program: it knows the colours only from what was saved.
    CImageEngine* next = CImageEngine::Create();
    ASSERT_NE(next, nullptr);
    RulerStyle read;
    next->GetRulerStyle(read);
    CImageEngine::Destroy(next);
    EXPECT_EQ(read.pen.lopnColor, RGB(1, 2, 3));
    EXPECT_EQ(read.brush.lbColor, RGB(4, 5, 6));
    EXPECT_EQ(read.transparent, transparent);
}

// Closing the dialog keeps the colours in the ruler settings file at once; when
// the file cannot be written the user hears so and the old file stays.
TEST_F(RulerPropertiesTest, ClosingKeepsTheColoursOrSaysWhyNot)
{
    MakeFrame();
    const QString path = CImageEngine::RulerSettingsPath();
    RunRuler([&](CRulerPropertiesDlg& dlg) {
        testsupport::Ui().QueueColor(QColor(1, 2, 3));
        QTest::mouseDClick(&dlg, Qt::LeftButton, Qt::NoModifier, dlg.RulerSwatch()->geometry().center());
        // Closes the dialog inside act, so the save happens as it would when the user dismisses
        // it.
        dlg.reject();
    });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "written as the dialog closed";
    const QByteArray kept = file.readAll();
    file.close();
    // The file holds the colour as a decimal number: RGB(1, 2, 3) is 1 + 2 x 256 + 3 x 65536 =
    // 197121.
    EXPECT_TRUE(kept.contains(QByteArray::number(qlonglong(RGB(1, 2, 3))))) << kept.toStdString();
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());

    {
        // The limit applies until the end of this block, so it covers the save on closing and is
        // lifted before the file is read again.
        testsupport::FileSizeLimit full(16);
        RunRuler([&](CRulerPropertiesDlg& dlg) {
            testsupport::Ui().QueueColor(QColor(7, 8, 9));
            QTest::mouseDClick(&dlg, Qt::LeftButton, Qt::NoModifier, dlg.RulerSwatch()->geometry().center());
            dlg.reject();
        });
    }
    const QStringList messages = testsupport::Ui().MessageTexts();
    // The first run produced no message, so the single one here belongs to the save that failed.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(path))) << messages[0].toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared with the bytes from the first run: neither the new colour nor a shortened file may
    // have replaced them.
    EXPECT_EQ(file.readAll(), kept) << "the old file stays whole";
}

} // namespace
} // namespace imagetoolstest
