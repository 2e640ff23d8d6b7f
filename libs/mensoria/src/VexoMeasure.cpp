// The measurement object: locking, drawing, tools, calibration, counters, layers.
// Each call takes the lock for its step on the state and runs what the step leaves
// (repaint, cursor, count notification, dialog) after letting go of it.
#include "mensoria/VexoMeasure.h"

#include "CounterCsv.h"
#include "MeasureDraw.h"
#include "MeasureState.h"
#include "mensoria/MensoriaUi.h"
#include "platform/UiServices.h"
#include "platform/WindowRegistry.h"

#include <QFontMetricsF>
#include <QMetaObject>
#include <QPainter>
#include <QVariant>

#include <cmath>

using namespace mensoria;

// Joins the public measurement calls to one private state holding tools, layers, calibration and
// counters. Mouse points are turned into image pixels and handed to the state's mouse steps, which
// work on the layers that drawing, hit tests, rows and files read. Dialog commands copy what they
// need, ask the user with the lock free, then check the answer and store it. The lock is a plain
// std::mutex, so code holding it must not call a public method that takes it again. A change of
// unit or decimals also bumps the label generation, so cached labels are built anew.
struct CVexoMeasure::State : MeasureState {};

namespace {

// Call with m_lock released: code reached from here may call back into the object. A null window
// skips repaint and cursor, and a null counter window skips the posts.
void RunEffects(const MeasureEffects& fx)
{
    if (fx.window && (fx.repaint || fx.cursor)) {
        VisitWindow(fx.window, [&](MessageReceiver& receiver) {
            QObject* object = receiver.WindowObject();
            if (!object) return;
            // QWidget::update: queued when called off the window's thread.
            if (fx.repaint) QMetaObject::invokeMethod(object, "update");
            if (fx.cursor) {
                // The queued lambda runs after fx is gone, so it carries its own copy of the
                // cursor. Naming the object as context drops the call if the object is destroyed
                // first.
                const QCursor cursor = fx.cursorShape;
                QMetaObject::invokeMethod(
                    object, [object, cursor] { object->setProperty("cursor", QVariant::fromValue(cursor)); },
                    Qt::QueuedConnection);
            }
        });
    }
    if (fx.counterWindow)
        for (WPARAM w : fx.counterPosts) PostMessage(fx.counterWindow, WM_COUNTER_UPDATE, w, 0);
}

bool UsableScale(double scale)
{
    // Rules out NaN, infinity, zero and negative zooms, because the scale is a divisor: the hit
    // tolerance is 4 / scale, which gives 2 image pixels at zoom 2.
    return std::isfinite(scale) && scale >= 1e-3 && scale <= 1e4;
}

// The caller holds the lock. The context is taken by value so that the font descent can be filled
// in here without touching the caller's copy.
void DrawLayers(DrawContext context, const MeasureState& s, bool interactive)
{
    QPainter* painter = context.painter;
    if (!painter || !painter->isActive()) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Width 0 makes a cosmetic pen: one device pixel wide whatever the painter's transform.
    painter->setPen(QPen(ItemColor(), 0));
    painter->setBrush(Qt::NoBrush);
    painter->setFont(LabelFont());
    // Measured after setFont, since it reads the font back from the painter.
    context.labelDescent = QFontMetricsF(painter->font()).descent();
    for (int l = 0; l < static_cast<int>(s.set.layers.size()); ++l) {
        const MeasureLayer& layer = s.set.layers[l];
        if (!layer.visible) continue;
        // An item counts as selected when both indices match. With nothing selected they are -1
        // and match no item.
        for (int i = 0; i < static_cast<int>(layer.items.size()); ++i)
            DrawItem(context, layer.items[i], interactive && l == s.selLayer && i == s.selIndex);
    }
    if (interactive && s.pending) DrawPending(context, *s.pending);
    if (s.scaleLine) DrawScaleBar(context);
    painter->restore();
}

// Pixel length of the line the calibration dialog starts from: the selected line, or
// the last line drawn; 100 without one.
double ReferencePixels(MeasureState& s)
{
    if (const MeasureItem* item = s.Selected(); item && item->kind == ItemKind::Line) return RawValue(*item);
    // Searches from the last layer back and from each layer's last item back, hidden layers
    // included. A line in layer 2 is therefore taken before any line in layer 0.
    for (auto layer = s.set.layers.rbegin(); layer != s.set.layers.rend(); ++layer)
        for (auto item = layer->items.rbegin(); item != layer->items.rend(); ++item)
            if (item->kind == ItemKind::Line) return RawValue(*item);
    // A nonzero default gives the dialog a length to start from: at 0.5 units per pixel it opens
    // with 50.
    return 100.0;
}

// A calibration that could not be written still holds for this session; the user
// must learn that it will be gone after a restart.
void TellNotKept(const QString& cause)
{
    // Both texts go into one arg() call, so a percent sign in the path is not taken for a
    // placeholder. The box is modal, so call this without the lock.
    AfxMessageBox(QStringLiteral("The calibration could not be saved to %1: %2\n"
                                 "It applies only until the program ends.")
                      .arg(CalibrationPath(), cause),
                  MB_OK | MB_ICONWARNING);
}

} // namespace

// No lock is needed, as no other thread can know the object yet. The tool cursors are left to
// CreateCursor().
CVexoMeasure::CVexoMeasure(HWND view) : d(std::make_unique<State>())
{
    d->window = view;
    d->calibration = LoadCalibration();
    m_targetKind = MEASURE_TARGET_VIEW;
}

// Defined here because State is a complete type in this file and can be destroyed.
CVexoMeasure::~CVexoMeasure() = default;

// --- Object and target ------------------------------------------------------------------

void CVexoMeasure::CreateCursor()
{
    MeasureEffects fx;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (d->released) return;
        // Built before the cursor is chosen, so that the tool's own shape can be shown instead of
        // the arrow.
        d->cursors.Build();
        fx = d->Effects();
        d->ShowToolCursor(fx);
    }
    RunEffects(fx);
}

void CVexoMeasure::ReleaseSingleton()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Nothing here sets this back. CreateCursor, SetMeasureWnd and SetCompteursWnd test it, so no
    // window or cursor is attached again, while layers and calibration stay readable.
    d->released = true;
    d->window = nullptr;
    d->counterWindow = nullptr;
    d->pending.reset();
    d->cursors.Release();
}

void CVexoMeasure::SetMeasureWnd(HWND wnd, int kind)
{
    MeasureEffects fx;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (d->released) return;
        d->window = wnd;
        m_targetKind = kind;
        // Taken after the new window is stored, so that cursor and repaint go to that window and
        // not to the former one.
        fx = d->Effects();
        d->ShowToolCursor(fx);
        d->Repaint(fx);
    }
    RunEffects(fx);
}

// --- Input and drawing ----------------------------------------------------------------------

void CVexoMeasure::OnLButtonDown(POINT point)
{
    MeasureEffects fx;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        fx = d->Effects();
        d->Down(d->ToImage(point), fx);
    }
    RunEffects(fx);
}

// Works in two locked steps with the text dialog between them. The first ends the mouse action and
// may yield an annotation without text; the second adds it to the layers once the user has typed
// something.
void CVexoMeasure::OnLButtonUp(POINT point)
{
    MeasureEffects fx;
    std::optional<MeasureItem> annotation;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        fx = d->Effects();
        annotation = d->Up(d->ToImage(point), fx);
    }
    // Run before the dialog opens, so the view does not wait for the user's answer to be
    // repainted.
    RunEffects(fx);
    if (!annotation || !IsGuiThread()) return;
    const std::shared_ptr<MensoriaUi> ui = GetMensoriaUi();
    QString text;
    // No hook, a cancelled dialog or an empty text drops the annotation; it has not been added to
    // a layer yet.
    if (!ui || !ui->AnnotationText(text) || text.isEmpty()) return;
    annotation->text = text;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Fetched again because the window may have been changed or released while the dialog was
        // open.
        fx = d->Effects();
        d->Commit(std::move(*annotation), fx);
    }
    RunEffects(fx);
}

void CVexoMeasure::OnLButtonDblClk(POINT point)
{
    MeasureEffects fx;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        fx = d->Effects();
        d->DoubleClick(d->ToImage(point), fx);
    }
    RunEffects(fx);
}

void CVexoMeasure::OnMouseMove(POINT point)
{
    MeasureEffects fx;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        fx = d->Effects();
        d->Move(d->ToImage(point), fx);
    }
    RunEffects(fx);
}

// An unusable zoom is ignored and the former one stays. No repaint is asked for, so the caller has
// to redraw the view itself.
void CVexoMeasure::SetScale(float zoom)
{
    if (!UsableScale(zoom)) return;
    std::lock_guard<std::mutex> lock(m_lock);
    d->scale = zoom;
}

float CVexoMeasure::GetScale() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return d->scale;
}

// Interactive drawing at the stored zoom, with the selection and the unfinished item. The lock is
// held until painting ends, so the layers cannot change under the painter.
void CVexoMeasure::DrawAllUnit(QPainter* painter, POINT origin)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const DrawContext context{painter, QPointF(origin.x, origin.y), d->scale, d->Format(), d->labelGeneration};
    DrawLayers(context, *d, true);
}

// Draws at the caller's scale and leaves the stored zoom alone. The selection mark and the
// unfinished item are left out; the scale bar is still drawn when switched on.
void CVexoMeasure::DrawAllUnit(QPainter* painter, POINT origin, float scale)
{
    if (!UsableScale(scale)) return;
    std::lock_guard<std::mutex> lock(m_lock);
    const DrawContext context{painter, QPointF(origin.x, origin.y), scale, d->Format(), d->labelGeneration};
    DrawLayers(context, *d, false);
}

BOOL CVexoMeasure::HasVisibleItems()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The scale bar counts as something to draw even when all layers are empty. An unfinished item
    // does not count.
    if (d->scaleLine) return TRUE;
    for (const MeasureLayer& layer : d->set.layers)
        if (layer.visible && !layer.items.empty()) return TRUE;
    return FALSE;
}

// --- Tools ----------------------------------------------------------------------------------

int CVexoMeasure::MenuItemEvent(UINT code)
{
    // The dialog commands are handled first and without the lock, because they take it themselves.
    switch (code) {
    case MEASURE_CMD_CALIBRATE: return RunCalibrate();
    case MEASURE_CMD_CALIBRATE_TABLE: return RunCalibrateTable();
    case MEASURE_CMD_DECIMAL: return RunDecimal();
    case MEASURE_CMD_LIST: return RunList();
    default: break;
    }
    // Select and delete are tested by name, apart from the commands that stand for an item kind.
    // An unknown code returns 0 and leaves the current tool as it is.
    if (code != MEASURE_CMD_SELECT && code != MEASURE_CMD_DELETE && !KindOfCommand(code)) return 0;
    MeasureEffects fx;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        fx = d->Effects();
        d->SwitchTool(code, fx);
    }
    RunEffects(fx);
    return 1;
}

UINT CVexoMeasure::GetCurSelItem()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (d->tool == MEASURE_CMD_DELETE) return MEASURE_ITEM_DELETE;
    const auto kind = KindOfCommand(d->tool);
    return kind ? Info(*kind).item : MEASURE_ITEM_SELECT;
}

void CVexoMeasure::SetKeepItem(int keep)
{
    std::lock_guard<std::mutex> lock(m_lock);
    d->keep = keep != 0;
}

void CVexoMeasure::ScaleLine(int show)
{
    MeasureEffects fx;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        fx = d->Effects();
        d->scaleLine = show != 0;
        d->Repaint(fx);
    }
    RunEffects(fx);
}

void CVexoMeasure::DeleteAllUnit()
{
    MeasureEffects fx;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        fx = d->Effects();
        // The layers themselves stay, with their names and visibility; hidden ones are emptied
        // too.
        for (MeasureLayer& layer : d->set.layers) layer.items.clear();
        d->pending.reset();
        d->pendingLineDone = false;
        // The selection and the open count are indices into the lists just emptied, so they must
        // go as well.
        d->ClearSelection();
        d->Repaint(fx);
    }
    RunEffects(fx);
}

// --- Calibration ----------------------------------------------------------------------------

float CVexoMeasure::GetperPixelLength()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<float>(d->calibration.perPixel);
}

QString CVexoMeasure::GetFathomType()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return d->calibration.unit;
}

bool CVexoMeasure::SetCalibration(double perPixel, const QString& unit)
{
    return SetCalibrationKept(perPixel, unit, nullptr);
}

// Returns false both for a rejected value and for one that is in use but could not be saved. A
// caller that must tell these apart checks the value beforehand, as RunCalibrate does.
bool CVexoMeasure::SetCalibrationKept(double perPixel, const QString& unit, QString* cause)
{
    const QString name = unit.trimmed();
    if (!IsUsableCalibration(perPixel, name)) return false;
    MeasureEffects fx;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        fx = d->Effects();
        d->calibration.perPixel = perPixel;
        d->calibration.unit = name;
        // Labels are cached per generation; without this they would keep showing the old unit.
        d->RefreshLabels();
        d->Repaint(fx);
    }
    RunEffects(fx);
    return KeepCalibration(cause);
}

bool CVexoMeasure::KeepCalibration(QString* cause)
{
    CalibrationStore store;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Copied under the lock and written outside it, so that a slow disk does not hold up
        // drawing or mouse input.
        store = d->calibration;
    }
    return SaveCalibration(store, cause);
}

std::vector<CalibrationEntry> CVexoMeasure::GetCalibrationTable() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return d->calibration.table;
}

int CVexoMeasure::GetDecimals() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return d->calibration.decimals;
}

bool CVexoMeasure::SetDecimals(int decimals)
{
    return SetDecimalsKept(decimals, nullptr);
}

bool CVexoMeasure::SetDecimalsKept(int decimals, QString* cause)
{
    if (decimals < 0 || decimals > kMaxDecimals) return false;
    MeasureEffects fx;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        fx = d->Effects();
        d->calibration.decimals = decimals;
        d->RefreshLabels();
        d->Repaint(fx);
    }
    RunEffects(fx);
    return KeepCalibration(cause);
}

int CVexoMeasure::RunCalibrate()
{
    const std::shared_ptr<MensoriaUi> ui = IsGuiThread() ? GetMensoriaUi() : nullptr;
    if (!ui) return 0;
    double pixels = 0.0;
    double length = 0.0;
    QString unit;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Values are copied out, not a pointer to the line, because the layers may change while
        // the dialog is open.
        pixels = ReferencePixels(*d);
        length = pixels * d->calibration.perPixel;
        unit = d->calibration.unit;
    }
    if (!ui->Calibrate(pixels, length, unit)) return 0;
    // Written as a negated test so that NaN is refused along with zero and negative lengths.
    if (!(pixels > 0.0) || !std::isfinite(pixels)) return 0;
    // Units per pixel: a line of 200 pixels entered as 50 units gives 0.25.
    const double perPixel = length / pixels;
    // Checked here as well, so that a false from SetCalibrationKept can mean nothing but a failed
    // save.
    if (!IsUsableCalibration(perPixel, unit.trimmed())) return 0;
    QString cause;
    if (!SetCalibrationKept(perPixel, unit, &cause)) TellNotKept(cause);
    return 1;
}

int CVexoMeasure::RunCalibrateTable()
{
    const std::shared_ptr<MensoriaUi> ui = IsGuiThread() ? GetMensoriaUi() : nullptr;
    if (!ui) return 0;
    std::vector<CalibrationEntry> table;
    int chosen = -1;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        table = d->calibration.table;
        // Preselects the row equal to the calibration in use. There is no break, so the last of
        // several equal rows wins, and -1 remains when none fits.
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i].perPixel == d->calibration.perPixel && table[i].unit == d->calibration.unit)
                chosen = static_cast<int>(i);
    }
    if (!ui->CalibrateTable(table, chosen)) return 0;
    std::optional<CalibrationEntry> apply;
    // Copied before the rows are filtered, because dropping one shifts the indices: with rows A,
    // an unusable one and C, row 2 is C here but would be at index 1 in kept.
    if (chosen >= 0 && chosen < static_cast<int>(table.size())) apply = table[chosen];
    std::vector<CalibrationEntry> kept;
    for (CalibrationEntry& e : table) {
        e.unit = e.unit.trimmed();
        if (IsUsableCalibration(e.perPixel, e.unit)) kept.push_back(e);
    }
    MeasureEffects fx;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        fx = d->Effects();
        // The edited table is stored even when no row was chosen; the calibration in use then
        // stays as it was.
        d->calibration.table = kept;
        if (apply && IsUsableCalibration(apply->perPixel, apply->unit.trimmed())) {
            d->calibration.perPixel = apply->perPixel;
            d->calibration.unit = apply->unit.trimmed();
            d->RefreshLabels();
            d->Repaint(fx);
        }
    }
    RunEffects(fx);
    QString cause;
    if (!KeepCalibration(&cause)) TellNotKept(cause);
    // A failed save still returns 1, since the new values hold for this session.
    return 1;
}

int CVexoMeasure::RunDecimal()
{
    const std::shared_ptr<MensoriaUi> ui = IsGuiThread() ? GetMensoriaUi() : nullptr;
    if (!ui) return 0;
    int decimals = GetDecimals();
    // The range is tested here too, so a false from SetDecimalsKept below points to the save
    // alone.
    if (!ui->Decimal(decimals) || decimals < 0 || decimals > kMaxDecimals) return 0;
    QString cause;
    if (!SetDecimalsKept(decimals, &cause)) TellNotKept(cause);
    return 1;
}

int CVexoMeasure::RunList()
{
    const std::shared_ptr<MensoriaUi> ui = IsGuiThread() ? GetMensoriaUi() : nullptr;
    if (!ui) return 0;
    // The rows are a snapshot made under the lock, which is free again before the list is shown.
    ui->ShowMeasurementList(GetMeasureRows());
    return 1;
}

// --- Counters ---------------------------------------------------------------------------------

void CVexoMeasure::SetCompteursWnd(HWND wnd)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!d->released) d->counterWindow = wnd;
}

int CVexoMeasure::SetCompteursColor(BYTE classIndex)
{
    if (classIndex >= MEASURE_COUNTER_CLASSES) return 0;
    std::lock_guard<std::mutex> lock(m_lock);
    d->counterClass = classIndex;
    return 1;
}

void CVexoMeasure::SetCompteursName(const std::vector<QString>& names)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Stops at the shorter list: surplus names are ignored and classes without a new name keep
    // theirs. The stored list keeps its size, which GetMeasureRows relies on when it looks up a
    // name.
    for (std::size_t i = 0; i < names.size() && i < d->counterNames.size(); ++i) d->counterNames[i] = names[i];
}

void CVexoMeasure::ClearAllCompteurs()
{
    MeasureEffects fx;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        fx = d->Effects();
        // Removes the marks from hidden layers too. The items left behind move up, so the selected
        // index could point at another item and is cleared next.
        for (MeasureLayer& layer : d->set.layers)
            std::erase_if(layer.items, [](const MeasureItem& item) { return item.kind == ItemKind::ClassMark; });
        d->ClearSelection();
        d->Repaint(fx);
    }
    RunEffects(fx);
}

int CVexoMeasure::ExportCompteursToExcel(const QString& path)
{
    std::vector<QString> names;
    std::vector<int> counts;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        names = d->counterNames;
        counts = d->CountsPerClass();
    }
    // The file is written from copies with the lock released.
    return WriteCounterCsv(path, names, counts) ? 1 : 0;
}

void CVexoMeasure::GetCompteursInfo(std::vector<QString>& names, std::vector<int>& counts,
                                    std::vector<float>& fractions, BYTE* currentClass)
{
    std::lock_guard<std::mutex> lock(m_lock);
    names = d->counterNames;
    counts = d->CountsPerClass();
    // Summed in a wider type so that many large counts cannot overflow an int.
    long long total = 0;
    for (int c : counts) total += c;
    fractions.clear();
    // Counts of 3, 1 and 0 give 0.75, 0.25 and 0. When nothing has been counted each fraction is
    // 0, which avoids a division by zero.
    for (int c : counts) fractions.push_back(total > 0 ? static_cast<float>(c / static_cast<double>(total)) : 0.0f);
    if (currentClass) *currentClass = static_cast<BYTE>(d->counterClass);
}

// --- Layers -------------------------------------------------------------------------------------

int CVexoMeasure::GetLayersNum()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(d->set.layers.size());
}

// The new layer goes to the end and becomes current. Appending shifts no index, so the selection
// can stay; the open count is closed so that further points do not land on the old layer.
int CVexoMeasure::NewLayer(const QString& name)
{
    if (name.isEmpty()) return 0;
    std::lock_guard<std::mutex> lock(m_lock);
    d->set.layers.push_back(MeasureLayer{name, true, {}});
    d->set.current = static_cast<int>(d->set.layers.size()) - 1;
    d->CloseCount();
    return 1;
}

int CVexoMeasure::DeleteLayer(int index)
{
    MeasureEffects fx;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto& layers = d->set.layers;
        // Layer 0 cannot be deleted. Returning from inside the block still releases the lock.
        if (index <= 0 || index >= static_cast<int>(layers.size())) return 0;
        layers.erase(layers.begin() + index);
        // Keeps the current index on the same layer when an earlier one goes: current 3 with layer
        // 1 deleted becomes 2. If the current layer itself goes, the one before it takes over.
        if (d->set.current >= index) d->set.current = std::max(0, d->set.current - 1);
        d->ClearSelection();
        fx = d->Effects();
        d->Repaint(fx);
    }
    RunEffects(fx);
    return 1;
}

int CVexoMeasure::RenameLayer(int index, const QString& name)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Layer 0 keeps its name, just as it cannot be deleted.
    if (name.isEmpty() || index <= 0 || index >= static_cast<int>(d->set.layers.size())) return 0;
    d->set.layers[index].name = name;
    return 1;
}

void CVexoMeasure::SetCurrentLayer(int index)
{
    MeasureEffects fx;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (index < 0 || index >= static_cast<int>(d->set.layers.size())) return;
        d->set.current = index;
        // Choosing a layer also shows it; otherwise new items would be drawn on a hidden layer and
        // not be seen.
        d->set.layers[index].visible = true;
        d->CloseCount(); // further points count on the new layer
        fx = d->Effects();
        d->Repaint(fx);
    }
    RunEffects(fx);
}

int CVexoMeasure::GetCurrentLayerIndex()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Returns 0 for an empty set too, so the result alone does not prove that a layer exists.
    return d->set.layers.empty() ? 0 : d->set.current;
}

void CVexoMeasure::SetLayerVisible(int index, int visible)
{
    MeasureEffects fx;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (index < 0 || index >= static_cast<int>(d->set.layers.size())) return;
        d->set.layers[index].visible = visible != 0;
        // A selection on a hidden layer would be invisible yet still count as selected, for
        // instance as the reference line for calibration.
        if (!visible && d->selLayer == index) d->ClearSelection();
        fx = d->Effects();
        d->Repaint(fx);
    }
    RunEffects(fx);
}

int CVexoMeasure::IsLayerVisible(int index)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (index < 0 || index >= static_cast<int>(d->set.layers.size())) return 0;
    return d->set.layers[index].visible ? 1 : 0;
}

void CVexoMeasure::GetLayersName(std::vector<QString>& names)
{
    std::lock_guard<std::mutex> lock(m_lock);
    names.clear();
    for (const MeasureLayer& layer : d->set.layers) names.push_back(layer.name);
}

int CVexoMeasure::SaveLayersAndMsrs(const QString& path)
{
    LayerSet copy;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The whole set is copied so that writing the file needs no lock. An unfinished item is
        // not part of the set and is not saved.
        copy = d->set;
    }
    return SaveLayerFile(path, copy) ? 1 : 0;
}

int CVexoMeasure::LoadLayersAndMsrs(const QString& path)
{
    LayerSet loaded;
    // Read into a separate set without the lock, so a file that fails to load leaves the present
    // layers untouched.
    if (!LoadLayerFile(path, loaded)) return 0;
    MeasureEffects fx;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        d->set = std::move(loaded);
        // The unfinished item, the selection and the open count belong to the replaced set, so
        // they are dropped together with it.
        d->pending.reset();
        d->pendingLineDone = false;
        d->ClearSelection();
        d->RefreshLabels();
        fx = d->Effects();
        d->Repaint(fx);
    }
    RunEffects(fx);
    return 1;
}

// --- Inspection ---------------------------------------------------------------------------------

std::vector<MeasureRow> CVexoMeasure::GetMeasureRows() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const LabelFormat format = d->Format();
    std::vector<MeasureRow> rows;
    // Hidden layers are listed as well. A row's layer and index are the same pair of numbers that
    // HitTest reports, and they hold until the layers next change.
    for (int l = 0; l < static_cast<int>(d->set.layers.size()); ++l) {
        const MeasureLayer& layer = d->set.layers[l];
        for (int i = 0; i < static_cast<int>(layer.items.size()); ++i) {
            const MeasureItem& item = layer.items[i];
            MeasureRow row;
            row.layer = l;
            row.layerName = layer.name;
            row.index = i;
            row.item = Info(item.kind).item;
            row.kind = QString::fromLatin1(Info(item.kind).name);
            row.value = CalibratedValue(item, format);
            row.unit = UnitText(item, format);
            if (item.kind == ItemKind::ClassMark) {
                // The clamp keeps an out-of-range class inside the name list; a class of -1 takes
                // the first name.
                row.label = d->counterNames[std::clamp(item.classIndex, 0, MEASURE_COUNTER_CLASSES - 1)];
            } else {
                const std::vector<Label> labels = Labels(item, format);
                // An item may have several labels; the first stands for it in the row, and without
                // one the text stays empty.
                if (!labels.empty()) row.label = labels.front().text;
            }
            row.points = item.points;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

int CVexoMeasure::HitTest(POINT point, int* layer) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    int l = -1;
    int i = -1;
    // A miss returns -1 and leaves *layer unwritten, so callers must test the result before they
    // use it.
    if (!d->HitTest(d->ToImage(point), l, i)) return -1;
    if (layer) *layer = l;
    return i;
}

QCursor CVexoMeasure::ToolCursor(UINT code) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return d->cursors.For(code);
}
