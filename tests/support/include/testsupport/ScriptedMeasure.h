// A stand-in for the measurement library's object: it logs every call as text
// ("MenuItemEvent 2", "NewLayer Layer01") and answers from a script. Layers are kept
// as a small list (names, visibility, current index) so windows that rebuild their
// view from the library see the effect of their own calls; refusals are scripted.
#pragma once

#include "platform/MeasureLibrary.h"

#include <QString>
#include <vector>

// Answers measurement calls from public fields that a test sets beforehand, and appends a line of
// text to log for nearly all of them. An overridden call logs first, then checks its arguments or
// the scripted result, and only then changes the state, so refused calls are in the log too.
// HasVisibleItems and GetFathomType answer without an entry. The layer calls work on one shared
// set of fields, so a later query reports what an earlier call changed, while drawing and mouse
// calls leave nothing but their entry.
class ScriptedMeasure : public IVexoMeasure {
public:
    // Entries stand in call order and are not removed by any method here; a test that wants only
    // the later calls clears the list itself.
    std::vector<QString> log;

    // Tools and items.
    int menuResult = 1;
    // GetCurSelItem reports this value; a test may set it directly or let MenuItemEvent move it.
    UINT item = 0;
    // When set, a command taken by MenuItemEvent makes item the command's item.
    bool itemFollowsCommand = false;
    BOOL visibleItems = FALSE;
    float perPixel = 0.5f;

    // Counters.
    std::vector<QString> counterNames;
    // Parallel to counterNames by convention only: GetCompteursInfo hands out the three lists
    // without comparing their lengths.
    std::vector<int> counts;
    std::vector<float> fractions;
    BYTE currentClass = 0;
    int exportResult = 1;
    std::vector<QString> namesSent; // the last SetCompteursName
    HWND counterWindow = nullptr;

    // Layers.
    std::vector<QString> layers;
    // Runs parallel to layers, one entry for each. DeleteLayer checks its index against layers
    // alone and then erases from both, so fill the two through SetLayers, not layers by itself.
    std::vector<int> layerVisible;
    int currentLayer = 0;
    int newLayerResult = 1;
    int renameResult = 1;
    int saveResult = 1;
    int loadResult = 1;
    // What a successful load leaves (names; all visible; the last one current).
    std::vector<QString> layersInFile;

    // Adds no log entry, so a test can prepare layers without disturbing what it later checks. The
    // index is stored unchecked.
    void SetLayers(const std::vector<QString>& names, int current)
    {
        layers = names;
        layerVisible.assign(names.size(), 1);
        currentLayer = current;
    }
    void Log(const QString& call) { log.push_back(call); }
    // Compares the whole entry, arguments included: "NewLayer" does not match "NewLayer Layer01".
    bool Logged(const QString& call) const
    {
        for (const QString& c : log)
            if (c == call) return true;
        return false;
    }
    // For calls whose arguments don't matter. A number at the end of the prefix is open:
    // "DeleteLayer 1" also finds "DeleteLayer 10".
    bool LoggedStartingWith(const QString& prefix) const
    {
        for (const QString& c : log)
            if (c.startsWith(prefix)) return true;
        return false;
    }
    int CountOf(const QString& call) const
    {
        int n = 0;
        for (const QString& c : log) n += c == call ? 1 : 0;
        return n;
    }

    void CreateCursor() override { Log(QStringLiteral("CreateCursor")); }
    void ReleaseSingleton() override { Log(QStringLiteral("ReleaseSingleton")); }
    void SetMeasureWnd(HWND, int kind) override { Log(QStringLiteral("SetMeasureWnd %1").arg(kind)); }
    void OnLButtonDown(POINT) override { Log(QStringLiteral("Down")); }
    void OnLButtonUp(POINT) override { Log(QStringLiteral("Up")); }
    void OnLButtonDblClk(POINT) override { Log(QStringLiteral("DblClk")); }
    void OnMouseMove(POINT) override { Log(QStringLiteral("Move")); }
    void SetScale(float zoom) override { Log(QStringLiteral("SetScale %1").arg(zoom)); }
    void DrawAllUnit(QPainter*, POINT) override { Log(QStringLiteral("DrawAllUnit")); }
    // Origin and scale go into the entry, for example "DrawAllUnit 3,4 at 0.5". An exact search
    // for "DrawAllUnit" therefore finds only the two-argument overload, while a prefix search
    // finds both.
    void DrawAllUnit(QPainter*, POINT o, float scale) override
    {
        Log(QStringLiteral("DrawAllUnit %1,%2 at %3").arg(o.x).arg(o.y).arg(scale));
    }
    BOOL HasVisibleItems() override { return visibleItems; }
    int MenuItemEvent(UINT code) override
    {
        Log(QStringLiteral("MenuItemEvent %1").arg(code));
        // A refused command (menuResult 0) leaves the item as it was, and so does a code that
        // ItemOfCommand doesn't list, because the present item is passed as the fallback.
        if (menuResult && itemFollowsCommand) item = ItemOfCommand(code, item);
        return menuResult;
    }
    UINT GetCurSelItem() override
    {
        Log(QStringLiteral("GetCurSelItem"));
        return item;
    }
    void SetKeepItem(int keep) override { Log(QStringLiteral("SetKeepItem %1").arg(keep)); }
    void ScaleLine(int show) override { Log(QStringLiteral("ScaleLine %1").arg(show)); }
    void DeleteAllUnit() override { Log(QStringLiteral("DeleteAllUnit")); }
    float GetperPixelLength() override
    {
        Log(QStringLiteral("GetperPixelLength"));
        return perPixel;
    }
    QString GetFathomType() override { return QStringLiteral("um"); }
    void SetCompteursWnd(HWND wnd) override
    {
        Log(QStringLiteral("SetCompteursWnd"));
        counterWindow = wnd;
    }
    int SetCompteursColor(BYTE c) override
    {
        Log(QStringLiteral("SetCompteursColor %1").arg(c));
        // A class number equal to the count is already out of range, as classes start at 0; the
        // refusal keeps the previous class.
        if (c >= MEASURE_COUNTER_CLASSES) return 0;
        currentClass = c;
        return 1;
    }
    void SetCompteursName(const std::vector<QString>& names) override
    {
        // Only the number of names is logged; the names themselves are in namesSent. counterNames
        // is not touched, so GetCompteursInfo goes on reporting the scripted names.
        Log(QStringLiteral("SetCompteursName %1").arg(names.size()));
        namesSent = names;
    }
    // The scripted counts and fractions stay; a test that expects zeros afterwards sets them
    // itself.
    void ClearAllCompteurs() override { Log(QStringLiteral("ClearAllCompteurs")); }
    int ExportCompteursToExcel(const QString& path) override
    {
        // No file is written, whatever exportResult says.
        Log(QStringLiteral("Export ") + path);
        return exportResult;
    }
    void GetCompteursInfo(std::vector<QString>& names, std::vector<int>& c, std::vector<float>& f,
                          BYTE* current) override
    {
        Log(QStringLiteral("GetCompteursInfo"));
        names = counterNames;
        c = counts;
        f = fractions;
        // The class is optional for the caller: null skips it, and the lists are filled all the
        // same.
        if (current) *current = currentClass;
    }
    int GetLayersNum() override
    {
        Log(QStringLiteral("GetLayersNum"));
        return static_cast<int>(layers.size());
    }
    int NewLayer(const QString& name) override
    {
        Log(QStringLiteral("NewLayer ") + name);
        if (!newLayerResult) return 0;
        layers.push_back(name);
        layerVisible.push_back(1);
        // The new layer becomes the current one: with two layers present, the third gets index 2.
        currentLayer = static_cast<int>(layers.size()) - 1;
        return 1;
    }
    int DeleteLayer(int i) override
    {
        Log(QStringLiteral("DeleteLayer %1").arg(i));
        // Layer 0 can't be deleted, so a list that has layers never becomes empty this way.
        if (i <= 0 || i >= static_cast<int>(layers.size())) return 0;
        layers.erase(layers.begin() + i);
        layerVisible.erase(layerVisible.begin() + i);
        // Keeps the index on the same layer when one before it goes: current 2, delete 1, current
        // 1. Deleting the current layer selects the one before it. Since i is at least 1 here, the
        // index can't drop below 0.
        if (currentLayer >= i) --currentLayer;
        return 1;
    }
    int RenameLayer(int i, const QString& name) override
    {
        // The name is appended after arg has run, so a "%1" inside it is logged as typed.
        Log(QStringLiteral("RenameLayer %1 ").arg(i) + name);
        if (!renameResult || i < 0 || i >= static_cast<int>(layers.size())) return 0;
        layers[static_cast<std::size_t>(i)] = name;
        return 1;
    }
    void SetCurrentLayer(int i) override
    {
        Log(QStringLiteral("SetCurrentLayer %1").arg(i));
        // An index out of range is logged but ignored, and the caller gets no sign of it.
        if (i >= 0 && i < static_cast<int>(layers.size())) currentLayer = i;
    }
    int GetCurrentLayerIndex() override
    {
        Log(QStringLiteral("GetCurrentLayerIndex"));
        return currentLayer;
    }
    void SetLayerVisible(int i, int v) override
    {
        Log(QStringLiteral("SetLayerVisible %1 %2").arg(i).arg(v));
        // The value is stored as given, not reduced to 0 or 1, and IsLayerVisible returns it
        // unchanged.
        if (i >= 0 && i < static_cast<int>(layerVisible.size())) layerVisible[static_cast<std::size_t>(i)] = v;
    }
    int IsLayerVisible(int i) override
    {
        Log(QStringLiteral("IsLayerVisible %1").arg(i));
        return i >= 0 && i < static_cast<int>(layerVisible.size()) ? layerVisible[static_cast<std::size_t>(i)] : 0;
    }
    void GetLayersName(std::vector<QString>& names) override
    {
        Log(QStringLiteral("GetLayersName"));
        names = layers;
    }
    int SaveLayersAndMsrs(const QString& path) override
    {
        // layersInFile is not updated, so a load after a save still brings the scripted names, not
        // the layers just saved.
        Log(QStringLiteral("Save ") + path);
        return saveResult;
    }
    int LoadLayersAndMsrs(const QString& path) override
    {
        Log(QStringLiteral("Load ") + path);
        if (!loadResult) return 0;
        // Three names in the file make index 2 current; an empty file leaves no layers and index
        // -1. A refused load returned earlier and kept the old layers.
        SetLayers(layersInFile, static_cast<int>(layersInFile.size()) - 1);
        return 1;
    }

    // The item the library reports after taking a tool command.
    static UINT ItemOfCommand(UINT code, UINT otherwise)
    {
        // Two commands, MEASURE_CMD_COUNT and MEASURE_CMD_CLASS_COUNT, lead to the same item, so
        // the item alone doesn't tell which was sent; the log does.
        switch (code) {
        case MEASURE_CMD_SELECT: return MEASURE_ITEM_SELECT;
        case MEASURE_CMD_LINE: return MEASURE_ITEM_LINE;
        case MEASURE_CMD_RECTANGLE: return MEASURE_ITEM_RECTANGLE;
        case MEASURE_CMD_CIRCLE_3POINT: return MEASURE_ITEM_CIRCLE_3POINT;
        case MEASURE_CMD_POLYGON: return MEASURE_ITEM_POLYGON;
        case MEASURE_CMD_ANGLE: return MEASURE_ITEM_ANGLE;
        case MEASURE_CMD_COUNT: return MEASURE_ITEM_COUNT;
        case MEASURE_CMD_CLASS_COUNT: return MEASURE_ITEM_COUNT;
        case MEASURE_CMD_ANNOTATE: return MEASURE_ITEM_ANNOTATE;
        case MEASURE_CMD_DELETE: return MEASURE_ITEM_DELETE;
        case MEASURE_CMD_ARC: return MEASURE_ITEM_ARC;
        case MEASURE_CMD_CIRCLE_2POINT: return MEASURE_ITEM_CIRCLE_2POINT;
        case MEASURE_CMD_PARALLEL: return MEASURE_ITEM_PARALLEL;
        case MEASURE_CMD_CIRCLE_DIAMETER: return MEASURE_ITEM_CIRCLE_DIAMETER;
        case MEASURE_CMD_CIRCLE_CONCENTRIC: return MEASURE_ITEM_CIRCLE_CONCENTRIC;
        case MEASURE_CMD_PERPENDICULAR: return MEASURE_ITEM_PERPENDICULAR;
        case MEASURE_CMD_POLYLINE: return MEASURE_ITEM_POLYLINE;
        default: return otherwise;
        }
    }
};
