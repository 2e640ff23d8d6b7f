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
enum class OpenSource { Program, ThumbnailPick };

class CVantiroDoc {
public:
    CVantiroDoc() = default;

    void SetFrame(CMainFrame* frame) { m_frame = frame; }
    CMainFrame* GetFrame() const { return m_frame; }

    // TRUE when the engine now holds the file's picture.
    BOOL OnOpenDocument(const QString& path, OpenSource source = OpenSource::Program);
    BOOL OnNewDocument() { return TRUE; }

    int m_nViewMode = VIEW_MODE_PAN;
    int m_nFileIndex = 0;

private:
    // Before another picture replaces an edited one: OK saves it under a name the
    // user picks, Cancel drops the edits; the open goes on either way.
    void OfferToSaveEdited();
    void ResetViewAfterOpen();

    CMainFrame* m_frame = nullptr;
};
