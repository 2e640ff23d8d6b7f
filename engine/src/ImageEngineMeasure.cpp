// The engine's measurement facade: tools, counters and layers of the measurement
// library, reached only through the engine. The engine keeps which tool and item
// the library last accepted and the scale-line and keep-item flags it was given.
#include "engine/ImageEngine.h"

// Passes requests for measuring on to the library object in m_measure and turns a missing library
// into a neutral result. Tools, counters and display flags go through this gate, which also
// demands a loaded picture; layer calls and ClearMeasurements need just the library. Tool commands
// funnel into UseRecordingTool, which notes the tool and the selected item once the library has
// accepted the command. Calibration and the list bypass that record.
IVexoMeasure* CImageEngine::MeasureWithImage() const
{
    return HasImage() ? m_measure.get() : nullptr;
}

// Tests m_measure directly, so measurements and counters can be cleared when no picture is loaded.
void CImageEngine::ClearMeasurements()
{
    if (!m_measure) return;
    m_measure->DeleteAllUnit();
    m_measure->ClearAllCompteurs();
}

// Asks the library each time and refreshes the engine's copy. Without a picture the result is 0
// and the copy keeps its last value.
int CImageEngine::GetSelectedMeasureItem()
{
    IVexoMeasure* measure = MeasureWithImage();
    if (!measure) return 0;
    m_currentItem = static_cast<int>(measure->GetCurSelItem());
    return m_currentItem;
}

// Without a picture the request is dropped altogether: the flag is not stored for later either.
void CImageEngine::ShowScaleLine(int show)
{
    IVexoMeasure* measure = MeasureWithImage();
    if (!measure) return;
    m_scaleLine = show;
    measure->ScaleLine(show);
}

// 0 stands for no picture or no library, so a caller that divides by the length has to test it
// first.
float CImageEngine::GetPixelLength()
{
    IVexoMeasure* measure = MeasureWithImage();
    return measure ? measure->GetperPixelLength() : 0.0f;
}

// 1 means the flag was stored and handed on, 0 that neither happened.
int CImageEngine::SetKeepItem(int keep)
{
    IVexoMeasure* measure = MeasureWithImage();
    if (!measure) return 0;
    m_keepItem = keep;
    measure->SetKeepItem(keep);
    return 1;
}

// --- Tools ---------------------------------------------------------------------------------

int CImageEngine::UseRecordingTool(UINT code)
{
    IVexoMeasure* measure = MeasureWithImage();
    // The library decides first: a refused command returns 0 and leaves the recorded tool and item
    // as they were.
    if (!measure || !measure->MenuItemEvent(code)) return 0;
    m_currentTool = static_cast<int>(code);
    // Read after the command, since handling it may change the selection.
    m_currentItem = static_cast<int>(measure->GetCurSelItem());
    return 1;
}

// These wrappers differ only in the command code; the result of 1 or 0 and the recording are those
// of UseRecordingTool. Delete and decimal are recorded as the current tool like the drawing
// commands.
int CImageEngine::UseSelectTool() { return UseRecordingTool(MEASURE_CMD_SELECT); }
int CImageEngine::UseLineTool() { return UseRecordingTool(MEASURE_CMD_LINE); }
int CImageEngine::UseParallelTool() { return UseRecordingTool(MEASURE_CMD_PARALLEL); }
int CImageEngine::UsePerpendicularTool() { return UseRecordingTool(MEASURE_CMD_PERPENDICULAR); }
int CImageEngine::UsePolylineTool() { return UseRecordingTool(MEASURE_CMD_POLYLINE); }
int CImageEngine::UseRectangleTool() { return UseRecordingTool(MEASURE_CMD_RECTANGLE); }
int CImageEngine::UseCircle2PointTool() { return UseRecordingTool(MEASURE_CMD_CIRCLE_2POINT); }
int CImageEngine::UseCircle3PointTool() { return UseRecordingTool(MEASURE_CMD_CIRCLE_3POINT); }
int CImageEngine::UseCircleDiameterTool() { return UseRecordingTool(MEASURE_CMD_CIRCLE_DIAMETER); }
int CImageEngine::UseCircleConcentricTool() { return UseRecordingTool(MEASURE_CMD_CIRCLE_CONCENTRIC); }
int CImageEngine::UsePolygonTool() { return UseRecordingTool(MEASURE_CMD_POLYGON); }
int CImageEngine::UseAngleTool() { return UseRecordingTool(MEASURE_CMD_ANGLE); }
int CImageEngine::UseCountTool() { return UseRecordingTool(MEASURE_CMD_COUNT); }
int CImageEngine::UseArcTool() { return UseRecordingTool(MEASURE_CMD_ARC); }
int CImageEngine::UseAnnotateTool() { return UseRecordingTool(MEASURE_CMD_ANNOTATE); }
int CImageEngine::UseDeleteTool() { return UseRecordingTool(MEASURE_CMD_DELETE); }
int CImageEngine::UseDecimalTool() { return UseRecordingTool(MEASURE_CMD_DECIMAL); }
int CImageEngine::UseClassCountTool() { return UseRecordingTool(MEASURE_CMD_CLASS_COUNT); }

// Goes to the library directly, so the recorded tool and item stay those of the last recording
// command. The library's own result is returned, not reduced to 1 or 0.
int CImageEngine::UseCalibrateTool()
{
    IVexoMeasure* measure = MeasureWithImage();
    return measure ? measure->MenuItemEvent(MEASURE_CMD_CALIBRATE) : 0;
}

int CImageEngine::UseCalibrateTableTool()
{
    IVexoMeasure* measure = MeasureWithImage();
    return measure ? measure->MenuItemEvent(MEASURE_CMD_CALIBRATE_TABLE) : 0;
}

// Like calibration, opening the list does not replace the recorded tool.
int CImageEngine::ShowMeasurementList()
{
    IVexoMeasure* measure = MeasureWithImage();
    return measure ? measure->MenuItemEvent(MEASURE_CMD_LIST) : 0;
}

// --- Counters ---------------------------------------------------------------------------------

void CImageEngine::SetCounterWindow(HWND wnd)
{
    if (IVexoMeasure* measure = MeasureWithImage()) measure->SetCompteursWnd(wnd);
}

// Unlike ClearMeasurements, this leaves the measured items alone and does nothing without a
// picture.
void CImageEngine::ClearCounters()
{
    if (IVexoMeasure* measure = MeasureWithImage()) measure->ClearAllCompteurs();
}

// Takes 0 to 255. The cast would turn 256 into class 0, so such an index is refused with 0 before
// it reaches the library.
int CImageEngine::SetCounterClass(int classIndex)
{
    IVexoMeasure* measure = MeasureWithImage();
    // A class beyond a byte must not wrap round into a valid one.
    if (!measure || classIndex < 0 || classIndex > 255) return 0;
    return measure->SetCompteursColor(static_cast<BYTE>(classIndex));
}

void CImageEngine::SetCounterNames(const std::vector<QString>& names)
{
    if (IVexoMeasure* measure = MeasureWithImage()) measure->SetCompteursName(names);
}

int CImageEngine::ExportCounters(const QString& path)
{
    IVexoMeasure* measure = MeasureWithImage();
    return measure ? measure->ExportCompteursToExcel(path) : 0;
}

// Without a picture none of the outputs is written, so the caller has to initialise them,
// currentClass included.
void CImageEngine::GetCounterInfo(std::vector<QString>& names, std::vector<int>& counts,
                                  std::vector<float>& fractions, BYTE* currentClass)
{
    if (IVexoMeasure* measure = MeasureWithImage()) measure->GetCompteursInfo(names, counts, fractions, currentClass);
}

// --- Layers -------------------------------------------------------------------------------------

int CImageEngine::GetLayerCount()
{
    return m_measure ? m_measure->GetLayersNum() : 0;
}

int CImageEngine::NewLayer(const QString& name)
{
    return m_measure ? m_measure->NewLayer(name) : 0;
}

int CImageEngine::DeleteLayer(int index)
{
    return m_measure ? m_measure->DeleteLayer(index) : 0;
}

int CImageEngine::RenameLayer(int index, const QString& name)
{
    return m_measure ? m_measure->RenameLayer(index, name) : 0;
}

void CImageEngine::SetCurrentLayer(int index)
{
    if (m_measure) m_measure->SetCurrentLayer(index);
}

void CImageEngine::SetLayerVisible(int index, int visible)
{
    if (m_measure) m_measure->SetLayerVisible(index, visible);
}

// Without the library, names keeps whatever the caller had in it.
void CImageEngine::GetLayerNames(std::vector<QString>& names)
{
    if (m_measure) m_measure->GetLayersName(names);
}

// 0 is also the answer without a library, so it does not by itself prove that a layer exists.
int CImageEngine::GetCurrentLayerIndex()
{
    return m_measure ? m_measure->GetCurrentLayerIndex() : 0;
}

int CImageEngine::IsLayerVisible(int index)
{
    return m_measure ? m_measure->IsLayerVisible(index) : 0;
}

int CImageEngine::SaveLayers(const QString& path)
{
    return m_measure ? m_measure->SaveLayersAndMsrs(path) : 0;
}

// Returns the library's result unchanged, or 0 without a library. The recorded tool and item are
// not touched here; GetSelectedMeasureItem reads the selection afresh.
int CImageEngine::LoadLayers(const QString& path)
{
    return m_measure ? m_measure->LoadLayersAndMsrs(path) : 0;
}
