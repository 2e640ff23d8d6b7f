// What the Image page and the thumbnail strip call on the image tools' panels of the
// Image page and on its floating layer window. Each panel implements its role and is
// attached to the page when it is created; until then the page skips it.
#pragma once

class IImageAdjustRole {
public:
    virtual ~IImageAdjustRole() = default;
    virtual void UpdateControlStates() = 0;
    // The sliders back to their defaults (after Undo or a save).
    virtual void ResetSliders() = 0;
};

class IFluoCombineRole {
public:
    virtual ~IFluoCombineRole() = default;
    virtual void UpdateControlStates() = 0;
    virtual void FillImageList() = 0;
};

class IImageComposeRole {
public:
    virtual ~IImageComposeRole() = default;
    virtual void UpdateControlStates() = 0;
};

class IImageStampRole {
public:
    virtual ~IImageStampRole() = default;
    virtual void UpdateControlStates() = 0;
};

class ICellCounterRole {
public:
    virtual ~ICellCounterRole() = default;
    virtual void UpdateControlStates() = 0;
};

// The measurement layer window.
class ILayerManagerRole {
public:
    virtual ~ILayerManagerRole() = default;
    virtual void UpdateControlStates() = 0;
    virtual void RefreshLayerList() = 0;
    // A drawing layer above the background exists and is current (after a drawing
    // tool is chosen).
    virtual void EnsureDrawingLayer() {}
};

// Links of the Image page's panels.
struct ImagePanels {
    IImageAdjustRole* adjust = nullptr;
    IFluoCombineRole* fluoCombine = nullptr;
    IImageStampRole* stamp = nullptr;
    ICellCounterRole* cellCounter = nullptr;
    IImageComposeRole* compose = nullptr;
    ILayerManagerRole* layerWindow = nullptr;
};
