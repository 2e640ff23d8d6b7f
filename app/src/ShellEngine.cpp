#include "ShellEngine.h"

#ifdef LUMIQO_HAVE_ENGINE
#include "engine/ImageEngine.h"
#endif

namespace {

#ifdef LUMIQO_HAVE_ENGINE

// Operations the engine gains step by step are called as soon as it has them; until
// then the shell goes on without them (a measurement target, say, only matters once
// the engine measures).
template <class E>
void CallZoomActualSize(E& e)
{
    if constexpr (requires { e.ZoomActualSize(); }) e.ZoomActualSize();
    else e.SetZoom(1.0f);
}
template <class E>
void CallClearMeasurements(E& e)
{
    if constexpr (requires { e.ClearMeasurements(); }) e.ClearMeasurements();
}
template <class E>
void CallSetMeasureTarget(E& e, int target)
{
    if constexpr (requires { e.SetMeasureTarget(target); }) e.SetMeasureTarget(target);
}
template <class E>
int CallGetMeasureTarget(const E& e)
{
    if constexpr (requires { e.GetMeasureTarget(); }) return e.GetMeasureTarget();
    else return MEASURE_TARGET_VIEW;
}
template <class E>
void CallInvalidateMeasureTarget(E& e)
{
    if constexpr (requires { e.InvalidateMeasureTarget(); }) e.InvalidateMeasureTarget();
}
template <class E>
void CallCommitAdjustments(E& e)
{
    if constexpr (requires { e.CommitAdjustments(); }) e.CommitAdjustments();
}

class ImageEngineShell final : public ShellEngine {
public:
    BOOL IsFluoCombineActive() const override { return E().IsFluoCombineActive(); }
    BOOL IsSaved() const override { return E().IsSaved(); }
    void SetSaved() override { E().SetSaved(); }
    BOOL HasImage() const override { return E().HasImage(); }
    BOOL OpenImage(const QString& path, BOOL readFileInfo) override { return E().OpenImage(path, readFileInfo); }
    BOOL GetNotifyOnOpen() const override { return E().GetNotifyOnOpen(); }
    void SetNotifyOnOpen(BOOL on) override { E().SetNotifyOnOpen(on); }
    BOOL SaveAsDialog(QString& path) override
    {
        const BOOL written = E().SaveAsDialog(path, TRUE);
        if (written) E().SetSaved();
        return written;
    }
    void CommitAdjustments() override { CallCommitAdjustments(E()); }
    float GetZoom() const override { return E().GetZoom(); }
    void SetZoom(float zoom) override { E().SetZoom(zoom); }
    void ZoomActualSize() override { CallZoomActualSize(E()); }
    void ClearMeasurements() override { CallClearMeasurements(E()); }
    void SetMeasureTarget(int target) override { CallSetMeasureTarget(E(), target); }
    int GetMeasureTarget() const override { return CallGetMeasureTarget(E()); }
    void InvalidateMeasureTarget() override { CallInvalidateMeasureTarget(E()); }
    QString GetDataFolder() const override
    {
        QString folder;
        E().GetDataFolder(folder);
        return folder;
    }
    void SetDataFolder(const QString& folder) override { E().SetDataFolder(folder); }

private:
    static CImageEngine& E() { return *CImageEngine::GetInstance(); }
};

#else

// Without the image engine in the build the shell holds no picture: every open
// fails and the view stays empty.
class ImageEngineShell final : public ShellEngine {
public:
    BOOL IsFluoCombineActive() const override { return FALSE; }
    BOOL IsSaved() const override { return TRUE; }
    void SetSaved() override {}
    BOOL HasImage() const override { return FALSE; }
    BOOL OpenImage(const QString&, BOOL) override { return FALSE; }
    BOOL GetNotifyOnOpen() const override { return m_notify; }
    void SetNotifyOnOpen(BOOL on) override { m_notify = on; }
    BOOL SaveAsDialog(QString&) override { return FALSE; }
    void CommitAdjustments() override {}
    float GetZoom() const override { return m_zoom; }
    void SetZoom(float zoom) override { m_zoom = zoom; }
    void ZoomActualSize() override { m_zoom = 1.0f; }
    void ClearMeasurements() override {}
    void SetMeasureTarget(int target) override { m_target = target; }
    int GetMeasureTarget() const override { return m_target; }
    void InvalidateMeasureTarget() override {}
    QString GetDataFolder() const override { return m_folder; }
    void SetDataFolder(const QString& folder) override { m_folder = folder; }

private:
    BOOL m_notify = TRUE;
    float m_zoom = 1.0f;
    int m_target = MEASURE_TARGET_VIEW;
    QString m_folder;
};

#endif

ShellEngine* g_installed = nullptr;

} // namespace

ShellEngine& Engine()
{
    if (g_installed) return *g_installed;
    static ImageEngineShell engine;
    return engine;
}

void SetShellEngine(ShellEngine* engine)
{
    g_installed = engine;
}
