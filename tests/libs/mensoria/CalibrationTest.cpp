// Calibration, calibration table, decimal places and the measurement list through
// the dialog hook; what is kept in the data folder.
#include "MensoriaTestKit.h"
#include "testsupport/TestSupport.h"

#include "platform/Paths.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <thread>

using namespace mensoriatest;

namespace {

// Drives the measuring tool through its menu commands, with a hook standing in for the dialogs,
// and checks how the answers change the labels and the stored settings. A test usually draws a
// line of 50 pixels, sets the hook's answers, sends a command and reads the result back. A second
// CVexoMeasure then shows what was kept on disk. The tests share the data folder as a place for
// settings, so the default values hold only where nothing has been kept yet.
void DrawLine50(CVexoMeasure& m)
{
    m.MenuItemEvent(MEASURE_CMD_LINE);
    Mouse(m, 2.0).Drag(10, 10, 40, 50); // 50 pixels
    m.MenuItemEvent(MEASURE_CMD_SELECT);
}

// Takes the last row, so it describes the item drawn most recently. With nothing drawn it gives an
// empty string, which fails a comparison instead of reading past the end.
QString Label(CVexoMeasure& m)
{
    const auto rows = m.GetMeasureRows();
    return rows.empty() ? QString() : rows.back().label;
}

TEST(MensoriaCalibration, DefaultIsOnePixel)
{
    CVexoMeasure m(nullptr);
    EXPECT_FLOAT_EQ(m.GetperPixelLength(), 1.0f);
    EXPECT_EQ(m.GetFathomType(), QStringLiteral("px"));
    EXPECT_EQ(m.GetDecimals(), 2);
}

// Zero is the same answer a cancelled dialog gives, so a caller needs no separate case for a
// missing hook.
TEST(MensoriaCalibration, WithoutAHookTheDialogCommandsAnswerZero)
{
    CVexoMeasure m(nullptr);
    for (UINT code : {MEASURE_CMD_CALIBRATE, MEASURE_CMD_CALIBRATE_TABLE, MEASURE_CMD_DECIMAL, MEASURE_CMD_LIST})
        EXPECT_EQ(m.MenuItemEvent(code), 0) << code;
    EXPECT_EQ(m.GetCurSelItem(), MEASURE_ITEM_SELECT) << "the tool stays";
}

TEST(MensoriaCalibration, CalibrateFromTheLineDrawnAndKeepIt)
{
    UiScope hook;
    {
        // This object is gone before the next one is made, so the values found below can only come
        // from storage.
        CVexoMeasure m(nullptr);
        DrawLine50(m);
        ASSERT_EQ(m.MenuItemEvent(MEASURE_CMD_CALIBRATE), 1);
        EXPECT_DOUBLE_EQ(hook.ui->shownPixels, 50.0) << "the dialog starts from the line's length";
        EXPECT_EQ(hook.ui->shownUnit, QStringLiteral("px"));
        // A length of 25 over 50 pixels gives 0.5 per pixel, and the line already drawn is
        // relabelled: 50 * 0.5 = 25.00 um.
        EXPECT_FLOAT_EQ(m.GetperPixelLength(), 0.5f);
        EXPECT_EQ(m.GetFathomType(), QStringLiteral("um"));
        EXPECT_EQ(Label(m), QStringLiteral("25.00 um"));
    }
    CVexoMeasure next(nullptr);
    EXPECT_FLOAT_EQ(next.GetperPixelLength(), 0.5f) << "kept in the data folder";
    EXPECT_EQ(next.GetFathomType(), QStringLiteral("um"));
    EXPECT_TRUE(QFile::exists(testsupport::DataHome() + QStringLiteral("/Lumiqo/MensoriaCalibration.ini")));
}

TEST(MensoriaCalibration, CancelledOrUnusableCalibrationChangesNothing)
{
    UiScope hook;
    CVexoMeasure m(nullptr);
    DrawLine50(m);
    hook.ui->calibrateOk = false;
    EXPECT_EQ(m.MenuItemEvent(MEASURE_CMD_CALIBRATE), 0);
    // Accepted again, so each refusal in the loop comes from the values and not from a cancelled
    // dialog.
    hook.ui->calibrateOk = true;
    struct Answer {
        double pixels, length;
        const char* unit;
    };
    // Each answer has one unusable part: a zero, negative, infinite or NaN number, or a unit made
    // only of spaces.
    for (const Answer& a : {Answer{0, 25, "um"}, Answer{50, 0, "um"}, Answer{50, -3, "um"}, Answer{50, 25, "  "},
                            Answer{NAN, 25, "um"}, Answer{50, INFINITY, "um"}}) {
        hook.ui->pixels = a.pixels;
        hook.ui->length = a.length;
        hook.ui->unit = QString::fromLatin1(a.unit);
        EXPECT_EQ(m.MenuItemEvent(MEASURE_CMD_CALIBRATE), 0) << a.pixels << " " << a.length << " '" << a.unit << "'";
    }
    EXPECT_FLOAT_EQ(m.GetperPixelLength(), 1.0f);
    // The refused answers must leave the unit alone as well as the factor, so the label is checked
    // along with the number.
    EXPECT_EQ(Label(m), QStringLiteral("50.00 px"));
    // The direct setter refuses a negative length too, so the rule does not depend on going
    // through the dialog.
    EXPECT_FALSE(m.SetCalibration(-1, QStringLiteral("um")));
}

TEST(MensoriaCalibration, TableEditsAreKeptAndTheChosenEntryApplies)
{
    UiScope hook;
    // The hook edits the table in place and reports the chosen entry by index, where -1 means none
    // is chosen.
    hook.ui->editTable = [](std::vector<CalibrationEntry>& table, int& chosen) {
        EXPECT_TRUE(table.empty());
        EXPECT_EQ(chosen, -1);
        table = {{QStringLiteral("4x"), 2.5, QStringLiteral("um")},
                 {QStringLiteral("broken"), NAN, QStringLiteral("um")},
                 {QStringLiteral("40x \"oil\""), 0.25, QStringLiteral("um")}};
        // This index counts the broken entry as well. Once that entry is dropped the choice has to
        // move from 2 to 1, or it would point past the end of the two that remain.
        chosen = 2;
    };
    CVexoMeasure m(nullptr);
    DrawLine50(m);
    ASSERT_EQ(m.MenuItemEvent(MEASURE_CMD_CALIBRATE_TABLE), 1);
    EXPECT_FLOAT_EQ(m.GetperPixelLength(), 0.25f);
    // The 40x entry applies at once to the line already drawn: 50 * 0.25 = 12.50 um.
    EXPECT_EQ(Label(m), QStringLiteral("12.50 um"));
    const auto table = m.GetCalibrationTable();
    ASSERT_EQ(table.size(), 2u) << "an entry without a usable length is dropped";
    EXPECT_EQ(table[1].name, QStringLiteral("40x \"oil\""));

    // The first object is still alive here, so the table must have been stored when the command
    // finished, not when the object is destroyed.
    CVexoMeasure next(nullptr);
    const auto kept = next.GetCalibrationTable();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].name, QStringLiteral("4x"));
    EXPECT_DOUBLE_EQ(kept[0].perPixel, 2.5);
    // The quotes inside the name have to survive being written to the file and read back.
    EXPECT_EQ(kept[1].name, QStringLiteral("40x \"oil\""));

    // The dialog opens on the entry in use; cancelling changes nothing.
    hook.ui->editTable = [](std::vector<CalibrationEntry>& table, int& chosen) {
        EXPECT_EQ(table.size(), 2u);
        // The choice is kept with the table and already counts in the shortened list.
        EXPECT_EQ(chosen, 1);
        table.clear();
        chosen = -1;
    };
    // The hook empties its table before the dialog is cancelled, so the command must not let those
    // edits reach the table in use.
    hook.ui->tableOk = false;
    EXPECT_EQ(next.MenuItemEvent(MEASURE_CMD_CALIBRATE_TABLE), 0);
    EXPECT_EQ(next.GetCalibrationTable().size(), 2u);
}

TEST(MensoriaCalibration, DecimalPlacesOfTheLabels)
{
    UiScope hook;
    CVexoMeasure m(nullptr);
    DrawLine50(m);
    hook.ui->decimals = 3;
    ASSERT_EQ(m.MenuItemEvent(MEASURE_CMD_DECIMAL), 1);
    EXPECT_EQ(Label(m), QStringLiteral("50.000 px"));
    // Values on both sides of the accepted range are refused, and the 3 set above stays in force.
    for (int bad : {-1, 7}) {
        hook.ui->decimals = bad;
        EXPECT_EQ(m.MenuItemEvent(MEASURE_CMD_DECIMAL), 0) << bad;
    }
    hook.ui->decimalOk = false;
    EXPECT_EQ(m.MenuItemEvent(MEASURE_CMD_DECIMAL), 0);
    EXPECT_EQ(m.GetDecimals(), 3);
    EXPECT_EQ(CVexoMeasure(nullptr).GetDecimals(), 3) << "kept";
}

TEST(MensoriaCalibration, ListShowsEveryItem)
{
    UiScope hook;
    CVexoMeasure m(nullptr);
    DrawLine50(m);
    m.MenuItemEvent(MEASURE_CMD_RECTANGLE);
    Mouse(m, 1.0).Drag(0, 0, 4, 5);
    ASSERT_EQ(m.MenuItemEvent(MEASURE_CMD_LIST), 1);
    ASSERT_EQ(hook.ui->listed.size(), 2u);
    EXPECT_EQ(hook.ui->listed[0].kind, QStringLiteral("Line"));
    EXPECT_EQ(hook.ui->listed[1].kind, QStringLiteral("Rectangle"));
    // The rectangle is 4 by 5 pixels at one unit per pixel, so its value is the area, 20, and its
    // unit is squared.
    EXPECT_DOUBLE_EQ(hook.ui->listed[1].value, 20.0);
    EXPECT_EQ(hook.ui->listed[1].unit, QStringLiteral("px²"));
}

TEST(MensoriaCalibration, NoDialogFromAnotherThread)
{
    UiScope hook;
    CVexoMeasure m(nullptr);
    int result = -1;
    std::thread worker([&] { result = m.MenuItemEvent(MEASURE_CMD_CALIBRATE); });
    // Joined before the result is read, so the plain int needs no lock. The initial -1 differs
    // from both answers a command gives here, so 0 proves that the call returned.
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(hook.ui->calls.empty());
}

// A damaged calibration file of some megabytes (a thousand table entries behind a
// mass of broken lines) is read once at start: the program opens at once with the
// entries it can use, first of each name winning as the reader always did. The
// deadline only tells a frozen start from a working one (rescanning the file for
// each of the 3,000 look-ups took over a minute).
TEST(MensoriaCalibration, ADamagedMegabyteFileIsReadOnceAtStart)
{
    QByteArray text = "[Calibration]\r\nPerPixel=0.5\r\nUnit=\"um\"\r\n[Table]\r\nCount=1000\r\n";
    // These lines hold no equals sign and sit between Count and the entries, so the reader has to
    // get past all of them to find the table.
    const QByteArray junk = "\x01\x02 no key here\r\n";
    while (text.size() < 4400 * 1024) text += junk;
    for (int i = 0; i < 1000; ++i) {
        const QByteArray n = QByteArray::number(i);
        // The key is in lower case here and capitalised in the first section, so look-ups must
        // ignore case. The factor is i + 1, which makes entry 999 read 1000.
        text += "Name" + n + "=\"Objective " + n + "\"\r\nperpixel" + n + "=" + QByteArray::number(i + 1) +
                "\r\nUnit" + n + "=um\r\n";
    }
    // A second Name0 at the end of the file; entry 0 must still be called Objective 0.
    text += "Name0=\"shadowed\"\r\n";
    QFile file(GetDataFolder() + QStringLiteral("MensoriaCalibration.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    // A frozen start is left behind on its own thread rather than waited for.
    using Result = std::pair<float, std::vector<CalibrationEntry>>;
    // Shared with the thread, because the test may return at the deadline while the thread still
    // runs; its own copy keeps the promise alive. A future taken from a promise does not wait when
    // destroyed, unlike one from std::async.
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> made = promise->get_future();
    std::thread([promise] {
        CVexoMeasure m(nullptr);
        promise->set_value({m.GetperPixelLength(), m.GetCalibrationTable()});
    }).detach();
    // Must stop the test on a timeout, since get() below would otherwise wait for the frozen
    // start.
    ASSERT_EQ(made.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the start froze";
    const auto [perPixel, table] = made.get();
    EXPECT_FLOAT_EQ(perPixel, 0.5f);
    ASSERT_EQ(table.size(), 1000u);
    EXPECT_EQ(table[0].name, QStringLiteral("Objective 0"));
    EXPECT_DOUBLE_EQ(table[999].perPixel, 1000.0);
    EXPECT_EQ(table[999].unit, QStringLiteral("um"));
}

} // namespace
