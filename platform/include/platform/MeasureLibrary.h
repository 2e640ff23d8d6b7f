// The measurement library's face as its callers see it: the object interface, its
// command and item codes and the count notification it posts. The image engine, the
// camera library and the library itself (Mensoria) share this one definition; the
// engine depends on nothing but this interface, the program installs the library.
#pragma once

#include "platform/WinCompat.h"

#include <QString>
#include <vector>

class QPainter;

// Where the measurements are drawn and clicked.
constexpr int MEASURE_TARGET_OVERLAY = 0; // the see-through window over live video
constexpr int MEASURE_TARGET_VIEW = 1;    // the main image view

// Commands of MenuItemEvent. 11, 12, 14, 16 and 17 are not used.
constexpr UINT MEASURE_CMD_CALIBRATE = 0;
constexpr UINT MEASURE_CMD_CALIBRATE_TABLE = 1;
constexpr UINT MEASURE_CMD_LINE = 2;
constexpr UINT MEASURE_CMD_RECTANGLE = 3;
constexpr UINT MEASURE_CMD_CIRCLE_2POINT = 4;
constexpr UINT MEASURE_CMD_CIRCLE_3POINT = 5;
constexpr UINT MEASURE_CMD_POLYGON = 6;
constexpr UINT MEASURE_CMD_ANGLE = 7;
constexpr UINT MEASURE_CMD_COUNT = 8;
constexpr UINT MEASURE_CMD_ANNOTATE = 9;
constexpr UINT MEASURE_CMD_SELECT = 10;
constexpr UINT MEASURE_CMD_LIST = 13;
constexpr UINT MEASURE_CMD_DELETE = 15;
constexpr UINT MEASURE_CMD_ARC = 18;
constexpr UINT MEASURE_CMD_DECIMAL = 19;
constexpr UINT MEASURE_CMD_PARALLEL = 20;
constexpr UINT MEASURE_CMD_CIRCLE_DIAMETER = 21;
constexpr UINT MEASURE_CMD_CIRCLE_CONCENTRIC = 22;
constexpr UINT MEASURE_CMD_PERPENDICULAR = 23;
constexpr UINT MEASURE_CMD_POLYLINE = 24;
constexpr UINT MEASURE_CMD_CLASS_COUNT = 25;

// Answers of GetCurSelItem: a second numbering of the same tools.
constexpr UINT MEASURE_ITEM_SELECT = 0;
constexpr UINT MEASURE_ITEM_LINE = 1;
constexpr UINT MEASURE_ITEM_RECTANGLE = 2;
constexpr UINT MEASURE_ITEM_CIRCLE_3POINT = 3;
constexpr UINT MEASURE_ITEM_POLYGON = 4;
constexpr UINT MEASURE_ITEM_ANGLE = 5;
constexpr UINT MEASURE_ITEM_COUNT = 6;
constexpr UINT MEASURE_ITEM_ANNOTATE = 7;
constexpr UINT MEASURE_ITEM_DELETE = 8;
constexpr UINT MEASURE_ITEM_ARC = 9;
constexpr UINT MEASURE_ITEM_CIRCLE_2POINT = 10;
constexpr UINT MEASURE_ITEM_PARALLEL = 11;
constexpr UINT MEASURE_ITEM_CIRCLE_DIAMETER = 12;
constexpr UINT MEASURE_ITEM_CIRCLE_CONCENTRIC = 13;
constexpr UINT MEASURE_ITEM_PERPENDICULAR = 14;
constexpr UINT MEASURE_ITEM_POLYLINE = 15;

// Posted to the counter window when the counts change: wParam 1 for a mark placed
// or removed, 0 when a double-click ends counting; lParam 0.
constexpr UINT WM_COUNTER_UPDATE = WM_USER + 1025; // 0x801

// Counting classes of the class-count tool.
constexpr int MEASURE_COUNTER_CLASSES = 5;

// The library's object. Items live in image pixels; mouse points arrive in the
// drawing's pixels (image pixels x scale, from the image's top-left plus the
// target's scroll offset).
class IVexoMeasure {
public:
    virtual ~IVexoMeasure() = default;

    // 0 live overlay window, 1 main view. Written and read on the GUI thread only.
    int m_targetKind = MEASURE_TARGET_VIEW;

    virtual void CreateCursor() = 0;
    virtual void ReleaseSingleton() = 0;
    virtual void SetMeasureWnd(HWND wnd, int kind) = 0;

    virtual void OnLButtonDown(POINT point) = 0;
    virtual void OnLButtonUp(POINT point) = 0;
    virtual void OnLButtonDblClk(POINT point) = 0;
    virtual void OnMouseMove(POINT point) = 0;
    virtual void SetScale(float zoom) = 0;
    // Draws every item at the scale last set, offset by origin, with what is being
    // drawn or is selected.
    virtual void DrawAllUnit(QPainter* painter, POINT origin) = 0;
    // Draws what a saved picture shows (the finished items of visible layers and the
    // scale bar) at the given scale, leaving the interactive scale alone, so a
    // capture thread can burn at 1:1 while the view zooms. The fallback, for objects
    // that draw only at the set scale, is not safe across threads.
    virtual void DrawAllUnit(QPainter* painter, POINT origin, float scale)
    {
        SetScale(scale);
        DrawAllUnit(painter, origin);
    }
    // Whether DrawAllUnit(painter, origin, scale) would draw anything at all (the
    // fallback assumes it would).
    virtual BOOL HasVisibleItems() { return TRUE; }

    virtual int MenuItemEvent(UINT code) = 0;
    virtual UINT GetCurSelItem() = 0;
    virtual void SetKeepItem(int keep) = 0;
    virtual void ScaleLine(int show) = 0;
    virtual void DeleteAllUnit() = 0;

    virtual float GetperPixelLength() = 0;
    virtual QString GetFathomType() = 0;

    virtual void SetCompteursWnd(HWND wnd) = 0;
    virtual int SetCompteursColor(BYTE classIndex) = 0;
    virtual void SetCompteursName(const std::vector<QString>& names) = 0;
    virtual void ClearAllCompteurs() = 0;
    virtual int ExportCompteursToExcel(const QString& path) = 0;
    virtual void GetCompteursInfo(std::vector<QString>& names, std::vector<int>& counts,
                                  std::vector<float>& fractions, BYTE* currentClass) = 0;

    virtual int GetLayersNum() = 0;
    virtual int NewLayer(const QString& name) = 0;
    virtual int DeleteLayer(int index) = 0;
    virtual int RenameLayer(int index, const QString& name) = 0;
    virtual void SetCurrentLayer(int index) = 0;
    virtual int GetCurrentLayerIndex() = 0;
    virtual void SetLayerVisible(int index, int visible) = 0;
    virtual int IsLayerVisible(int index) = 0;
    virtual void GetLayersName(std::vector<QString>& names) = 0;
    // 1 when every layer was written (the file is replaced only then), else 0.
    virtual int SaveLayersAndMsrs(const QString& path) = 0;
    // 1 when the file was read whole; otherwise 0 and the layers stay as they were.
    virtual int LoadLayersAndMsrs(const QString& path) = 0;
};
