// The shell's engine in the program: the process-wide image engine behind the
// ShellEngine interface, unless a test has installed its own.
#include "app/ShellEngine.h"

#include "engine/ImageEngine.h"

#include <QFile>

namespace {

// Forwards to the process-wide CImageEngine and keeps no state of its own. A few methods add a
// step or turn an out parameter into a return value.
class ImageEngineShell final : public ShellEngine {
public:
    BOOL IsFluoCombineActive() const override { return E().IsFluoCombineActive(); }
    BOOL IsSaved() const override { return E().IsSaved(); }
    void SetSaved() override { E().SetSaved(); }
    BOOL HasImage() const override { return E().HasImage(); }
    BOOL OpenImage(const QString& path, BOOL readFileInfo) override { return E().OpenImage(path, readFileInfo); }
    BOOL WriteBlankCanvas(const QString& path, int width, int height) override
    {
        return E().WriteBlankCanvas(path, width, height);
    }
    QString GetLastOpenError() const override { return E().GetLastOpenError(); }
    BOOL DecodeAhead(const QString& path) override { return E().DecodeAhead(path); }
    BOOL GetNotifyOnOpen() const override { return E().GetNotifyOnOpen(); }
    void SetNotifyOnOpen(BOOL on) override { E().SetNotifyOnOpen(on); }
    BOOL SaveAsDialog(QString& path) override
    {
        const BOOL written = E().SaveAsDialog(path, TRUE);
        // The picture counts as saved only once the file was written; otherwise its state stays as
        // it was.
        if (written) E().SetSaved();
        return written;
    }
    void CommitAdjustments() override { E().CommitAdjustments(); }
    float GetZoom() const override { return E().GetZoom(); }
    void SetZoom(float zoom) override { E().SetZoom(zoom); }
    void ZoomActualSize() override { E().ZoomActualSize(); }
    void ClearMeasurements() override { E().ClearMeasurements(); }
    void SetMeasureTarget(int target) override { E().SetMeasureTarget(target); }
    int GetMeasureTarget() const override { return E().GetMeasureTarget(); }
    void InvalidateMeasureTarget() override { E().InvalidateMeasureTarget(); }
    void SetOverlayWindow(HWND overlay) override { E().SetOverlayWindow(overlay); }
    void DrawLiveOverlay(const RECT& client, QPainter* painter, int scrollX, int scrollY) override
    {
        E().DrawLiveOverlay(client, painter, scrollX, scrollY);
    }
    QString GetImagePath() const override
    {
        ImageFileInfo info;
        E().GetImageFileInfo(info);
        return info.path;
    }
    void DeleteNoteOf(const QString& path, std::time_t modifiedTime) override
    {
        // The note's path is worked out from both the picture's path and its modified time, so the
        // caller has to supply the time. The result of the removal is dropped, so a picture
        // without a note passes silently.
        QFile::remove(E().NoteFilePath(path, modifiedTime));
    }
    QString GetDataFolder() const override
    {
        QString folder;
        E().GetDataFolder(folder);
        return folder;
    }
    void SetDataFolder(const QString& folder) override { E().SetDataFolder(folder); }
    void SetBackgroundColor(int r, int g, int b) override { E().SetBackgroundColor(r, g, b); }

private:
    // Asks for the instance at each call instead of keeping a pointer to it.
    static CImageEngine& E() { return *CImageEngine::GetInstance(); }
};

// The engine set by SetShellEngine, not owned here; null selects the built-in one.
ShellEngine* g_installed = nullptr;

} // namespace

// Defined on the base class, so ImageEngineShell needs no version of its own. It reads
// CImageEngine directly and does not go through Engine().
void ShellEngine::GetDyeNames(std::vector<QString>& out) const
{
    CImageEngine::GetInstance()->GetDyeNames(out);
}

void ShellEngine::GetDyeMap(std::map<QString, DyeInfo>& out) const
{
    CImageEngine::GetInstance()->GetDyeMap(out);
}

// Builds a fresh catalogue from two separate queries. The entries follow the map's key order while
// the names keep the order GetDyeNames gave them, so match the two by name and not by index.
DyeCatalogue ShellDyeCatalogue()
{
    DyeCatalogue catalogue;
    Engine().GetDyeNames(catalogue.names);
    std::map<QString, DyeInfo> map;
    Engine().GetDyeMap(map);
    catalogue.entries.reserve(map.size());
    for (const auto& [name, dye] : map)
        catalogue.entries.push_back(DyeEntry{name, dye.excitationNm, dye.emissionNm, dye.red, dye.green, dye.blue});
    return catalogue;
}

ShellEngine& Engine()
{
    // Checked at each call, so a newly installed engine takes effect at the next one; a reference
    // obtained earlier still points to the former engine.
    if (g_installed) return *g_installed;
    // Built on first use and kept until the program ends.
    static ImageEngineShell engine;
    return engine;
}

void SetShellEngine(ShellEngine* engine)
{
    // Only the pointer is stored: the engine must outlive its use here, and passing null brings
    // the built-in one back.
    g_installed = engine;
}
