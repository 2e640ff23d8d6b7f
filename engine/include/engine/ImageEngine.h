// The main program's image model: the current picture with its base and revert
// copies, the picture's file information and note, the stamp, the cross-ruler style
// and the adjustment requests. One process-wide instance serves the main view;
// further instances serve image panes and merges.
#pragma once

#include "engine/FileTypes.h"
#include "engine/Fluorescence.h"
#include "engine/LqImage.h"
#include "engine/MeasureInterface.h"
#include "engine/PrintLayout.h"
#include "engine/ViewGeometry.h"
#include "platform/WinCompat.h"

#include <QColor>
#include <QByteArray>
#include <QDate>
#include <QRect>
#include <QString>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QPainter;
class QPaintDevice;

// Pen and brush records of the ruler style, with the values the engine uses.
constexpr UINT PS_SOLID = 0;
constexpr UINT BS_HOLLOW = 1;
constexpr UINT HS_DIAGCROSS = 5;

struct LOGPEN {
    UINT lopnStyle = PS_SOLID;
    POINT lopnWidth{1, 0};
    COLORREF lopnColor = 0;
};

struct LOGBRUSH {
    UINT lbStyle = BS_HOLLOW;
    COLORREF lbColor = 0xFEFFFF;
    std::uintptr_t lbHatch = HS_DIAGCROSS;
};

struct RulerStyle {
    BOOL transparent = TRUE;  // label background not filled
    LOGPEN pen;               // its colour is the ruler colour
    LOGBRUSH brush;           // its colour is the label background colour
    int majorTickLength = 16; // view pixels
    int majorSpacing = 100;   // view pixels
    int minorSpacing[10] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
};

struct ImageFileInfo {
    QString path;
    QString fileName;
    QString modifiedText; // "yyyy/MM/dd/ HH:mm:ss"
    QString note;
    QString sizeText;     // "%d Byte", "%0.1f KB", "%0.1f MB"
    int bitsPerPixel = 8; // of the file: 48 for a 16-bit RGB TIFF
    int width = 0;
    int height = 0;
    qint64 fileSize = 0;
    std::time_t modifiedTime = 0;
};

struct StampSettings {
    QString text;
    COLORREF color = RGB(255, 0, 0);
    BOOL showDate = FALSE;
    BOOL showTime = FALSE;
};

// Requested and applied adjustment values. Requests are written by the panels and
// read by the view's re-render thread without the image lock.
struct AdjustmentState {
    std::atomic<int> brightness{0}, appliedBrightness{0};
    std::atomic<int> gamma{100}, appliedGamma{100}; // x 100
    std::atomic<int> contrast{0}, appliedContrast{0};
    std::atomic<int> saturation{0}, appliedSaturation{0};
    std::atomic<int> sharpness{0}, appliedSharpness{0}; // sigma x 10
    std::atomic<int> levelLow{0}, appliedLevelLow{0};
    std::atomic<int> levelHigh{255}, appliedLevelHigh{255};
    int histogram[256] = {};
    int autoBlack = 0;
    int autoWhite = 255;
};

// Ruler-attribute file: section and keys.
inline constexpr const char* kRulerSection = "RulerAttribute";
inline constexpr const char* kRulerTransparentKey = "TransparentBK";
inline constexpr const char* kRulerColorKey = "ColorRuler";
inline constexpr const char* kRulerBackgroundKey = "ColorBK";
inline constexpr const char* kRulerFileName = "MeasureAttribute.ini";
inline constexpr const char* kNoteFolder = "PicRecord";
inline constexpr const char* kNoteKey = "Note";
// A note is read back at most this long.
constexpr int kNoteMaxLength = 259;
// "Unit:", the cross ruler's label.
constexpr UINT IDS_RULER_UNIT = 61578;

class CImageEngine {
public:
    CImageEngine();
    virtual ~CImageEngine();
    CImageEngine(const CImageEngine&) = delete;
    CImageEngine& operator=(const CImageEngine&) = delete;

    // The process-wide engine, built on first use and destroyed at exit.
    static CImageEngine* GetInstance();
    // Separate engines with their own images and lock (image panes, merges).
    static CImageEngine* Create();
    static void Destroy(CImageEngine* engine);

    // --- Images -----------------------------------------------------------------
    // Replaces the current picture by the file, decoded with the format of its
    // extension. On failure (or without an extension) no current picture remains;
    // the base and revert images, the file information and the zoom stay.
    BOOL OpenImage(const QString& path, BOOL readFileInfo);
    // Writes a black 8-bit grey JPEG of width x height (the canvas measurements on
    // live video are drawn over) and remembers it: while the file stays as written,
    // OpenImage gives the picture its decoding would give without decoding it (the
    // first decode pulls in codec libraries for good, and this file is opened at
    // every preview start). FALSE when the size is empty or the file is not written.
    BOOL WriteBlankCanvas(const QString& path, int width, int height);
    // Decodes the file for the next OpenImage of that path, on the calling thread
    // (any thread): that open, while the file is unchanged, takes this picture or
    // this failure instead of decoding. One decode is kept; a newer one replaces it,
    // and an empty path drops it.
    // TRUE when the picture decoded.
    BOOL DecodeAhead(const QString& path);
    void ReleaseImages();
    BOOL HasImage() const;
    void GetImageSize(int& width, int& height) const;
    void GetImageSize(int* width, int* height) const;
    // A copy of the current picture (shares pixels until either is changed); an
    // invalid picture when there is none.
    LqImage GetCurrentImage() const;
    LqImage GetBaseImage() const;
    LqImage GetRevertImage() const;

    BOOL SaveImageAs(const QString& path);
    BOOL SaveImage(const LqImage* image, const QString& path);
    BOOL SaveWithOverlays(const QString& path);
    BOOL SaveAsDialog(QString& chosenPath, BOOL replace);
    // FALSE while the picture is edited: turned, cropped or adjusted since it was
    // opened or saved, or stamped (a save would burn the stamp in). Undo back to the
    // picture as its file holds it makes it unedited again.
    BOOL IsSaved() const { return m_saved.load() && !StampShows(); }
    void SetSaved() { m_saved = TRUE; }
    // The codec's text for the last failed save of this engine.
    QString GetLastSaveError() const { return m_lastSaveError; }
    // The codec's text for the last failed open of this engine (GUI thread).
    QString GetLastOpenError() const { return m_lastOpenError; }

    // --- File information -------------------------------------------------------
    void ReadImageFileInfo(const QString& path);
    void GetImageFileInfo(ImageFileInfo& out) const;
    void GetImageFileInfo(ImageFileInfo* out) const;
    void SetImagePath(const QString& path);
    // "%d Byte" under 1024, "%0.1f KB" under 1048576, else "%0.1f MB".
    static QString FormatSizeText(qint64 size);

    // --- Flags ------------------------------------------------------------------
    void SetNotifyOnOpen(BOOL on) { m_notifyOnOpen = on; }
    BOOL GetNotifyOnOpen() const { return m_notifyOnOpen; }
    void SetFluoCombineActive(BOOL on) { m_fluoCombineActive = on; }
    BOOL IsFluoCombineActive() const { return m_fluoCombineActive; }

    // --- Ruler style and its settings file --------------------------------------
    // The spacings follow the zoom: they are recomputed, never taken from the record.
    void SetRulerStyle(const RulerStyle& style)
    {
        m_rulerStyle = style;
        UpdateRulerTicks();
    }
    void SetRulerStyle(const RulerStyle* style)
    {
        if (style) SetRulerStyle(*style);
    }
    void GetRulerStyle(RulerStyle& out) const { out = m_rulerStyle; }
    void GetRulerStyle(RulerStyle* out) const
    {
        if (out) *out = m_rulerStyle;
    }
    void LoadRulerSettings();
    // False when the ruler settings file could not be written (the old one stays).
    bool SaveRulerSettings() const;
    static QString RulerSettingsPath();
    void ShowRuler(BOOL show) { m_rulerVisible = show; }
    BOOL IsRulerVisible() const { return m_rulerVisible; }

    // --- View background --------------------------------------------------------
    void SetBackgroundColor(int r, int g, int b) { m_background = QColor(r & 0xFF, g & 0xFF, b & 0xFF); }
    QColor GetBackgroundColor() const { return m_background; }

    // --- Zoom -------------------------------------------------------------------
    float GetZoom() const { return m_zoom; }
    // Only with a current picture; a zoom that is not a positive finite number is
    // ignored (every mapping divides by it). Recomputes the ruler spacing.
    void SetZoom(float zoom);
    void ZoomIn();
    void ZoomOut();
    void ZoomActualSize();
    // Largest zoom at which the picture fits the area; nothing for an empty area.
    void ZoomToFit(const RECT& area);
    // The zoom ladder: 0.5, 0.75, 1, 1.5, 2 as steps, doubled or halved elsewhere,
    // unchanged at 16 and above (in) or 1/16 and below (out).
    static float ZoomInStep(float zoom);
    static float ZoomOutStep(float zoom);

    // --- View geometry ------------------------------------------------------------
    // Where a picture of w x h at zoom sits in a client area of cw x ch: centred when
    // smaller, from 0 otherwise (the drawing and the mapping share this rule).
    static RECT CalcImageRect(int clientWidth, int clientHeight, int width, int height, float zoom);
    // The rectangle for this engine's picture in the view's client area (empty
    // without a picture).
    RECT CalcImageRect(const RECT& client) const;
    // The image rectangle of the last drawing: ruler hits and measurement points use it.
    void SetImageRect(const RECT& rect) { m_imageRect = rect; }
    RECT GetImageRect() const { return m_imageRect; }
    // View client point -> image pixel (may lie outside the picture); nothing without
    // a picture or a view.
    void ViewToImage(IScrollView* view, int& x, int& y) const;

    // --- Crop -------------------------------------------------------------------------
    // Rubber band, or moving/resizing the crop rectangle when the point hits it; the
    // picture's selection follows. A cancelled gesture empties the crop rectangle.
    void TrackSelection(IScrollView* view, int x, int y);
    // The end of a crop gesture: a tracked rectangle of some size becomes the crop
    // rectangle and the selection; a cancelled or empty one empties the crop rectangle.
    void FinishSelectionTrack(IScrollView* view, RECT rect, BOOL tracked);
    void SetSelectionFromView(IScrollView* view, const RECT& r);
    // Crops the current picture to its selection, the width cut down to a multiple of
    // 4, and the base with it (so the next re-render keeps the crop); the revert copy
    // stays as opened, for Undo.
    void CropToSelection();
    void ClearSelection();
    // The crop rectangle in the view's client pixels; empty when there is none.
    RECT GetCropRect() const { return m_cropRect; }
    void SetCropRect(const RECT& rect) { m_cropRect = rect; }

    // --- Panning ------------------------------------------------------------------
    void BeginPan(IScrollView* view, int x, int y);
    void PanTo(IScrollView* view, int x, int y);

    // --- Cross ruler ----------------------------------------------------------------
    // Centre := ((x - image left) / zoom, (y - image top) / zoom) in image pixels,
    // document coordinates in. A negative x or y returns the centre to the middle of
    // the picture (the Default of the ruler properties passes -1, -1).
    void SetRulerCenter(int x, int y);
    POINT GetRulerCenter() const { return m_rulerCenter; }
    // The centre in document coordinates of the last drawing.
    POINT GetRulerCenterInView() const;
    // Press, drag and release of the ruler, points in document coordinates (the view
    // adds its scroll position; the overloads with a view do that).
    BOOL BeginRulerDrag(int x, int y);
    BOOL BeginRulerDrag(IScrollView* view, int x, int y);
    BOOL DragRuler(int x, int y);
    BOOL DragRuler(IScrollView* view, int x, int y);
    BOOL EndRulerDrag();
    BOOL IsRulerDragging() const { return m_rulerDragging; }
    // Client point plus the measurement target's offset on either band of the ruler.
    BOOL IsOverRuler(IScrollView* view, int x, int y, int overlayX, int overlayY) const;
    // Major and minor spacings of the ruler style from the zoom.
    void UpdateRulerTicks();
    static void CalcRulerSpacing(float zoom, int& majorSpacing, int minorSpacing[10]);

    // --- Measurement routing ----------------------------------------------------------
    // Client point -> measurement point; nothing without a picture, a view or a
    // measurement object, or outside the image rectangle of the last drawing.
    void MeasureLButtonDown(IScrollView* view, int x, int y, int overlayX, int overlayY);
    void MeasureMouseMove(IScrollView* view, int x, int y, int overlayX, int overlayY);
    void MeasureLButtonUp(IScrollView* view, int x, int y, int overlayX, int overlayY);
    void MeasureLButtonDblClk(IScrollView* view, int x, int y, int overlayX, int overlayY);
    void SetOverlayWindow(HWND overlay) { m_overlayWindow = overlay; }
    HWND GetOverlayWindow() const { return m_overlayWindow; }
    HWND GetMainView() const { return m_mainView; }
    // With a measurement object and the target's window: binds the library to it.
    void SetMeasureTarget(int target);
    // MEASURE_TARGET_VIEW without a measurement object.
    int GetMeasureTarget() const;
    // Repaints the target window's client area (nothing without an object or window).
    void InvalidateMeasureTarget();

    // --- Stamp ------------------------------------------------------------------
    void SetStampDate(BOOL show) { m_stamp.showDate = show; }
    void SetStampTime(BOOL show) { m_stamp.showTime = show; }
    void SetStampText(const QString& text) { m_stamp.text = text; }
    void SetStampColor(COLORREF color) { m_stamp.color = color; }
    StampSettings GetStampSettings() const { return m_stamp; }
    // Draws the date, time and text stamp over a picture drawn into imageRect at the
    // current zoom.
    void DrawStamp(QPainter* painter, const QRect& imageRect) const;
    // Renders the stamp and the measurements into the current picture at 1:1 and
    // sets the zoom to 1.0. Called with the lock held. Null without a picture.
    LqImage* BurnOverlays();

    // --- Drawing ------------------------------------------------------------------
    // The main view's paint, the painter in the view's document coordinates (the view
    // translates it by its scroll position): the background over the client area
    // widened to the total size, the picture, stamp, cross ruler, measurements and
    // crop tracker. On a printer's painter (IsPrintingDevice) the print page instead.
    // Qt's widgets paint double-buffered, so no off-screen bitmap of our own is needed.
    void DrawView(IScrollView* view, QPainter* painter);
    // The same with printing decided by the caller: with metrics, the print page.
    void DrawView(IScrollView* view, QPainter* painter, const PrintPageMetrics* printing);
    // Image panes: picture, stamp, measurements and crop tracker placed in the client
    // area (0, 0, width, height) of the pane's drawing surface.
    void DrawToWindow(const RECT& client, QPainter* painter);
    // The picture alone, placed by the size of rect with its origin at (0, 0).
    void DrawImageInRect(const RECT& rect, QPainter* painter);
    // The live overlay: ruler, measurements and crop tracker without the picture (the
    // picture only gives the size), for a window scrolled by (scrollX, scrollY).
    void DrawLiveOverlay(const RECT& client, QPainter* painter, int scrollX, int scrollY);
    // The cross ruler over a picture drawn into imageRect: bands, lines, ticks, label.
    void DrawCrossRuler(QPainter* painter, const QRect& imageRect) const;
    // A printer or PDF device: DrawView prints on it.
    static bool IsPrintingDevice(const QPaintDevice* device);

    // --- Print layout -------------------------------------------------------------
    // The one-page layout of up to four pictures that the print dialog edits. The
    // record lives on the GUI thread. AddPrintImage: FALSE (nothing added) without an
    // extension or for a file that does not load.
    BOOL AddPrintImage(const QString& path);
    // Empties the list and resets the settings; the preview area stays.
    void ClearPrintImages();
    // The preview page in the dialog's client pixels (normally 400 x 574).
    void SetPrintArea(const RECT& area);
    void GetPrintSettings(PrintSettings& out) const { out = m_print; }
    PrintSettings GetPrintSettings() const { return m_print; }
    void SetPrintSettings(const PrintSettings& settings) { m_print = settings; }
    int GetPrintImageCount() const { return static_cast<int>(m_print.items.size()); }
    // Fits and lays out when dirty, then draws borders, pictures, captions and the
    // date. Nothing without 1 to 4 pictures or with an unset preview area.
    void DrawPrintPreview(QPainter* painter);
    // The preview's layout scaled onto the printer page (fitting and laying out the
    // preview first when dirty); the painter's origin is the page's printable corner.
    void DrawPrintPage(QPainter* painter, const PrintPageMetrics& metrics);
    // Today's date for the date caption (tests fix it); null restores the clock.
    void SetPrintDateSource(std::function<QDate()> source);

    // --- Data folder and notes --------------------------------------------------
    void SetDataFolder(const QString& folder);
    void GetDataFolder(QString& out) const { out = m_dataFolder; }
    void GetDataFolder(QString* out) const
    {
        if (out) *out = m_dataFolder;
    }
    void SetNote(const QString& text) { m_note = text; }
    QString GetNote() const { return m_note; }
    // name: a file name (the current picture's folder) or a path; empty = the
    // current picture. The current modification time is used in both cases.
    BOOL WriteNote(const QString& name);
    void DeleteNote(const QString& name);
    // Note file of a picture: <data folder>PicRecord/<file name><yyyyMMddHHmmss>-
    // <tag of its folder>.ini, so pictures of one name in two folders keep apart.
    QString NoteFilePath(const QString& pathOrName, std::time_t modifiedTime) const;
    static QString NoteSection(const QString& fileName);
    static QString EncodeNote(const QString& text);
    static QString DecodeNote(const QString& stored);

    // --- 16- and 48-bit TIFF ----------------------------------------------------
    // 1 when the file was written, else 0. Works on a copy: the picture keeps its alpha.
    int SaveAsTiff(const QString& path, const LqImage* image);
    static int WriteTiff8(const QString& path, int width, int height, int photometric, int bitsPerPixel,
                          int compression, int reorderMode, const BYTE* palette, int paletteCount, const BYTE* pixels);
    static int WriteTiff16(const QString& path, int width, int height, int photometric, int bitsPerPixel,
                           int compression, int reorderMode, const WORD* samples);
    static void ReorderSamples16(void* buffer, std::size_t byteCount, int mode);
    static void FlipDibRows(int width, int height, int bitsPerPixel, void* buffer);
    // Packed rows of 3 bytes a pixel (blue, green, red), bottom row first; grey
    // values on all three. 0 when there are no pixels.
    static int GetRgbBuffer(BYTE* dst, const LqImage* image);

    // --- Adjustment requests ----------------------------------------------------
    // Without a current picture the value setters do nothing; each clears the
    // saved flag. No lock: the view's re-render thread applies the requests.
    void SetBrightness(int value);
    void SetGamma(int gammaTimes100);
    void SetContrast(int value);
    void SetSaturation(int value);
    void SetSharpness(int value);
    void SetLevels(int low, int high);
    void GetLevels(short& low, short& high) const;
    void GetLevels(short* low, short* high) const;
    BOOL IsBrightnessChanged() const { return m_adjust.brightness != m_adjust.appliedBrightness; }
    BOOL IsGammaChanged() const { return m_adjust.gamma != m_adjust.appliedGamma; }
    BOOL IsContrastChanged() const { return m_adjust.contrast != m_adjust.appliedContrast; }
    BOOL IsSaturationChanged() const { return m_adjust.saturation != m_adjust.appliedSaturation; }
    BOOL IsSharpnessChanged() const { return m_adjust.sharpness != m_adjust.appliedSharpness; }
    BOOL IsLevelsChanged() const
    {
        return m_adjust.levelLow != m_adjust.appliedLevelLow || m_adjust.levelHigh != m_adjust.appliedLevelHigh;
    }
    void ResetAdjustments();
    const AdjustmentState& Adjustments() const { return m_adjust; }

    // --- Re-render, commit, revert, turns ----------------------------------------
    // Current := base with brightness, contrast, gamma, saturation, sharpening and
    // levels applied, each request recorded as applied. Under the lock.
    BOOL ApplyAdjustments();
    void CommitAdjustments();
    void RevertAdjustments();
    // Turn the current and the base picture alike (the revert copy stays as opened).
    BOOL Flip();
    BOOL Mirror();
    BOOL RotateLeft();
    BOOL RotateRight();
    // The unsharp mask with the requested sharpness, on the current picture.
    BOOL Sharpen();
    // Unsharp mask of the given strength (sharpness x 10) on a picture.
    static bool SharpenImage(LqImage& image, int sharpness);
    // The 11 taps for sigma (index 0 = offset -5).
    static void SharpenTaps(float sigma, int taps[11]);

    // --- Histogram and levels -----------------------------------------------------
    void ComputeHistogram();
    void ComputeAutoLevels(const BYTE* pixels, int width, int height);
    const int* GetHistogram() const { return m_adjust.histogram; }
    int GetAutoBlack() const { return m_adjust.autoBlack; }
    int GetAutoWhite() const { return m_adjust.autoWhite; }
    // Histogram bars and level markers of the Levels dialog; nothing without a picture.
    void DrawHistogram(QPainter* painter, const RECT& area) const;
    void DrawLevelMarkers(QPainter* painter, const RECT& area) const;
    BOOL ApplyLevelsNow(short low, short high);
    BOOL AutoLevels();
    static void BuildLevelsTable(int low, int high, BYTE table[256]);
    // Bitmap rows: bottom-up order does not matter here, each row padded to 4 bytes.
    static BOOL ApplyLevels8(int low, int high, BYTE* pixels, int width, int height);
    static BOOL ApplyLevels24(int low, int high, BYTE* pixels, int width, int height);
    // range: minimum blue, green, red, then maximum blue, green, red.
    static BOOL ApplyLevelsPerChannel(const WORD range[6], BYTE* pixels, int width, int height);
    static BOOL FindMinMax8(const BYTE* pixels, int width, int height, WORD& minimum, WORD& maximum);
    static BOOL FindChannelMinMax(const BYTE* pixels, int width, int height, WORD range[6]);

    // --- Dye catalogue -----------------------------------------------------------
    // Copies of the process-wide catalogue: the dyes by name (byte order) and the
    // names the dye sliders index. out keeps nothing of what it held.
    void GetDyeMap(std::map<QString, DyeInfo>& out) const;
    void GetDyeNames(std::vector<QString>& out) const;

    // --- Fluorescence colouring and combining -------------------------------------
    // Tints the target's current picture with the first dye's colour (after a level
    // stretch when asked); dominantChannel takes a colour picture's intensity from its
    // channel of the largest sum. 1 when the target's current picture was replaced.
    int ApplyPseudoColor(PseudoColorParams* params, CImageEngine* target, BOOL dominantChannel);
    // Adds the engines' current pictures byte by byte (saturating at 255), crops the
    // sum to the area every shifted slot covers when a margin is set, and saves it.
    // 1 saved, 0 nothing saved, -1 a picture's size differs from the first one's.
    int CombineAll(std::vector<CImageEngine*>* engines, QString* outputPath, int maxRightShift, int maxUpShift,
                   int maxLeftShift, int maxDownShift);
    // Moves the target's current picture right by dx and up by dy, vacated pixels
    // black. 0 (unchanged) when the shift is larger than the picture.
    int ShiftImage(CImageEngine* target, int dx, int dy);
    // This engine's current picture := one channel of the source's (0 red, 1 green,
    // 2 blue, as grey) or, for another channel value, a full copy. 0 when the source
    // has no picture.
    int LoadChannelFrom(CImageEngine* source, int channel);
    int CopyImageTo(LqImage* dst) const;

    // --- HDR merge ----------------------------------------------------------------
    // Averages three exposures in YUV and saves the result. 1 when it was saved.
    int MergeHdr(HdrMergeParams* params);
    // 8-bit 3-channel picture <-> three doubles (Y, U, V) a pixel. Bytes are taken in
    // storage order as the transform's first, second and third input. False for a
    // source of another type.
    static bool RgbToYuv(const cv::Mat& src, cv::Mat& dst);
    static bool YuvToRgb(const cv::Mat& src, cv::Mat& dst);

    // --- Measurement ------------------------------------------------------------
    // The main view makes the engine's measurement object once (without an installed
    // library nothing is made); a later view (a frame made after the first one) makes
    // no second object but becomes the view measured on. Tool, item and counter
    // operations need a current picture and the object; layer operations and
    // ClearMeasurements need only the object. Without what they need they do
    // nothing, call nothing and answer 0. GUI thread only.
    void CreateMeasure(HWND view);
    IVexoMeasure* GetMeasure() const { return m_measure.get(); }
    // Every item and every counting mark; the layers stay.
    void ClearMeasurements();
    // The library's current item, kept as the current item.
    int GetSelectedMeasureItem();
    void ShowScaleLine(int show);
    float GetPixelLength();
    int SetKeepItem(int keep);
    // The tools: 1 when the library takes the command; its code then becomes the
    // current tool and the library's item the current item.
    int UseSelectTool();
    int UseLineTool();
    int UseParallelTool();
    int UsePerpendicularTool();
    int UsePolylineTool();
    int UseRectangleTool();
    int UseCircle2PointTool();
    int UseCircle3PointTool();
    int UseCircleDiameterTool();
    int UseCircleConcentricTool();
    int UsePolygonTool();
    int UseAngleTool();
    int UseCountTool();
    int UseArcTool();
    int UseAnnotateTool();
    int UseDeleteTool();
    int UseDecimalTool();
    int UseClassCountTool();
    // The library's dialogs: its result; the current tool stays.
    int UseCalibrateTool();
    int UseCalibrateTableTool();
    int ShowMeasurementList();
    int GetMeasureTool() const { return m_currentTool; }
    int GetMeasureItem() const { return m_currentItem; }
    int GetScaleLineFlag() const { return m_scaleLine; }
    int GetKeepItemFlag() const { return m_keepItem; }
    // Counters: the library posts WM_COUNTER_UPDATE to the counter window.
    void SetCounterWindow(HWND wnd);
    void ClearCounters();
    int SetCounterClass(int classIndex);
    void SetCounterNames(const std::vector<QString>& names);
    int ExportCounters(const QString& path);
    void GetCounterInfo(std::vector<QString>& names, std::vector<int>& counts, std::vector<float>& fractions,
                        BYTE* currentClass);
    // Layers, forwarded unchanged. Save and load answer 1 when the whole file was
    // written or read (a bad file changes no layer).
    int GetLayerCount();
    int NewLayer(const QString& name);
    int DeleteLayer(int index);
    int RenameLayer(int index, const QString& name);
    void SetCurrentLayer(int index);
    void SetLayerVisible(int index, int visible);
    void GetLayerNames(std::vector<QString>& names);
    int GetCurrentLayerIndex();
    int IsLayerVisible(int index);
    int SaveLayers(const QString& path);
    int LoadLayers(const QString& path);

private:
    // The object when there is also a current picture, else null.
    IVexoMeasure* MeasureWithImage() const;
    int UseRecordingTool(UINT code);

public:

    // The engine's lock, held by every change of its images.
    std::recursive_mutex& ImageLock() const { return m_lock; }

private:
    enum class MeasureEvent { Down, Move, Up, DoubleClick };
    void RouteMeasure(MeasureEvent event, IScrollView* view, int x, int y, int overlayX, int overlayY);
    POINT MeasureTargetOffset(IScrollView* view, int overlayX, int overlayY) const;
    BOOL IsOnRulerBands(int x, int y) const;
    HWND MeasureTargetWindow(int target) const;

    // Drawing and print layout.
    // The measurements of the picture drawn at picture (its top-left is their origin).
    void DrawMeasurements(QPainter* painter, const RECT& picture);
    void DrawCropTracker(QPainter* painter, POINT shift) const;
    // The picture (and the stamp) under the lock; false without a picture.
    bool DrawCurrentImage(QPainter* painter, const RECT& imageRect, bool withStamp) const;
    // Fit and layout of the preview when dirty; false when nothing can be drawn.
    bool PreparePrintLayout();
    void FitPrintImages(int cellWidth, int cellHeight);

    // Saves by the extension's format (GIF warning, high-depth TIFF writer).
    BOOL SaveByExtension(const LqImage& image, const QString& path);
    bool WillBurnOverlays() const;
    void SetCurrent(std::unique_ptr<LqImage> image); // with the lock held
    QString EffectiveDataFolder() const;

    // File information of the current picture.
    QString m_path;
    QString m_fileName;
    QString m_modifiedText;
    QString m_note;
    QString m_sizeText;
    int m_bitsPerPixel = 8;
    int m_width = 0;
    int m_height = 0;
    qint64 m_fileSize = 0;
    std::time_t m_modifiedTime = 0;

    RulerStyle m_rulerStyle;
    BOOL m_rulerVisible = FALSE;
    BOOL m_rulerDragging = FALSE;
    POINT m_rulerCenter{-1, -1};

    // Replace these only with the lock held, through SetCurrent for the current one.
    std::unique_ptr<LqImage> m_current;
    std::unique_ptr<LqImage> m_base;
    std::atomic<bool> m_hasImage{false}; // m_current != null, readable without the lock
    cv::Mat m_renderBuffer;              // target of the re-render's last pass
    cv::Mat m_stageBuffer;               // the re-render's intermediate picture
    LqImage m_revert;

    std::unique_ptr<IVexoMeasure> m_measure;
    int m_currentTool = 10;
    int m_currentItem = 0;
    int m_scaleLine = 0;
    int m_keepItem = 0;
    RECT m_imageRect{};

    float m_zoom = 1.0f;
    POINT m_panStartMouse{};
    POINT m_panStartScroll{};
    RECT m_cropRect{};

    QColor m_background{189, 189, 189};
    AdjustmentState m_adjust;

    BOOL m_fluoCombineActive = FALSE;
    HWND m_overlayWindow = nullptr;
    HWND m_mainView = nullptr;
    HWND m_lastDrawWindow = nullptr;

    StampSettings m_stamp;

    PrintSettings m_print;              // GUI thread only
    std::function<QDate()> m_printDate; // null: the clock

    mutable std::recursive_mutex m_lock;
    // The blank canvas file written last, as it was on disk then.
    struct BlankCanvasFile {
        QString path; // absolute; empty when none
        int width = 0;
        int height = 0;
        qint64 bytes = -1;
        QByteArray digest; // of the file's bytes
    };
    BlankCanvasFile m_blankCanvas; // guarded by m_lock
    // The black picture of the blank canvas at path when the file is still as written.
    bool BlankCanvasAt(const QString& path, LqImage& out) const;
    // A decode made ahead of its open, with the file's size and time then.
    struct DecodedAhead {
        QString path; // absolute; empty when none
        qint64 bytes = -1;
        qint64 modifiedMs = -1;
        bool ok = false;
        LqImage picture;
        QString error;
    };
    DecodedAhead m_decodedAhead; // guarded by m_lock
    // Takes the decode made ahead for path when the file is still as it was then.
    bool TakeDecodedAhead(const QString& path, LqImage& out, QString& error, bool& ok);
    QString m_dataFolder;
    BOOL m_notifyOnOpen = TRUE;
    std::atomic<BOOL> m_saved{TRUE};
    QString m_lastSaveError;
    QString m_lastOpenError;
    // Whether the revert copy is the picture as its file holds it, and whether the
    // shown picture has been changed since it was the revert copy: Undo leaves the
    // picture unedited exactly when the first holds (GUI thread).
    bool m_revertIsFile = true;
    bool m_changedSinceRevert = false;
    // Every change to the picture (turn, crop, adjustment request) goes through here.
    void MarkEdited();
    bool StampShows() const;
    // An adjustment setter: with a picture, the request and the edit.
    void Request(std::atomic<int>& slot, int value);
    // The base with the requested adjustments short of the levels: what the levels
    // step works on, so what the Levels dialog's histogram is of.
    LqImage AdjustedBeforeLevels() const;
    // A flip or rotation of the current and the base picture alike.
    template <typename Turn>
    BOOL TurnBoth(Turn turn);
};
