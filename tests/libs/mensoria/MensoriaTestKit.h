// Helpers of the measurement library's tests: a scripted dialog hook, a window that
// counts its repaint requests, and a mouse that speaks image pixels at a scale.
#pragma once

#include "mensoria/MensoriaUi.h"
#include "mensoria/VexoMeasure.h"
#include "platform/WindowRegistry.h"

#include <QObject>
#include <QString>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace mensoriatest {

// Answers the library's dialogs from a script and records what they were shown.
class FakeUi : public MensoriaUi {
public:
    std::vector<QString> calls;
    // Calibrate: what the dialog came up with and what it answers.
    double shownPixels = 0, shownLength = 0;
    QString shownUnit;
    bool calibrateOk = true;
    double pixels = 50, length = 25;
    QString unit = QStringLiteral("um");
    // Table
    std::function<void(std::vector<CalibrationEntry>&, int&)> editTable;
    bool tableOk = true;
    // Decimal
    int decimals = 3;
    bool decimalOk = true;
    // List
    std::vector<MeasureRow> listed;
    // Annotation
    QString annotation = QStringLiteral("Cell");
    bool annotationOk = true;

    bool Calibrate(double& p, double& l, QString& u) override
    {
        calls.push_back(QStringLiteral("Calibrate"));
        shownPixels = p;
        shownLength = l;
        shownUnit = u;
        if (!calibrateOk) return false;
        p = pixels;
        l = length;
        u = unit;
        return true;
    }
    bool CalibrateTable(std::vector<CalibrationEntry>& table, int& chosen) override
    {
        calls.push_back(QStringLiteral("CalibrateTable"));
        if (editTable) editTable(table, chosen);
        return tableOk;
    }
    bool Decimal(int& d) override
    {
        calls.push_back(QStringLiteral("Decimal"));
        if (!decimalOk) return false;
        d = decimals;
        return true;
    }
    void ShowMeasurementList(const std::vector<MeasureRow>& rows) override
    {
        calls.push_back(QStringLiteral("List"));
        listed = rows;
    }
    bool AnnotationText(QString& text) override
    {
        calls.push_back(QStringLiteral("Annotation"));
        if (!annotationOk) return false;
        text = annotation;
        return true;
    }
};

// Installs a FakeUi for a test's duration; no hook afterwards.
class UiScope {
public:
    UiScope() : ui(std::make_shared<FakeUi>()) { InstallMensoriaUi(ui); }
    ~UiScope() { InstallMensoriaUi(nullptr); }
    std::shared_ptr<FakeUi> ui;
};

// A measurement window: counts update() requests and keeps the cursor set on it.
class ProbeWindow : public QObject, public MessageReceiver {
    Q_OBJECT
public:
    ProbeWindow() : MessageReceiver(this) {}
    ~ProbeWindow() override { DestroyWindowHandle(); }
    int updates = 0;

public slots:
    void update() { ++updates; }
};

// Mouse input given in image pixels, sent as the view would at its scale.
class Mouse {
public:
    Mouse(CVexoMeasure& measure, double scale) : m(measure), s(scale) { m.SetScale(static_cast<float>(scale)); }
    POINT At(double x, double y) const
    {
        return POINT{static_cast<LONG>(std::lround(x * s)), static_cast<LONG>(std::lround(y * s))};
    }
    void Down(double x, double y) { m.OnLButtonDown(At(x, y)); }
    void Up(double x, double y) { m.OnLButtonUp(At(x, y)); }
    void Move(double x, double y) { m.OnMouseMove(At(x, y)); }
    void DoubleClick(double x, double y) { m.OnLButtonDblClk(At(x, y)); }
    void Click(double x, double y)
    {
        Move(x, y);
        Down(x, y);
        Up(x, y);
    }
    void Drag(double x0, double y0, double x1, double y1)
    {
        Down(x0, y0);
        Move((x0 + x1) / 2, (y0 + y1) / 2);
        Move(x1, y1);
        Up(x1, y1);
    }
    // Click, then the double-click that ends an open tool at the same point.
    void DoubleClickEnd(double x, double y)
    {
        Click(x, y);
        DoubleClick(x, y);
        Up(x, y);
    }

private:
    CVexoMeasure& m;
    double s;
};

} // namespace mensoriatest
