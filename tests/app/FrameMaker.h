// The main frame as the shell's and the panels' tests make it: with its document,
// sized, shown and laid out.
#pragma once

#include "MainFrame.h"
#include "VantiroDoc.h"

#include <memory>

namespace shelltest {

inline CMainFrame& MakeShownFrame(std::unique_ptr<CVantiroDoc>& doc, std::unique_ptr<CMainFrame>& frame, int w, int h)
{
    doc = std::make_unique<CVantiroDoc>();
    frame = std::make_unique<CMainFrame>(doc.get());
    doc->SetFrame(frame.get());
    frame->resize(w, h);
    frame->show();
    frame->RecalcFrameLayout();
    return *frame;
}

} // namespace shelltest
