// Widget dialogs of the measurement library.
#include "mensoria/WidgetMensoriaUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Appends the button box below whatever the layout already holds, so callers add their content
// first. The two connections make exec() return Accepted or Rejected. The dialog owns the box, and
// the returned pointer lets a caller adjust single buttons.
QDialogButtonBox* AddButtons(QDialog& dialog, QLayout* layout, QDialogButtonBox::StandardButtons buttons)
{
    auto* box = new QDialogButtonBox(buttons, &dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);
    return box;
}

QDoubleSpinBox* NumberField(QWidget* parent, const char* name, double minimum, double maximum, int decimals, double value)
{
    auto* field = new QDoubleSpinBox(parent);
    field->setObjectName(QLatin1String(name));
    field->setRange(minimum, maximum);
    field->setDecimals(decimals);
    // The value goes in last because a new spin box spans 0 to 99.99 with two decimals, and
    // setValue clamps and rounds to the limits in force: 250.1234 set first would become 99.99.
    // With the "pixels" limits it becomes 250.123, and a 0 becomes 0.001.
    field->setValue(value);
    return field;
}

// The item has no owner until setItem hands it to the table, which then deletes it.
QTableWidgetItem* Cell(const QString& text, bool editable)
{
    auto* item = new QTableWidgetItem(text);
    // Clearing just this flag leaves the cell selectable.
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

// The arguments supply the starting values and are written only after OK, so on cancel the
// caller's values stay as they were.
bool WidgetMensoriaUi::Calibrate(double& pixels, double& length, QString& unit)
{
    // The dialog lives on the stack and owns its widgets, so the fields can still be read after
    // exec() and go away on return. With no active window the parent is null and the dialog stands
    // alone.
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Calibrate"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto* pixelField = NumberField(&dialog, "pixels", 0.001, 1e7, 3, pixels);
    auto* lengthField = NumberField(&dialog, "length", 1e-6, 1e9, 6, length);
    auto* unitField = new QComboBox(&dialog);
    unitField->setObjectName(QStringLiteral("unit"));
    // Editable, so a unit outside the list can be typed, and setCurrentText below can show one
    // that matches no entry.
    unitField->setEditable(true);
    unitField->addItems({QStringLiteral("nm"), QStringLiteral("um"), QStringLiteral("mm"), QStringLiteral("cm"),
                         QStringLiteral("m"), QStringLiteral("px")});
    unitField->setCurrentText(unit);
    form->addRow(QStringLiteral("Length in pixels"), pixelField);
    form->addRow(QStringLiteral("Real length"), lengthField);
    form->addRow(QStringLiteral("Unit"), unitField);
    QDialogButtonBox* buttons = AddButtons(dialog, layout, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // A calibration needs a unit to show beside its values.
    QObject::connect(unitField, &QComboBox::editTextChanged, ok,
                     [ok](const QString& text) { ok->setEnabled(!text.trimmed().isEmpty()); });
    // The connection reports later edits only, and the unit was filled in before it existed, so
    // the starting state is set here. A unit of blanks alone opens with OK disabled.
    ok->setEnabled(!unit.trimmed().isEmpty());
    if (dialog.exec() != QDialog::Accepted) return false;
    pixels = pixelField->value();
    length = lengthField->value();
    unit = unitField->currentText().trimmed();
    return true;
}

// Edits happen in the grid alone; table and chosen are replaced together after Apply and stay
// untouched on cancel.
bool WidgetMensoriaUi::CalibrateTable(std::vector<CalibrationEntry>& table, int& chosen)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Calibrate Table"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* grid = new QTableWidget(0, 3, &dialog);
    grid->setObjectName(QStringLiteral("table"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Length per pixel"), QStringLiteral("Unit")});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    auto addRow = [grid](const CalibrationEntry& e) {
        // The count before the insertion is the index of the new last row.
        const int row = grid->rowCount();
        grid->insertRow(row);
        grid->setItem(row, 0, Cell(e.name, true));
        // Ten significant digits are kept, and Apply parses this text back, so 0.12345678901
        // returns as 0.123456789 even if nobody edited it.
        grid->setItem(row, 1, Cell(QString::number(e.perPixel, 'g', 10), true));
        grid->setItem(row, 2, Cell(e.unit, true));
    };
    for (const CalibrationEntry& e : table) addRow(e);
    // An index outside the table, such as -1, opens the dialog with no row selected.
    if (chosen >= 0 && chosen < grid->rowCount()) grid->selectRow(chosen);
    layout->addWidget(grid);

    auto* rowButtons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add"), &dialog);
    auto* remove = new QPushButton(QStringLiteral("Remove"), &dialog);
    rowButtons->addWidget(add);
    rowButtons->addWidget(remove);
    rowButtons->addStretch();
    layout->addLayout(rowButtons);
    QObject::connect(add, &QPushButton::clicked, grid, [grid, addRow] {
        addRow(CalibrationEntry{QStringLiteral("New"), 1.0, QStringLiteral("um")});
        grid->selectRow(grid->rowCount() - 1);
    });
    QObject::connect(remove, &QPushButton::clicked, grid, [grid] {
        // currentRow() is -1 when no cell is current, and then nothing is removed.
        if (grid->currentRow() >= 0) grid->removeRow(grid->currentRow());
    });
    QDialogButtonBox* buttons = AddButtons(dialog, layout, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Apply"));
    if (dialog.exec() != QDialog::Accepted) return false;

    std::vector<CalibrationEntry> edited;
    for (int row = 0; row < grid->rowCount(); ++row) {
        auto text = [grid, row](int column) { return grid->item(row, column) ? grid->item(row, column)->text() : QString(); };
        bool ok = false;
        const double perPixel = text(1).trimmed().toDouble(&ok);
        // A length that does not parse becomes NaN and its row is kept, so grid rows and entries
        // share one index. With "abc" in the second of three rows, entry 1 holds NaN and a chosen
        // value of 2 still means the third.
        edited.push_back(CalibrationEntry{text(0).trimmed(), ok ? perPixel : NAN, text(2).trimmed()});
    }
    const QList<QTableWidgetItem*> selected = grid->selectedItems();
    // A selected row yields several items, all with the same row number, so the first is enough.
    // No selection gives -1.
    chosen = selected.isEmpty() ? -1 : selected.front()->row();
    table = std::move(edited);
    return true;
}

bool WidgetMensoriaUi::Decimal(int& decimals)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Decimal"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto* field = new QSpinBox(&dialog);
    field->setObjectName(QStringLiteral("decimals"));
    // The range also clamps the incoming value: 8 shows as 6, and OK then writes back 6.
    field->setRange(0, 6);
    field->setValue(decimals);
    form->addRow(QStringLiteral("Decimal places"), field);
    AddButtons(dialog, layout, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    if (dialog.exec() != QDialog::Accepted) return false;
    decimals = field->value();
    return true;
}

void WidgetMensoriaUi::ShowMeasurementList(const std::vector<MeasureRow>& rows)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Measurements List"));
    auto* layout = new QVBoxLayout(&dialog);
    // The rows are created up front because setItem needs an existing row.
    auto* grid = new QTableWidget(static_cast<int>(rows.size()), 5, &dialog);
    grid->setObjectName(QStringLiteral("list"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Layer"), QStringLiteral("Type"), QStringLiteral("Value"),
                                     QStringLiteral("Unit"), QStringLiteral("Label")});
    grid->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const MeasureRow& row = rows[r];
        grid->setItem(r, 0, Cell(row.layerName, false));
        grid->setItem(r, 1, Cell(row.kind, false));
        // Fixed four decimals, whatever the size: 12.5 shows as 12.5000 and 0.00004 as 0.0000.
        grid->setItem(r, 2, Cell(QString::number(row.value, 'f', 4), false));
        grid->setItem(r, 3, Cell(row.unit, false));
        grid->setItem(r, 4, Cell(row.label, false));
    }
    layout->addWidget(grid);
    // Close has the reject role, so it ends the dialog through the rejected connection; the result
    // of exec() carries no meaning here.
    AddButtons(dialog, layout, QDialogButtonBox::Close);
    dialog.resize(520, 320);
    dialog.exec();
}

bool WidgetMensoriaUi::AnnotationText(QString& text)
{
    bool ok = false;
    const QString entered = QInputDialog::getText(QApplication::activeWindow(), QStringLiteral("Annotate"),
                                                  QStringLiteral("Text"), QLineEdit::Normal, text, &ok);
    // getText returns an empty string on cancel, so only ok tells that apart from a text cleared
    // on purpose, which is accepted and stored as empty.
    if (!ok) return false;
    text = entered;
    return true;
}
