// A File Save panel that does nothing: test fakes derive from it and override only
// what their test watches or answers.
#pragma once

#include "app/CapturePanelRoles.h"

struct NullCaptureSave : ICaptureSaveRole {
    void UpdateButtonStates() override {}
    void SetPlayCaption(const QString&) override {}
    void StartCapture() override {}
    BOOL IsFeederRunning() const override { return FALSE; }
    void QueueSavedPath(const QString&) override {}
    void SetFeederStop() override {}
    void SetVideoButtonIdle(BOOL) override {}
    void ShowCounterLabel(BOOL) override {}
    void SetCounterText(const QString&) override {}
    void SetPictureCounter(int) override {}
};
