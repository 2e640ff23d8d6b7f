// The widget dialogs of the measurement library, driven as a user would: fields
// filled, OK or Cancel pressed.
#include "MensoriaTestKit.h"
#include "mensoria/WidgetMensoriaUi.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/ModalDialogs.h"
#include "testsupport/TestSupport.h"

#include "platform/Paths.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QInputDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace mensoriatest;

namespace {

// Press finds the dialog's button box and clicks the button itself, so the dialog's own OK and
// Cancel wiring runs, which a direct accept() would bypass. A failed ASSERT returns from Press
// only; the calling handler carries on.
void Press(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->button(which), nullptr);
    box->button(which)->click();
}

TEST(MensoriaWidgets, CalibrateDialog)
{
    WidgetMensoriaUi ui;
    // The answer is set up before Calibrate is called, because that call returns only when the
    // dialog is finished.
    testsupport::WhenModalShows([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Calibrate"));
        EXPECT_DOUBLE_EQ(d.findChild<QDoubleSpinBox*>(QStringLiteral("pixels"))->value(), 50.0);
        d.findChild<QDoubleSpinBox*>(QStringLiteral("length"))->setValue(12.5);
        auto* unit = d.findChild<QComboBox*>(QStringLiteral("unit"));
        auto* box = d.findChild<QDialogButtonBox*>();
        // Three spaces count as no unit, so OK must be disabled and not merely ignored.
        unit->setCurrentText(QStringLiteral("   "));
        EXPECT_FALSE(box->button(QDialogButtonBox::Ok)->isEnabled()) << "a unit is needed";
        unit->setCurrentText(QStringLiteral("mm"));
        // click() does nothing on a disabled button, so this step also needs OK to have come back
        // once "mm" was entered.
        Press(d, QDialogButtonBox::Ok);
    });
    // The three variables go in as the dialog's starting values and come back as the user's
    // answers: length enters as 50 and returns as 12.5.
    double pixels = 50;
    double length = 50;
    QString unit = QStringLiteral("px");
    ASSERT_TRUE(ui.Calibrate(pixels, length, unit));
    EXPECT_DOUBLE_EQ(pixels, 50.0);
    EXPECT_DOUBLE_EQ(length, 12.5);
    EXPECT_EQ(unit, QStringLiteral("mm"));

    testsupport::WhenModalShows([](QDialog& d) { Press(d, QDialogButtonBox::Cancel); });
    EXPECT_FALSE(ui.Calibrate(pixels, length, unit));
}

TEST(MensoriaWidgets, CalibrateTableDialog)
{
    WidgetMensoriaUi ui;
    testsupport::WhenModalShows([](QDialog& d) {
        auto* grid = d.findChild<QTableWidget*>(QStringLiteral("table"));
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("10x"));
        // A lambda called on the spot, finding the button by its caption. The cast on the null
        // return is needed because both returns must have the same type for the lambda's return
        // type to be deduced.
        auto* add = [&] {
            for (auto* b : d.findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Add")) return b;
            return static_cast<QPushButton*>(nullptr);
        }();
        ASSERT_NE(add, nullptr);
        add->click();
        // Only name and scale are filled in. The unit cell is left alone, yet the result must read
        // "um", so the new row has to bring its unit with it.
        grid->item(1, 0)->setText(QStringLiteral("40x"));
        grid->item(1, 1)->setText(QStringLiteral("0.16"));
        // The selected row is what comes back in chosen, which starts at 0 and must end at 1.
        grid->selectRow(1);
        Press(d, QDialogButtonBox::Ok);
    });
    std::vector<CalibrationEntry> table = {{QStringLiteral("10x"), 0.65, QStringLiteral("um")}};
    int chosen = 0;
    ASSERT_TRUE(ui.CalibrateTable(table, chosen));
    // ASSERT rather than EXPECT, since the checks below index table[1].
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].name, QStringLiteral("40x"));
    EXPECT_DOUBLE_EQ(table[1].perPixel, 0.16);
    EXPECT_EQ(table[1].unit, QStringLiteral("um"));
    EXPECT_EQ(chosen, 1);
}

TEST(MensoriaWidgets, DecimalListAndAnnotationDialogs)
{
    WidgetMensoriaUi ui;
    testsupport::WhenModalShows([](QDialog& d) {
        d.findChild<QSpinBox*>(QStringLiteral("decimals"))->setValue(9); // clamped to 6
        Press(d, QDialogButtonBox::Ok);
    });
    int decimals = 2;
    ASSERT_TRUE(ui.Decimal(decimals));
    EXPECT_EQ(decimals, 6);

    MeasureRow row;
    row.layerName = QStringLiteral("Layer01");
    row.kind = QStringLiteral("Line");
    row.value = 25;
    row.unit = QStringLiteral("um");
    row.label = QStringLiteral("25.00 um");
    QString shown;
    // The cells are copied into shown while the dialog is open and compared after it closes. If
    // the handler never ran, shown would stay empty and the comparison would fail. Column 4 holds
    // the ready-made label, not the bare value 25.
    testsupport::WhenModalShows([&shown](QDialog& d) {
        auto* grid = d.findChild<QTableWidget*>(QStringLiteral("list"));
        shown = grid->item(0, 0)->text() + u'|' + grid->item(0, 1)->text() + u'|' + grid->item(0, 4)->text();
        Press(d, QDialogButtonBox::Close);
    });
    ui.ShowMeasurementList({row});
    EXPECT_EQ(shown, QStringLiteral("Layer01|Line|25.00 um"));

    testsupport::WhenModalShows([](QDialog& d) {
        // This prompt is a QInputDialog, so it is answered through its own interface instead of
        // Press; the cast gives null for any other kind of dialog.
        auto* input = qobject_cast<QInputDialog*>(&d);
        ASSERT_NE(input, nullptr);
        input->setTextValue(QStringLiteral("Nucleus"));
        input->accept();
    });
    QString text;
    ASSERT_TRUE(ui.AnnotationText(text));
    EXPECT_EQ(text, QStringLiteral("Nucleus"));
}

// The program's set-up: the widget hook installed, the library's calibrate command
// opens the real dialog.
TEST(MensoriaWidgets, CalibrateCommandRunsTheInstalledDialog)
{
    InstallMensoriaUi(std::make_shared<WidgetMensoriaUi>());
    CVexoMeasure m(nullptr);
    testsupport::WhenModalShows([](QDialog& d) {
        d.findChild<QDoubleSpinBox*>(QStringLiteral("pixels"))->setValue(200);
        d.findChild<QDoubleSpinBox*>(QStringLiteral("length"))->setValue(50);
        d.findChild<QComboBox*>(QStringLiteral("unit"))->setCurrentText(QStringLiteral("um"));
        Press(d, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(m.MenuItemEvent(MEASURE_CMD_CALIBRATE), 1);
    // The hook outlives the test object, so it is taken out again before the checks.
    InstallMensoriaUi(nullptr);
    // 50 um over 200 pixels gives 0.25 um per pixel.
    EXPECT_FLOAT_EQ(m.GetperPixelLength(), 0.25f);
    EXPECT_EQ(m.GetFathomType(), QStringLiteral("um"));
}

// A new calibration the full disk cannot keep: it holds for the session, the user
// is told it will not outlive the program, and the file keeps the old one.
TEST(MensoriaWidgets, ACalibrationTheDiskCannotKeepIsReported)
{
    // One command, the answer given to its dialog, and the calibration that must be in force
    // afterwards.
    struct Case {
        const char* name;
        UINT command;
        std::function<void(QDialog&)> answer;
        float perPixel;
        const char* unit;
    };
    // Each case ends in a different calibration: 50 / 100 = 0.5 um, the stored table entry's 0.25
    // mm, and the untouched starting 2.0 nm, since Decimal changes only the number of places.
    const Case cases[] = {
        {"Calibrate", MEASURE_CMD_CALIBRATE,
         [](QDialog& d) {
             d.findChild<QDoubleSpinBox*>(QStringLiteral("pixels"))->setValue(100);
             d.findChild<QDoubleSpinBox*>(QStringLiteral("length"))->setValue(50);
             d.findChild<QComboBox*>(QStringLiteral("unit"))->setCurrentText(QStringLiteral("um"));
             Press(d, QDialogButtonBox::Ok);
         },
         0.5f, "um"},
        {"CalibrateTable", MEASURE_CMD_CALIBRATE_TABLE,
         [](QDialog& d) {
             auto* grid = d.findChild<QTableWidget*>(QStringLiteral("table"));
             grid->selectRow(0);
             Press(d, QDialogButtonBox::Ok);
         },
         0.25f, "mm"},
        {"Decimal", MEASURE_CMD_DECIMAL,
         [](QDialog& d) {
             d.findChild<QSpinBox*>(QStringLiteral("decimals"))->setValue(4);
             Press(d, QDialogButtonBox::Ok);
         },
         2.0f, "nm"},
    };
    InstallMensoriaUi(std::make_shared<WidgetMensoriaUi>());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = GetDataFolder() + QStringLiteral("MensoriaCalibration.ini");
        // Every case starts without a file, so nothing stored by the previous one is carried over.
        QFile::remove(path);
        CVexoMeasure m(nullptr);
        ASSERT_TRUE(m.SetCalibration(2.0, QStringLiteral("nm")));
        // One table entry to choose.
        {
            testsupport::WhenModalShows([](QDialog& d) {
                for (auto* b : d.findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("Add")) b->click();
                auto* grid = d.findChild<QTableWidget*>(QStringLiteral("table"));
                grid->item(0, 0)->setText(QStringLiteral("40x"));
                grid->item(0, 1)->setText(QStringLiteral("0.25"));
                grid->item(0, 2)->setText(QStringLiteral("mm"));
                // With no row selected, OK stores the entry without applying it, as the 2.0
                // checked below confirms. Otherwise 0.25 mm would already be in force and the
                // CalibrateTable case would prove nothing.
                grid->clearSelection();
                Press(d, QDialogButtonBox::Ok);
            });
            ASSERT_EQ(m.MenuItemEvent(MEASURE_CMD_CALIBRATE_TABLE), 1);
            ASSERT_FLOAT_EQ(m.GetperPixelLength(), 2.0f);
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The snapshot is taken after the set-up has been saved and before the limit applies, so
        // it is the content that must survive.
        const QByteArray before = file.readAll();
        file.close();
        // Messages from the set-up are dropped, so that the single one expected later can only
        // come from the command under test.
        testsupport::Ui().Clear();

        testsupport::WhenModalShows(c.answer);
        {
            // The limit object lives for this block only, covering the command and nothing after
            // it. The command still returns 1: the new setting was taken, though it could not be
            // stored.
            testsupport::FileSizeLimit full(16);
            EXPECT_EQ(m.MenuItemEvent(c.command), 1);
        }
        EXPECT_FLOAT_EQ(m.GetperPixelLength(), c.perPixel) << "in force for the session";
        EXPECT_EQ(m.GetFathomType(), QLatin1String(c.unit));
        const QStringList messages = testsupport::Ui().MessageTexts();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(path)) << messages[0].toStdString();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Comparing all bytes also catches a file that was cut short or partly overwritten.
        EXPECT_EQ(file.readAll(), before) << "the old file stays whole";
        file.close();
    }
    InstallMensoriaUi(nullptr);
}

} // namespace
