/*
 * Wraps the library's fill-a-record calls as functions that return a snapshot by value, which does
 * not follow later changes, and supplies the modal screen-area picker for callers that have none.
 */
#include "CameraReads.h"

#include "skin/ScreenAreaDlg.h"

CameraMgrParameter ReadMgr()
{
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    return mgr;
}

CameraInfo ReadInfo()
{
    CameraInfo info;
    OscuraGetParameterInfo(&info, 1);
    return info;
}

CameraParameter ReadParameter()
{
    CameraParameter param;
    OscuraGetCurParameter(&param);
    return param;
}

bool AutoExposureLive(const CameraMgrParameter& mgr, const CameraParameter& param)
{
    return mgr.cameraType != CAMERA_TYPE_NONE && mgr.runState == RUN_STATE_PLAYING && param.aeState;
}

int DefaultAreaPicker(const RECT& bounds, RECT* selection)
{
    CScreenAreaDlg dlg(nullptr);
    dlg.SetBoundsRect(&bounds);
    const int result = dlg.DoModal();
    // An OK without a selection counts as a cancel, so IDOK means *selection was filled.
    if (result == IDOK && !dlg.GetSelection(selection)) return IDCANCEL;
    return result;
}

AreaPicker AreaPickerOrDefault(AreaPicker picker)
{
    return picker ? std::move(picker) : AreaPicker(&DefaultAreaPicker);
}
