// A measurement object that does nothing: every call is accepted and answers 0 (a
// length of 1 per pixel, no unit). Test fakes derive from it and override only
// what their test watches or answers differently.
#pragma once

#include "platform/MeasureLibrary.h"

#include <QString>
#include <vector>

namespace testsupport {

// Gives empty or constant bodies to calls of IVexoMeasure and keeps no state, so no call affects a
// later one and they may come in any order. A derived fake adds its own fields and replaces single
// methods; the rest stay inert.
class NullMeasure : public IVexoMeasure {
public:
    void CreateCursor() override {}
    void ReleaseSingleton() override {}
    void SetMeasureWnd(HWND, int) override {}
    void OnLButtonDown(POINT) override {}
    void OnLButtonUp(POINT) override {}
    void OnLButtonDblClk(POINT) override {}
    void OnMouseMove(POINT) override {}
    void SetScale(float) override {}
    // Declaring this overload would hide the base's other DrawAllUnit overloads from callers that
    // hold a NullMeasure; the using line that follows brings them back into view.
    void DrawAllUnit(QPainter*, POINT) override {}
    using IVexoMeasure::DrawAllUnit;
    int MenuItemEvent(UINT) override { return 0; }
    UINT GetCurSelItem() override { return 0; }
    void SetKeepItem(int) override {}
    void ScaleLine(int) override {}
    void DeleteAllUnit() override {}
    float GetperPixelLength() override { return 1.0f; }
    QString GetFathomType() override { return QString(); }
    void SetCompteursWnd(HWND) override {}
    int SetCompteursColor(BYTE) override { return 0; }
    void SetCompteursName(const std::vector<QString>&) override {}
    void ClearAllCompteurs() override {}
    int ExportCompteursToExcel(const QString&) override { return 0; }
    // Writes nothing: the vectors keep what the caller put in them and the byte stays as it was,
    // so a caller must initialise it before reading it.
    void GetCompteursInfo(std::vector<QString>&, std::vector<int>&, std::vector<float>&, BYTE*) override {}
    int GetLayersNum() override { return 0; }
    int NewLayer(const QString&) override { return 0; }
    int DeleteLayer(int) override { return 0; }
    int RenameLayer(int, const QString&) override { return 0; }
    void SetCurrentLayer(int) override {}
    int GetCurrentLayerIndex() override { return 0; }
    void SetLayerVisible(int, int) override {}
    int IsLayerVisible(int) override { return 0; }
    // Leaves the caller's list as passed, not emptied.
    void GetLayersName(std::vector<QString>&) override {}
    int SaveLayersAndMsrs(const QString&) override { return 0; }
    int LoadLayersAndMsrs(const QString&) override { return 0; }
};

} // namespace testsupport
