// A scripted image engine for the shell's tests: records every call in order and
// holds just the state the shell reads back.
#pragma once

#include "app/ShellEngine.h"

#include <QImage>
#include <QString>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <mutex>

// Installs itself as the shell's engine for its lifetime. Tests script it by setting the public
// fields and read the order of calls from the log; plain getters leave no entry there, so they do
// not disturb exact comparisons.
class FakeShellEngine : public ShellEngine {
public:
    FakeShellEngine() { SetShellEngine(this); }
    // Leaves the shell without an engine, whichever one was set. Two fakes alive at once would
    // therefore break each other as soon as one goes.
    ~FakeShellEngine() override { SetShellEngine(nullptr); }

    BOOL IsFluoCombineActive() const override { return combineActive; }
    BOOL IsSaved() const override { return saved; }
    void SetSaved() override { Log("SetSaved"); saved = TRUE; }
    BOOL HasImage() const override { return hasImage; }
    BOOL OpenImage(const QString& path, BOOL readFileInfo) override
    {
        // The entry includes the notify flag as it stood at that moment, so a test can see whether
        // it was switched off around the open, as in "OpenImage /a.png 1 notify=0".
        Log(QStringLiteral("OpenImage %1 %2 notify=%3").arg(path).arg(readFileInfo).arg(notifyOnOpen));
        // Holds every attempt, failed ones too.
        opened << path;
        // An empty path never opens, even with openResult set. A failed open also drops the
        // picture and path held before.
        hasImage = openResult && !path.isEmpty();
        imagePath = hasImage ? path : QString();
        return hasImage;
    }
    // Writes a black picture of the size, so tests can read back what was asked for.
    BOOL WriteBlankCanvas(const QString& path, int width, int height) override
    {
        Log(QStringLiteral("WriteBlankCanvas %1 %2 %3").arg(path).arg(width).arg(height));
        QImage blank(width, height, QImage::Format_Grayscale8);
        blank.fill(0);
        // The format is fixed, so the file holds JPEG data whatever its extension.
        return blank.save(path, "JPG") ? TRUE : FALSE;
    }
    // Decodes ahead run on a thread of the strip's.
    BOOL DecodeAhead(const QString& path) override
    {
        // Goes into a list of its own and not through Log, because calls has no lock and this runs
        // on another thread.
        std::lock_guard<std::mutex> lock(decodedAheadMutex);
        if (!path.isEmpty()) decodedAhead << path;
        return !path.isEmpty();
    }
    QStringList DecodedAhead() const
    {
        // The lock covers the copying, so the caller gets a list that no longer changes.
        std::lock_guard<std::mutex> lock(decodedAheadMutex);
        return decodedAhead;
    }
    // Depends only on whether a picture is open, so the error is also given before any open was
    // tried.
    QString GetLastOpenError() const override { return hasImage ? QString() : openError; }
    BOOL GetNotifyOnOpen() const override { return notifyOnOpen; }
    void SetNotifyOnOpen(BOOL on) override { Log(QStringLiteral("SetNotifyOnOpen %1").arg(on)); notifyOnOpen = on; }
    BOOL SaveAsDialog(QString& path) override
    {
        Log("SaveAsDialog");
        // A refused dialog leaves both the caller's path and the saved flag as they were. An
        // accepted one gives a fixed path but writes no file.
        if (!saveAsResult) return FALSE;
        path = QStringLiteral("/tmp/saved.png");
        saved = TRUE;
        return TRUE;
    }
    void CommitAdjustments() override { Log("CommitAdjustments"); }
    float GetZoom() const override { return zoom; }
    void SetZoom(float z) override { Log(QStringLiteral("SetZoom %1").arg(z)); zoom = z; }
    // Sets the zoom without passing through SetZoom, so the log has a single entry.
    void ZoomActualSize() override { Log("ZoomActualSize"); zoom = 1.0f; }
    void ClearMeasurements() override { Log("ClearMeasurements"); }
    void SetMeasureTarget(int target) override { Log(QStringLiteral("SetMeasureTarget %1").arg(target)); measureTarget = target; }
    int GetMeasureTarget() const override { return measureTarget; }
    void InvalidateMeasureTarget() override { Log("InvalidateMeasureTarget"); }
    void SetOverlayWindow(HWND overlay) override { overlayWindow = overlay; }
    // Draws what a test scripts, so the overlay's paint and mask can be probed.
    void DrawLiveOverlay(const RECT& client, QPainter* painter, int scrollX, int scrollY) override
    {
        // Counted and not logged, so repaints do not show up among the calls.
        ++overlayDraws;
        lastOverlayScroll = POINT{scrollX, scrollY};
        if (drawOverlay) drawOverlay(client, painter, scrollX, scrollY);
    }
    QString GetImagePath() const override { return imagePath; }
    void DeleteNoteOf(const QString& path, std::time_t modifiedTime) override
    {
        Log(QStringLiteral("DeleteNoteOf %1 %2").arg(path).arg(static_cast<qint64>(modifiedTime)));
    }
    QString GetDataFolder() const override { return dataFolder; }
    void SetDataFolder(const QString& folder) override { Log("SetDataFolder " + folder); dataFolder = folder; }

    void SetBackgroundColor(int r, int g, int b) override { Log(QStringLiteral("SetBackgroundColor %1 %2 %3").arg(r).arg(g).arg(b)); }

    void Log(const QString& call) { calls << call; }
    // The prefix is escaped, so dots and brackets in a path match literally.
    QStringList CallsStartingWith(const QString& prefix) const { return calls.filter(QRegularExpression("^" + QRegularExpression::escape(prefix))); }

    QStringList calls;
    QStringList opened;
    // Mutable so that the const DecodedAhead can lock it.
    mutable std::mutex decodedAheadMutex;
    QStringList decodedAhead; // guarded by decodedAheadMutex
    BOOL combineActive = FALSE;
    BOOL saved = TRUE;
    BOOL hasImage = FALSE;
    BOOL openResult = TRUE;
    QString openError = QStringLiteral("The file is empty.");
    BOOL notifyOnOpen = TRUE;
    BOOL saveAsResult = TRUE;
    float zoom = 1.0f;
    int measureTarget = MEASURE_TARGET_VIEW;
    QString dataFolder;
    HWND overlayWindow = nullptr;
    int overlayDraws = 0;
    POINT lastOverlayScroll;
    std::function<void(const RECT&, QPainter*, int, int)> drawOverlay;
    QString imagePath;
};
