// Records of the one-page print layout: the settings and picture list that the print
// dialog copies out of the engine, edits and copies back whole, and the printer's
// page metrics that the page drawing scales by. Pictures are LqImage values, which
// share their pixels, so copying a whole record costs no pixel copies.
#pragma once

#include "engine/LqImage.h"
#include "platform/WinCompat.h"

#include <QString>
#include <vector>

class QPaintDevice;

// The preview page the dialog shows, in its pixels.
constexpr int kPrintPreviewWidth = 400;
constexpr int kPrintPreviewHeight = 574;
// The layout holds at most this many pictures; more draw nothing.
constexpr int kMaxPrintImages = 4;

struct PrintImageItem {
    LqImage image;
    QString path;
    QString title; // file name without folder and extension
    BOOL fixedMultiple = FALSE;
    BOOL fitDirty = TRUE;
    int multiplePercent = 100;
    // Preview pixels.
    RECT previewImageRect{};
    RECT previewClipRect{};
    RECT previewCaptionRect{};
    RECT previewCellRect{};
    // Printer pixels of the last printed page.
    RECT pageImageRect{};
    RECT pageClipRect{};
    RECT pageCaptionRect{};
    RECT pageCellRect{};
};

struct PrintSettings {
    int multiplePercent = 100;
    BOOL fixedMultiple = FALSE; // FALSE: Full, each picture fitted to its cell
    BOOL layoutDirty = FALSE;   // cells and captions to be recomputed at the next drawing
    BOOL fitDirty = FALSE;      // fitted percentages to be recomputed at the next drawing
    BOOL showFileName = TRUE;
    BOOL showDate = TRUE;
    BOOL showBorder = TRUE;
    RECT previewArea{};         // set by CImageEngine::SetPrintArea
    QString dateText;           // "%d-%02d-%02d" of the day the last picture was added
    std::vector<PrintImageItem> items;
};

// What the page drawing needs of a printer: the printable area in device pixels
// (HORZRES, VERTRES) and the resolution (LOGPIXELSX, LOGPIXELSY).
struct PrintPageMetrics {
    int horzRes = 0;
    int vertRes = 0;
    int logPixelsX = 96;
    int logPixelsY = 96;

    // From a printer's paint device (QPrinter, QPdfWriter): its paint rectangle and
    // resolution.
    static PrintPageMetrics FromDevice(const QPaintDevice& device);
};

// Laid-out length of a picture side at a percentage: (side x percent - 1) div 100,
// so an exact product comes out one pixel short, as the layout always had it; 0
// when the product is under 1.
int PrintScaledSize(int side, int percent);
