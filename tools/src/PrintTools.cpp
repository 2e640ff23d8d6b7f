// The print pieces' seat in the frame: the tool bar's Print makes the layout dialog
// through the factory, the image view's print commands run the print service.
#include "PrintTools.h"

#include "PrintLayoutDlg.h"
#include "PrintService.h"

#include "app/ShellFrame.h"

#include "engine/ImageEngine.h"
#include "engine/ViewGeometry.h"

void LinkPrintTools(IShellFrame& frame)
{
    ShellLinks& links = frame.Links();
    links.createPrintDialog = [&frame](QWidget* parent) {
        auto* dialog = new CPrintLayoutDlg(&frame, *CImageEngine::GetInstance(), parent);
        dialog->hide();
        return ShellDialog{dialog, dialog->GetSafeHwnd()};
    };
    links.printCommand = [&frame](UINT command) {
        return RunPrintCommand(command, *CImageEngine::GetInstance(), dynamic_cast<IScrollView*>(frame.ImageView()),
                               frame.FrameWindow());
    };
}
