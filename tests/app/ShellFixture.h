// Shared pieces of the shell's tests: fakes of the windows other parts provide, and
// a fixture with the fake library, the fake engine, a document and a frame.
#pragma once

#include "FakeOscura.h"
#include "FakeShellEngine.h"
#include "FrameMaker.h"
#include "MainFrame.h"
#include "VantiroDoc.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

struct FakeMainControl : IMainControlRole {
    void TogglePreview() override { ++toggles; calls << "TogglePreview"; }
    void UpdateControlStates() override { calls << "UpdateControlStates"; }
    void FillResolutionLists() override { calls << "FillResolutionLists"; }
    int toggles = 0;
    QStringList calls;
};

struct FakeThumbnailBar : IThumbnailBarRole {
    BOOL OpenPath(const QString& folder) override
    {
        calls << "OpenPath " + folder;
        return FALSE;
    }
    void RefreshList() override { calls << "RefreshList"; }
    void UpdateCurrentPicture(BOOL force) override { calls << QStringLiteral("UpdateCurrentPicture %1").arg(force); }
    bool IsStripExpanded() const override { return expanded; }
    int GetPageItemIndex() const override { return current; }
    QStringList calls;
    bool expanded = false;
    int current = 0;
};

// Only the zoom read-out matters to the shell; the rest of the role drives a real
// preview window, which the panels' tests use.
struct FakeLivePreview : ILivePreviewRole {
    float GetZoom() const override { return zoom; }
    HWND DrawSurfaceHwnd() const override { return nullptr; }
    HWND DisplayHwnd() const override { return nullptr; }
    void ZoomActualSize() override {}
    void ZoomFit() override {}
    void ApplyZoom() override {}
    void ApplyZoomToShowRect() override {}
    void FitToWindow() override {}
    void GetScrollState(int* horizontal, int* vertical) const override { *horizontal = *vertical = 0; }
    QRect SurfaceScreenRect() const override { return {}; }
    QRect WindowScreenRect() const override { return {}; }
    void Invalidate() override {}
    void SetBackgroundColor(BYTE, BYTE, BYTE) override {}
    float zoom = 0.5f;
};

struct FakeImageToolBar : IImageToolBarRole {
    explicit FakeImageToolBar(FakeShellEngine& e) : engine(e) {}
    void OnSaveAs() override
    {
        ++saves;
        QString path;
        engine.SaveAsDialog(path);
    }
    void OnSave() override {}
    void CancelCrop() override {}
    void SetZoomText(float) override {}
    FakeShellEngine& engine;
    int saves = 0;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeoscura::Reset();
        engine = std::make_unique<FakeShellEngine>();
    }
    void TearDown() override
    {
        frame.reset();
        doc.reset();
        ClearShellCreationHooks();
        engine.reset();
        fakeoscura::Reset();
    }
    // A frame with its document, sized and laid out.
    CMainFrame& MakeFrame(int w = 1280, int h = 800) { return shelltest::MakeShownFrame(doc, frame, w, h); }

    std::unique_ptr<FakeShellEngine> engine;
    std::unique_ptr<CVantiroDoc> doc;
    std::unique_ptr<CMainFrame> frame;
};
