// The public face's surface factory over the preview's surface class.
#include "app/LiveDrawSurface.h"

#include "LivePreviewWnd.h"

#include "skin/SkinCommon.h"

QWidget* CreateLiveDrawSurface(QWidget* parent, int id)
{
    auto* surface = new CLiveDrawSurface(parent);
    SetDlgCtrlID(surface, id);
    return surface;
}

HWND LiveDrawSurfaceHwnd(const QWidget* surface)
{
    const auto* live = qobject_cast<const CLiveDrawSurface*>(surface);
    return live ? live->GetSafeHwnd() : nullptr;
}
