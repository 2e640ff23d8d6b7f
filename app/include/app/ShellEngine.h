// What the application shell asks of the image engine, as one small interface: the
// program runs it over the process-wide CImageEngine, the shell's tests over a fake
// that records the calls.
#pragma once

#include "engine/MeasureInterface.h" // MEASURE_TARGET_*

#include "skin/DyeChooser.h"

#include "platform/WinCompat.h"

#include <QString>
#include <ctime>
#include <map>
#include <vector>

class QPainter;
struct DyeInfo;

class ShellEngine {
public:
    virtual ~ShellEngine() = default;

    virtual BOOL IsFluoCombineActive() const = 0;
    virtual BOOL IsSaved() const = 0;
    virtual void SetSaved() = 0;
    virtual BOOL HasImage() const = 0;
    virtual BOOL OpenImage(const QString& path, BOOL readFileInfo) = 0;
    // Writes the black canvas measured on during live video (a grey JPEG of the
    // camera's size) that OpenImage then opens without decoding; FALSE when not written.
    virtual BOOL WriteBlankCanvas(const QString& path, int width, int height) = 0;
    // Why the last open failed, in plain words.
    virtual QString GetLastOpenError() const = 0;
    // Decodes a file for the next OpenImage of it, on the calling thread (any
    // thread); that open then takes the result instead of decoding. An empty path
    // drops a result no open took. TRUE when the picture decoded.
    virtual BOOL DecodeAhead(const QString& path) { return !path.isEmpty(); }
    virtual BOOL GetNotifyOnOpen() const = 0;
    virtual void SetNotifyOnOpen(BOOL on) = 0;
    // The engine's Save As flow (file dialog, then the save); TRUE when written.
    virtual BOOL SaveAsDialog(QString& path) = 0;
    virtual void CommitAdjustments() = 0;

    virtual float GetZoom() const = 0;
    virtual void SetZoom(float zoom) = 0;
    virtual void ZoomActualSize() = 0;

    virtual void ClearMeasurements() = 0;
    virtual void SetMeasureTarget(int target) = 0;
    virtual int GetMeasureTarget() const = 0;
    virtual void InvalidateMeasureTarget() = 0;

    // The live overlay: the window measured on during live video, and its drawing
    // (ruler, measurements, crop tracker) for a window scrolled by (scrollX, scrollY).
    virtual void SetOverlayWindow(HWND overlay) = 0;
    virtual void DrawLiveOverlay(const RECT& client, QPainter* painter, int scrollX, int scrollY) = 0;
    // Path of the current picture's file; empty without one.
    virtual QString GetImagePath() const = 0;
    // Deletes the note of a picture file that had the given modification time.
    virtual void DeleteNoteOf(const QString& path, std::time_t modifiedTime) = 0;

    // The colour around pictures in the image view.
    virtual void SetBackgroundColor(int r, int g, int b) = 0;

    virtual QString GetDataFolder() const = 0;
    virtual void SetDataFolder(const QString& folder) = 0;

    // The dye catalogue: the hue slider's names and the map of every dye. The
    // catalogue is fixed data, so fakes keep the program's.
    virtual void GetDyeNames(std::vector<QString>& out) const;
    virtual void GetDyeMap(std::map<QString, DyeInfo>& out) const;
};

// The shell engine's dye catalogue as the skin's dye chooser takes it.
DyeCatalogue ShellDyeCatalogue();

// The shell's engine: the process-wide image engine unless a test installed another.
ShellEngine& Engine();
// Installs an engine for the shell (tests); nullptr returns to the process-wide one.
void SetShellEngine(ShellEngine* engine);
