// The single document. It holds no picture of its own (the image engine does): it
// carries the image view's interaction mode and routes every request to open a
// file, to the image engine, or, for a picked thumbnail, to the fluorescence combine
// panel or the print layout dialog.
#pragma once

#include "app/ShellMessages.h"

#include "engine/ViewModes.h"

#include "platform/WinCompat.h"

#include <QString>

class CMainFrame;

// Who asks for the open. Only a thumbnail the user picked may be diverted to the
// combine panel or the print layout dialog; the program's own opens (tab switch,
// save, reopen after a delete, a folder's first picture, the command line) always
// reach the image engine.
// A folder's first picture, opened by the program on its own, does not announce a
// failure: its thumbnail shows the picture cannot be read.
enum class OpenSource { Program, ThumbnailPick, FolderFirstPicture };

class CVantiroDoc {
public:
    CVantiroDoc() = default;

    void SetFrame(CMainFrame* frame) { m_frame = frame; }
    CMainFrame* GetFrame() const { return m_frame; }

    // TRUE when the engine now holds the file's picture.
    BOOL OnOpenDocument(const QString& path, OpenSource source = OpenSource::Program);
    BOOL OnNewDocument() { return TRUE; }
    // Counts the opens of pictures (not of the measuring canvas, opened without
    // notification), so a late open can tell whether another came first.
    int OpenSerial() const { return m_nOpenSerial; }
    // The engine holds what an open without notification put there (the canvas
    // measured on during live video).
    bool ShowsQuietOpen() const { return m_bQuietOpen; }
    // A picture opened while the canvas is shown: the tabs that show pictures show
    // it when they are chosen, as if it had been opened before the canvas.
    void RememberOpened(const QString& path);

    int m_nViewMode = VIEW_MODE_PAN;
    int m_nFileIndex = 0;

private:
    // Before another picture replaces an edited one: OK saves it under a name the
    // user picks, Cancel drops the edits; the open goes on either way.
    void OfferToSaveEdited();
    void ResetViewAfterOpen();
    // The strip's place of a picture as the strip lists it now (m_nFileIndex, set
    // when a thumbnail was picked, lags behind the program's own opens).
    int StripIndexOf(const QString& path) const;

    CMainFrame* m_frame = nullptr;
    int m_nOpenSerial = 0;
    bool m_bQuietOpen = false;
};
