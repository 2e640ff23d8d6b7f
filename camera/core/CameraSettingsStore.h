// Settings persistence of the camera manager over the settings store: the
// "ParamMgr" group (capture configuration and display options), one
// "Camera/<code>" group per camera model, and backup and restore of both in our
// own format. Each operation opens its own settings objects; one lock serialises
// them, since they run on the caller's thread and on whichever thread stops the
// live threads.
#pragma once

#include "CameraManagerState.h"

#include <QString>

#include <mutex>

class CCameraDevice;

class CCameraSettingsStore {
public:
    // The key of the open camera's model: "DRVnn", "MODnn" or "CAMERA_UNKNOW".
    static QString ModelCode(const CameraManagerState& state);
    // Resolution indexes and lock a camera type starts with.
    static void ResolutionDefaults(const CameraManagerState& state, int* preview, int* capture, int* lock);
    // Limits resolution indexes to what the camera type (and the device, when
    // given) offers.
    static void ClampResolutions(const CameraManagerState& state, const CCameraDevice* device, BYTE* preview,
                                 BYTE* capture, int lock);

    // Reads the "ParamMgr" group into the state; a missing group keeps it.
    void ReadManagerSettings(CameraManagerState& state);
    // Reads the open camera's group: resolutions, the team list, the dye, the
    // kept white balance, frame speed and colour temperature.
    void LoadCameraSettings(CameraManagerState& state, const CCameraDevice& device);
    // Writes "ParamMgr", and the camera's group when a camera is open.
    // false when the store could not be written.
    bool Save(const CameraManagerState& state, const CCameraDevice* device);
    // True the first time a camera model is met (and marks it as met).
    bool CheckFirstUse(const CameraManagerState& state);

    // Writes the state, then a backup into `folder`. OSCU_OK or OSCU_ERROR.
    int Backup(const QString* folder, const CameraManagerState& state, const CCameraDevice* device);
    // Restores a backup written by Backup and reloads the state from it.
    int Restore(const QString* folder, CameraManagerState& state, const CCameraDevice* device);

private:
    std::mutex m_lock; // one settings operation at a time
};
