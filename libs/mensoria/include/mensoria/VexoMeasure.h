// The measurement object: layers of measurement items kept in image pixels, the
// tools that draw them with the mouse, five counting classes, a calibration kept in
// the data folder, and drawing at any scale with value labels.
//
// Thread-safe: one lock guards the object's state. The GUI thread feeds the mouse
// and draws at the view's zoom; a capture thread may burn the items into a frame at
// the same time through the explicit-scale DrawAllUnit. Dialogs, window messages
// and repaints happen outside the lock.
#pragma once

#include "mensoria/MeasureTypes.h"
#include "mensoria/MensoriaExport.h"
#include "platform/MeasureLibrary.h"

#include <QCursor>
#include <memory>
#include <mutex>

class MENSORIA_EXPORT CVexoMeasure : public IVexoMeasure {
public:
    // Bound to the main view (kind MEASURE_TARGET_VIEW); the calibration is read from
    // the data folder.
    explicit CVexoMeasure(HWND view);
    ~CVexoMeasure() override;
    CVexoMeasure(const CVexoMeasure&) = delete;
    CVexoMeasure& operator=(const CVexoMeasure&) = delete;

    // --- Object and target ----------------------------------------------------------
    // Builds the tool cursors (GUI thread; nothing elsewhere) and shows the current
    // tool's cursor on the measurement window.
    void CreateCursor() override;
    // Lets go of the windows and cursors: nothing is posted or repainted afterwards.
    void ReleaseSingleton() override;
    // The window that is repainted while drawing and gets the tool cursor.
    void SetMeasureWnd(HWND wnd, int kind) override;

    // --- Input and drawing ----------------------------------------------------------
    void OnLButtonDown(POINT point) override;
    void OnLButtonUp(POINT point) override;
    void OnLButtonDblClk(POINT point) override;
    void OnMouseMove(POINT point) override;
    // The view's zoom: mouse points are divided by it. Ignores values that are not
    // positive finite numbers.
    void SetScale(float zoom) override;
    float GetScale() const;
    void DrawAllUnit(QPainter* painter, POINT origin) override;
    void DrawAllUnit(QPainter* painter, POINT origin, float scale) override;
    BOOL HasVisibleItems() override;

    // --- Tools ------------------------------------------------------------------------
    // Tool codes switch the tool (an unfinished item is kept when it is complete
    // enough, else dropped); calibrate, table, decimal and list run their dialog and
    // answer 0 when it is cancelled, there is no hook, or the caller is not the GUI
    // thread. Other codes: 0.
    int MenuItemEvent(UINT code) override;
    UINT GetCurSelItem() override;
    // 0: the select tool comes back after each finished item. 1 (the default): the
    // tool stays.
    void SetKeepItem(int keep) override;
    void ScaleLine(int show) override;
    // Every item of every layer; the layers stay.
    void DeleteAllUnit() override;

    // --- Calibration ---------------------------------------------------------------
    float GetperPixelLength() override;
    QString GetFathomType() override;
    // Sets the calibration and keeps it in the data folder. False when nothing changes
    // (a length that is not a positive finite number, an empty unit) or when it could
    // not be kept (it still holds for this object).
    bool SetCalibration(double perPixel, const QString& unit);
    std::vector<CalibrationEntry> GetCalibrationTable() const;
    int GetDecimals() const;
    // 0 to 6; false otherwise.
    bool SetDecimals(int decimals);

    // --- Counters ----------------------------------------------------------------------
    void SetCompteursWnd(HWND wnd) override;
    // 0 to 4 -> 1; anything else 0 and the class stays.
    int SetCompteursColor(BYTE classIndex) override;
    void SetCompteursName(const std::vector<QString>& names) override;
    // Removes every counting mark; posts nothing.
    void ClearAllCompteurs() override;
    // RFC 4180 CSV, UTF-8, written beside the target and renamed over it. 1 written.
    int ExportCompteursToExcel(const QString& path) override;
    void GetCompteursInfo(std::vector<QString>& names, std::vector<int>& counts, std::vector<float>& fractions,
                          BYTE* currentClass) override;

    // --- Layers ------------------------------------------------------------------------
    int GetLayersNum() override;
    // A new layer is current and visible. 0 for an empty name.
    int NewLayer(const QString& name) override;
    // Layer 0 (the background) and indexes out of range are refused with 0.
    int DeleteLayer(int index) override;
    // Layer 0 keeps its name; an empty name or a bad index gives 0.
    int RenameLayer(int index, const QString& name) override;
    // The current layer is also shown.
    void SetCurrentLayer(int index) override;
    // 0 when there are no layers.
    int GetCurrentLayerIndex() override;
    void SetLayerVisible(int index, int visible) override;
    int IsLayerVisible(int index) override;
    void GetLayersName(std::vector<QString>& names) override;
    int SaveLayersAndMsrs(const QString& path) override;
    int LoadLayersAndMsrs(const QString& path) override;

    // --- Inspection ----------------------------------------------------------------------
    // Every item of every layer in layer and drawing order.
    std::vector<MeasureRow> GetMeasureRows() const;
    // The topmost item of a visible layer within 4 drawing pixels of a point given as
    // the mouse gives it; -1 when none (layer gets the layer index).
    int HitTest(POINT point, int* layer = nullptr) const;
    // The cursor of a tool code (the arrow until CreateCursor ran).
    QCursor ToolCursor(UINT code) const;

private:
    struct State;
    // The setters above, with the cause of a failed write in *cause (left empty
    // when the values themselves were refused).
    bool SetCalibrationKept(double perPixel, const QString& unit, QString* cause);
    bool SetDecimalsKept(int decimals, QString* cause);
    // Writes the calibration as it stands now.
    bool KeepCalibration(QString* cause);
    int RunCalibrate();
    int RunCalibrateTable();
    int RunDecimal();
    int RunList();

    mutable std::mutex m_lock;     // guards *d
    std::unique_ptr<State> d;
};
