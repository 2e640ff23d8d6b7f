// What the engine needs of the measurement library (layers, items, counters and a
// calibration kept over an image). The library plugs in by installing a factory;
// until one is installed the engine makes no measurement object and every
// measurement operation behaves as it does without one.
#pragma once

#include "platform/WinCompat.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

constexpr int MEASURE_TARGET_OVERLAY = 0;
constexpr int MEASURE_TARGET_VIEW = 1;

// The library's object (one per engine that asked for it).
class IVexoMeasure {
public:
    virtual ~IVexoMeasure() = default;

    // 0 live overlay window, 1 main view.
    int m_targetKind = MEASURE_TARGET_VIEW;

    virtual void CreateCursor() = 0;
    virtual void ReleaseSingleton() = 0;
    virtual void SetMeasureWnd(HWND wnd, int kind) = 0;

    virtual void OnLButtonDown(POINT point) = 0;
    virtual void OnLButtonUp(POINT point) = 0;
    virtual void OnLButtonDblClk(POINT point) = 0;
    virtual void OnMouseMove(POINT point) = 0;
    virtual void SetScale(float zoom) = 0;
    // Draws every item at the scale last set, offset by origin.
    virtual void DrawAllUnit(QPainter* painter, POINT origin) = 0;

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
    virtual void SaveLayersAndMsrs(const QString& path) = 0;
    virtual void LoadLayersAndMsrs(const QString& path) = 0;
};

// Makes the library's object bound to the main view; null when there is no library.
using MeasureFactory = std::function<std::unique_ptr<IVexoMeasure>(HWND view)>;
// Installs the factory (an empty one removes it) and returns the previous one.
MeasureFactory SetMeasureFactory(MeasureFactory factory);
const MeasureFactory& GetMeasureFactory();
